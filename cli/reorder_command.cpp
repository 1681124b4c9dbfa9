/*
 * Collects the options of a reordering run, checks the new order and streams the input through
 * RunReorder to standard output. Parsing fills the members through references bound in the
 * constructor, so the object must stay at its address until then. Run reads those members and so
 * must follow parsing.
 */
#include "cli/reorder_command.h"

#include "cli/commands.h"

namespace cli {

namespace {

// The new order must name at least one segment, or every line would only be copied or
// emptied.
void CheckNewOrder(const std::string& order) {
    if (order.empty()) throw BadUsage("--to is empty: every line would come out empty");
    // One lower-case letter is enough: "1a" returns at its second character, while "ABC" or "10"
    // runs through to the throw.
    for (const char c : order) {
        if (c >= 'a' && c <= 'z') return;
    }
    throw BadUsage(
        "--to holds no segment letter (a to z in lower case): every line would be copied "
        "unchanged");
}

}  // namespace

ReorderCommand::ReorderCommand(CLI::App& app) {
    m_command = app.add_subcommand(
        "reorder",
        "Rewrite every pattern line from one segment order into another. Without --from, order "
        "lines at the top of the input (lines holding all of a..g) set the current order; the "
        "last of them wins.");
    m_command->add_option("--to", m_to, "The new segment order, e.g. pgfedcba")
        ->required()
        ->type_name("ORDER");
    m_fromOption = m_command
                       ->add_option("--from", m_from,
                                    "The current segment order, e.g. abcdefgp; when given, no "
                                    "line of the input is taken as an order")
                       ->type_name("ORDER");
    m_command->add_flag("--invert", m_invert,
                        "Also flip 0 and 1 at the segment positions of the new order, for "
                        "common-anode displays");
    m_command->add_option("FILE", m_path, "Pattern lines; - or nothing for standard input")
        ->type_name("");
    m_encodings.Add(m_command);
}

int ReorderCommand::Run() {
    return RunOnStandardOutput([this](LineWriter& output) {
        ReorderOptions options;
        options.newOrder = OptionText("--to", m_to);
        CheckNewOrder(options.newOrder);
        // Asks the option, since an empty m_from cannot tell an omitted --from from an empty one.
        if (*m_fromOption) options.startOrder = OptionText("--from", m_from);
        options.invert = m_invert;
        options.inputEncoding = m_encodings.Input();
        options.encoding = m_encodings.Output();
        const InputFile file(m_path);
        // Comes before RunReorder, so that a refusal leaves no line written.
        file.CheckNotOutput();
        options.inputName = file.locatedName();
        // Given the writer, the reader flushes it before each read, so results do not wait in the
        // buffer while input is awaited.
        LineReader lines(file.get(), file.name(), options.inputEncoding == Encoding::kUtf8,
                         &output);
        RunReorder(options, lines, output, Warning);
    });
}

}  // namespace cli
