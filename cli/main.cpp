// dispcode-cli: the window's two tools for build scripts. Each command reads its texts in
// UTF-8 or Windows-1251, converts them to Windows-1251 for the core operations, and writes
// the results line by line in the input's code page or the one asked for. Exit status: 0
// done, 1 bad input or a file that cannot be read or written, 2 bad usage.

#include <CLI/CLI.hpp>
#include <map>
#include <string>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/platform.h"
#include "cli/remap_command.h"
#include "cli/reorder_command.h"
#include "cli/show_command.h"
#include "cli/usage.h"
#include "cli/version.h"

namespace {

// A length limit; CLI11's own range check would quote the limits of a double in its message.
const CLI::Validator kCharacterCount(
    [](std::string& value) -> std::string {
        const bool digits = !value.empty() && value.size() <= 9 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        if (digits && value.find_first_not_of('0') != std::string::npos) return {};
        return "a number of characters from 1 is needed, not \"" + value + "\"";
    },
    "", "CharacterCount");

cli::LcdFormat FormatNamed(const std::string& name) {
    static const std::map<std::string, cli::LcdFormat> kFormats = {
        {"dt", cli::LcdFormat::kDt},
        {"db", cli::LcdFormat::kDb},
        {"retlw", cli::LcdFormat::kRetlw},
        {"c", cli::LcdFormat::kC},
        {"cstring", cli::LcdFormat::kCString}};
    return kFormats.at(name);
}

}  // namespace

int main(int argc, char** argv) {
    cli::platform::PrepareProcess(argc, argv);
    CLI::App app{
        "Seven-segment pattern lines and HD44780 Cyrillic LCD table lines for PIC firmware.\n"
        "Texts are read as UTF-8 or Windows-1251 and must fit Windows-1251.",
        "dispcode-cli"};
    app.set_version_flag("--version", "dispcode-cli " + std::string(cli::kVersion));
    app.require_subcommand(1);
    app.footer("Exit status: 0 done, 1 bad input, 2 bad usage.");
    // Before the commands are added: each takes its parent's formatter.
    app.formatter(cli::MakeHelpFormatter());

    cli::LcdOptions lcdOptions;
    cli::EncodingOptions lcdEncodings;
    std::string format = "dt";
    std::size_t maxLength = 0;
    CLI::App* lcd = app.add_subcommand(
        "lcd",
        "One assembler table line \"dt 0x.., ...; text\" per TEXT, or per line of standard "
        "input when no TEXT is given.");
    lcd->add_option("TEXT", lcdOptions.texts, "Texts to convert, UTF-8")->type_name("");
    lcd->add_option("--format", format,
                    "dt (dt 0x.., ...; text), db, retlw (one retlw 0x.. ; c line per "
                    "character), c (0x.., ..., /* text */) or cstring (\"\\x..\\x..\" /* text */)")
        ->transform(CLI::IsMember({"dt", "db", "retlw", "c", "cstring"}, CLI::ignore_case))
        ->type_name("FORMAT")
        ->capture_default_str();
    CLI::Option* maxOption =
        lcd->add_option("--max", maxLength,
                        "Refuse a text longer than N characters (16 or 20 for a display line)")
            ->check(kCharacterCount)
            ->type_name("N");
    lcd->add_flag("--nul", lcdOptions.nul, "Append the code 0x00 after each text");
    lcd->add_flag("--escapes", lcdOptions.escapes,
                  "Read \\xNN in a text as the display code NN (0x00-0x07 are the user-defined "
                  "characters) and \\\\ as a backslash");
    lcd->add_flag("--strict", lcdOptions.strict,
                  "Refuse a character that the display shows as a blank although it is no "
                  "space, instead of warning");
    lcdEncodings.Add(lcd);

    cli::ReorderCommand reorderCommand(app);
    cli::ShowCommand showCommand(app);
    cli::RemapCommand remapCommand(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli::ReportParseError(app, e, argc, argv);
    }

    if (remapCommand.Selected()) return remapCommand.Run();
    if (reorderCommand.Selected()) return reorderCommand.Run();
    if (showCommand.Selected()) return showCommand.Run();
    return cli::RunOnStandardOutput([&](cli::LineWriter& output) {
        lcdOptions.format = FormatNamed(format);
        lcdOptions.encoding = lcdEncodings.Output();
        if (*maxOption) lcdOptions.maxLength = maxLength;
        const cli::InputFile file("-");
        if (lcdOptions.texts.empty()) file.CheckNotOutput();
        const cli::Encoding input = lcdEncodings.Input();
        lcdOptions.inputName = file.locatedName();
        cli::LineReader lines(file.get(), file.name(), input == cli::Encoding::kUtf8, &output);
        cli::RunLcd(lcdOptions, lines, input, output, cli::Warning);
    });
}
