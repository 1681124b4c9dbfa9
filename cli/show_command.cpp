/*
 * Draws a single pattern line, taken from the command line, under a given segment order. Parsing
 * fills the members; Run then converts both texts and passes them to RunShow, with a flag that
 * allows escapes only on a terminal.
 */
#include "cli/show_command.h"

#include <cstdlib>

#include "cli/command_support.h"
#include "cli/commands.h"

namespace cli {

namespace {

bool DrawsForTerminal() {
    // https://no-color.org: a set, non-empty NO_COLOR asks for no escapes at all.
    const char* noColor = std::getenv("NO_COLOR");
    return platform::IsTerminal(platform::kStandardOutput) &&
           (noColor == nullptr || *noColor == '\0');
}

}  // namespace

ShowCommand::ShowCommand(CLI::App& app) {
    m_command =
        app.add_subcommand("show", "Draw the digit that a pattern line lights under an order.");
    m_command->add_option("--order", m_order, "The segment order of the line, e.g. abcdefgp")
        ->required()
        ->type_name("ORDER");
    m_command->add_option("LINE", m_line, "The pattern line, e.g. 11100000")
        ->required()
        ->type_name("");
}

int ShowCommand::Run() {
    return RunOnStandardOutput([this](LineWriter& output) {
        const std::string order = OptionText("--order", m_order);
        std::string line;
        // Conversion stops at the first bad character, and its column counts characters, not
        // bytes: after two Russian letters (four bytes) the message says "LINE, column 3".
        if (auto error = Utf8ToCp1251(m_line, line)) {
            throw BadInput(DescribeAt("LINE", *error));
        }
        RunShow(order, line, DrawsForTerminal(), output);
    });
}

}  // namespace cli
