// dispcode-cli: the window's two tools for build scripts. Each command reads its texts in
// UTF-8 or Windows-1251, converts them to Windows-1251 for the core operations, and writes
// the results line by line in the input's code page or the one asked for. Exit status: 0
// done, 1 bad input or a file that cannot be read or written, 2 bad usage.

#include <CLI/CLI.hpp>
#include <string>

#include "cli/command_support.h"
#include "cli/font_command.h"
#include "cli/lcd_command.h"
#include "cli/platform.h"
#include "cli/remap_command.h"
#include "cli/reorder_command.h"
#include "cli/show_command.h"
#include "cli/usage.h"
#include "cli/version.h"

int main(int argc, char** argv) {
    cli::platform::PrepareProcess(argc, argv);
    CLI::App app{
        "Seven-segment pattern lines and HD44780 LCD table lines for PIC firmware.\n"
        "Texts are read as UTF-8 or Windows-1251 and must fit Windows-1251.",
        "dispcode-cli"};
    app.set_version_flag("--version", "dispcode-cli " + std::string(cli::kVersion));
    app.require_subcommand(1);
    app.footer("Exit status: 0 done, 1 bad input, 2 bad usage.");
    // Before the commands are added: each takes its parent's formatter.
    app.formatter(cli::MakeHelpFormatter());

    cli::LcdCommand lcdCommand(app);
    cli::ReorderCommand reorderCommand(app);
    cli::ShowCommand showCommand(app);
    cli::RemapCommand remapCommand(app);
    cli::FontCommand fontCommand(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli::ReportParseError(app, e, argc, argv);
    }

    if (remapCommand.Selected()) return remapCommand.Run();
    if (reorderCommand.Selected()) return reorderCommand.Run();
    if (showCommand.Selected()) return showCommand.Run();
    if (fontCommand.Selected()) return fontCommand.Run();
    return cli::RunOnStandardOutput(
        [&](cli::LineWriter& output) { lcdCommand.Run(output, cli::Warning); });
}
