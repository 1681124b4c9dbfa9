// dispcode-cli: the window's two tools for build scripts. Each command reads its texts in
// UTF-8 or Windows-1251, converts them to Windows-1251 for the core operations, and writes
// the results line by line in the input's code page or the one asked for. Exit status: 0
// done, 1 bad input or a file that cannot be read or written, 2 bad usage.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/encoding_options.h"
#include "cli/font_command.h"
#include "cli/lcd_command.h"
#include "cli/message.h"
#include "cli/platform.h"
#include "cli/remap_command.h"
#include "cli/text_io.h"
#include "cli/version.h"

namespace {

constexpr int kExitBadInput = 1;
constexpr int kExitBadUsage = 2;

// `message` with its control characters escaped, line by line: it may quote a file name, an
// argument or a character of the input, any of which could drive the terminal.
std::string Shown(std::string_view message) {
    std::string out;
    for (;;) {
        const std::size_t end = message.find('\n');
        out += cli::Printable(message.substr(0, end));
        if (end == std::string_view::npos) return out;
        out += '\n';
        message.remove_prefix(end + 1);
    }
}

int Report(const std::string& message, int status) {
    std::fprintf(stderr, "dispcode-cli: %s\n", Shown(message).c_str());
    return status;
}

// A message about a line of a file leads with the place, as a compiler's does, for the editors
// that jump to it.
int ReportInput(const cli::BadInput& e) {
    if (!e.located()) return Report(e.what(), kExitBadInput);
    std::fprintf(stderr, "%s\n", Shown(e.what()).c_str());
    return kExitBadInput;
}

void Warning(const cli::Where& where, const std::string& message) {
    if (where.located) {
        std::fprintf(stderr, "%swarning: %s\n", Shown(where.text).c_str(), Shown(message).c_str());
    } else {
        std::fprintf(stderr, "dispcode-cli: warning: %s%s\n", Shown(where.text).c_str(),
                     Shown(message).c_str());
    }
}

// How many columns `text` takes on a terminal: one for each UTF-8 character.
std::size_t Columns(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// `text` in lines of at most `width` columns, broken at spaces; a word wider than that gets a
// line of its own, and each line break of `text` starts a new line.
std::vector<std::string> Wrap(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    for (;;) {
        const std::size_t end = text.find('\n');
        std::string_view paragraph = text.substr(0, end);
        std::string line;
        std::size_t used = 0;
        while (!paragraph.empty()) {
            const std::size_t space = paragraph.find(' ');
            const std::string_view word = paragraph.substr(0, space);
            paragraph.remove_prefix(space == std::string_view::npos ? paragraph.size() : space + 1);
            if (word.empty()) continue;
            const std::size_t columns = Columns(word);
            if (used > 0 && used + 1 + columns > width) {
                lines.push_back(std::move(line));
                line.clear();
                used = 0;
            }
            if (used > 0) {
                line += ' ';
                ++used;
            }
            line += word;
            used += columns;
        }
        lines.push_back(std::move(line));
        if (end == std::string_view::npos) return lines;
        text.remove_prefix(end + 1);
    }
}

// --help wrapped to the terminal it goes to, or to 80 columns for a file or a pipe, as GNU tools
// print theirs; the descriptions of the option list keep their own column.
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_description(const CLI::App* app) const override {
        return Paragraphs(CLI::Formatter::make_description(app));
    }
    std::string make_footer(const CLI::App* app) const override {
        return Paragraphs(CLI::Formatter::make_footer(app));
    }
    std::string make_option(const CLI::Option* opt, bool is_positional) const override {
        return Entry(make_option_name(opt, is_positional) + make_option_opts(opt),
                     make_option_desc(opt));
    }
    std::string make_subcommand(const CLI::App* sub) const override {
        return Entry(sub->get_display_name(true), sub->get_description());
    }

private:
    // The lines end one column short of the width: a console that moves to the next line on
    // writing its last column would otherwise show a blank line after each full one. Too
    // narrow a terminal still gets words, if not lines, that fit.
    static std::size_t Limit() {
        static const std::size_t limit = [] {
            const std::size_t width = cli::platform::TerminalWidth(cli::platform::kStandardOutput);
            return (width > 0 ? width : 80) - 1;
        }();
        return limit;
    }
    static constexpr std::size_t kNarrowest = 20;

    // CLI11's text ends in a line break, or is empty.
    static std::string Paragraphs(const std::string& text) {
        if (text.empty()) return text;
        std::string out;
        for (const std::string& line : Wrap(std::string_view(text).substr(0, text.size() - 1),
                                            std::max(Limit(), kNarrowest))) {
            out += line + '\n';
        }
        return out;
    }

    // "  NAME  description", the description in lines under one another from the column on;
    // a name that reaches the column has the description start on the next line.
    std::string Entry(const std::string& name, const std::string& description) const {
        const std::size_t column = get_column_width();
        std::string out = "  " + name;
        if (!description.empty()) {
            const std::size_t width = std::max(Limit() > column ? Limit() - column : 0, kNarrowest);
            const std::size_t used = Columns(out);
            if (used >= column) {
                out += '\n';
                out += std::string(column, ' ');
            } else {
                out += std::string(column - used, ' ');
            }
            bool first = true;
            for (const std::string& line : Wrap(description, width)) {
                if (!first) out += '\n' + std::string(column, ' ');
                out += line;
                first = false;
            }
        }
        return out + '\n';
    }
};

// Whether CLI11 takes `value` as the value of a flag (--nul=yes): nothing, its words for on and
// off, or a whole number.
bool IsFlagValue(std::string value) {
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* const kWords[] = {"",    "true", "on",      "yes", "enable", "false",
                                         "off", "no",   "disable", "+",   "-"};
    for (const char* word : kWords) {
        if (value == word) return true;
    }
    const std::size_t sign = value[0] == '+' || value[0] == '-' ? 1 : 0;
    return value.size() > sign && value.find_first_not_of("0123456789", sign) == std::string::npos;
}

// The usage mistakes that CLI11 reports in words of its own making, told as what they are, or
// an empty string. sed's -i.orig reaches CLI11 as -i and a cluster of short options ".orig",
// which it reports as "argument was not expected: -.orig" (or, when another option is
// missing, not at all); --in-place=.orig and --nul=x as values it "could not convert" to on
// or off.
std::string KnownMistake(const CLI::App& app, const CLI::ParseError& error, int argc, char** argv) {
    const std::vector<CLI::App*> commands = app.get_subcommands();
    if (commands.empty()) return {};
    const CLI::App* command = commands.front();
    // The program's own options take no value, so the first word that names the command is
    // the command.
    int first = 1;
    while (first < argc && argv[first] != command->get_name()) ++first;
    const bool converting = dynamic_cast<const CLI::ConversionError*>(&error) != nullptr;
    const bool backups = command->get_option_no_throw("-i") != nullptr &&
                         command->get_option_no_throw("--backup") != nullptr;
    const auto suffix = [](const std::string& spelling, std::string_view value) {
        if (value.empty()) return spelling + " takes no value";
        return spelling + " takes no suffix; use --backup " + std::string(value) +
               " to keep the old file";
    };
    for (int k = first + 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        if (arg == "--") break;
        if (backups && arg.size() > 2 && arg.starts_with("-i")) {
            const std::string_view value = arg.substr(arg[2] == '=' ? 3 : 2);
            return suffix("-i", value);
        }
        const std::size_t equals = arg.find('=');
        if (!converting || !arg.starts_with("--") || equals == std::string_view::npos) continue;
        const std::string name(arg.substr(0, equals));
        const std::string value(arg.substr(equals + 1));
        const CLI::Option* option = command->get_option_no_throw(name);
        if (option == nullptr || option->get_items_expected_max() != 0 || IsFlagValue(value)) {
            continue;
        }
        if (backups && option == command->get_option_no_throw("-i")) return suffix(name, value);
        return name + " takes no value";
    }
    return {};
}

// An option or argument, in the core's code page. The command line is UTF-8, as terminals
// and build files on this system give it, whatever code page the input has.
std::string OptionText(const std::string& option, const std::string& utf8) {
    std::string text;
    if (auto error = cli::Utf8ToCp1251(utf8, text)) {
        throw cli::BadUsage(cli::DescribeAt(option, *error));
    }
    return text;
}

bool DrawsForTerminal() {
    // https://no-color.org: a set, non-empty NO_COLOR asks for no escapes at all.
    const char* noColor = std::getenv("NO_COLOR");
    return cli::platform::IsTerminal(cli::platform::kStandardOutput) &&
           (noColor == nullptr || *noColor == '\0');
}

// The file named on the command line, or standard input for "-" or nothing.
class InputFile {
public:
    explicit InputFile(const std::string& path) {
        if (path.empty() || path == "-") return;
        m_handle = cli::platform::OpenForReading(path);
        m_name = cli::Printable(path);
        m_located = path;
    }
    ~InputFile() {
        if (m_handle != cli::platform::kStandardInput) cli::platform::Close(m_handle);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    cli::platform::Handle get() const { return m_handle; }
    // For read errors: "standard input", or the path made printable.
    const std::string& name() const { return m_name; }
    // To lead the messages about its lines (cli::Located makes it printable).
    const std::string& locatedName() const { return m_located; }

    void CheckNotOutput() const { cli::RefuseInputThatIsOutput(m_handle, m_name); }

private:
    cli::platform::Handle m_handle = cli::platform::kStandardInput;
    std::string m_name = "standard input";
    std::string m_located{cli::kStandardInputName};
};

// Help and version texts go through the same checked output as everything else, so that a
// full disk is reported instead of passing as success.
int PrintExit(const CLI::App& app, const CLI::ParseError& e) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = app.exit(e, out, err);
    const std::string text = out.str();
    if (const std::string reason =
            cli::platform::WriteAll(cli::platform::kStandardOutput, text.data(), text.size());
        !reason.empty()) {
        return Report("cannot write the output: " + reason, kExitBadInput);
    }
    std::fputs(err.str().c_str(), stderr);
    return status;
}

// The new order must name at least one segment, or every line would only be copied or
// emptied.
void CheckNewOrder(const std::string& order) {
    if (order.empty()) throw cli::BadUsage("--to is empty: every line would come out empty");
    for (const char c : order) {
        if (c >= 'a' && c <= 'z') return;
    }
    throw cli::BadUsage(
        "--to holds no segment letter (a to z in lower case): every line would be copied "
        "unchanged");
}

}  // namespace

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
    app.formatter(std::make_shared<HelpFormatter>());

    cli::LcdCommand lcdCommand(app);

    std::string newOrder;
    std::string startOrder;
    std::string reorderPath = "-";
    bool invert = false;
    cli::EncodingOptions reorderEncodings;
    CLI::App* reorder = app.add_subcommand(
        "reorder",
        "Rewrite every pattern line from one segment order into another. Without --from, order "
        "lines at the top of the input (lines holding all of a..g) set the current order; the "
        "last of them wins.");
    reorder->add_option("--to", newOrder, "The new segment order, e.g. pgfedcba")
        ->required()
        ->type_name("ORDER");
    CLI::Option* fromOption =
        reorder
            ->add_option("--from", startOrder,
                         "The current segment order, e.g. abcdefgp; when given, no line of the "
                         "input is taken as an order")
            ->type_name("ORDER");
    reorder->add_flag("--invert", invert,
                      "Also flip 0 and 1 at the segment positions of the new order, for "
                      "common-anode displays");
    reorder->add_option("FILE", reorderPath, "Pattern lines; - or nothing for standard input")
        ->type_name("");
    reorderEncodings.Add(reorder);

    std::string showOrder;
    std::string showLine;
    CLI::App* show =
        app.add_subcommand("show", "Draw the digit that a pattern line lights under an order.");
    show->add_option("--order", showOrder, "The segment order of the line, e.g. abcdefgp")
        ->required()
        ->type_name("ORDER");
    show->add_option("LINE", showLine, "The pattern line, e.g. 11100000")
        ->required()
        ->type_name("");

    cli::RemapCommand remapCommand(app);
    cli::FontCommand fontCommand(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return PrintExit(app, e);
        }
        std::string command = "dispcode-cli";
        for (const CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
        if (app.get_subcommands().empty() && argc > 1 && argv[1][0] != '-') {
            // CLI11 would only say that a subcommand is required.
            Report("unknown command \"" + std::string(argv[1]) +
                       "\"; the commands are lcd, reorder, show, remap and font",
                   kExitBadUsage);
        } else if (const std::string mistake = KnownMistake(app, e, argc, argv); !mistake.empty()) {
            Report(mistake, kExitBadUsage);
        } else {
            Report(e.what(), kExitBadUsage);
        }
        std::fprintf(stderr, "Run '%s --help' for more information.\n", command.c_str());
        return kExitBadUsage;
    }

    if (remapCommand.Selected()) return remapCommand.Run();
    if (fontCommand.Selected()) return fontCommand.Run();

    cli::LineWriter output(cli::platform::kStandardOutput);
    const auto flush = [&output] {
        try {
            output.Flush();  // the complete lines before the failing one
        } catch (const cli::IoError&) {
        }
    };
    const auto fail = [&flush](const std::exception& e, int status) {
        flush();
        return Report(e.what(), status);
    };
    try {
        if (lcdCommand.Selected()) {
            lcdCommand.Run(output, Warning);
        } else if (*reorder) {
            cli::ReorderOptions options;
            options.newOrder = OptionText("--to", newOrder);
            CheckNewOrder(options.newOrder);
            if (*fromOption) options.startOrder = OptionText("--from", startOrder);
            options.invert = invert;
            options.inputEncoding = reorderEncodings.Input();
            options.encoding = reorderEncodings.Output();
            const InputFile file(reorderPath);
            file.CheckNotOutput();
            options.inputName = file.locatedName();
            cli::LineReader lines(file.get(), file.name(),
                                  options.inputEncoding == cli::Encoding::kUtf8, &output);
            cli::RunReorder(options, lines, output, Warning);
        } else if (*show) {
            const std::string order = OptionText("--order", showOrder);
            std::string line;
            if (auto error = cli::Utf8ToCp1251(showLine, line)) {
                throw cli::BadInput(cli::DescribeAt("LINE", *error));
            }
            cli::RunShow(order, line, DrawsForTerminal(), output);
        }
        output.Flush();
    } catch (const cli::BadUsage& e) {
        return fail(e, kExitBadUsage);
    } catch (const cli::BadInput& e) {
        flush();
        return ReportInput(e);
    } catch (const cli::IoError& e) {
        return fail(e, kExitBadInput);
    } catch (const std::bad_alloc& e) {
        // Only a line of hundreds of megabytes gets here; everything else is streamed.
        return fail(std::runtime_error("out of memory"), kExitBadInput);
    }
    return 0;
}
