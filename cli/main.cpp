// dispcode-cli: the window's two tools for build scripts. Each command reads its texts,
// converts them to Windows-1251 for the core operations, and writes UTF-8 (or, for the LCD
// comment on request, Windows-1251) line by line. Exit status: 0 done, 1 bad input or a file
// that cannot be read or written, 2 bad usage.

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "cli/commands.h"
#include "cli/platform.h"
#include "cli/text_io.h"
#include "cli/version.h"

namespace {

constexpr int kExitBadInput = 1;
constexpr int kExitBadUsage = 2;

int Report(const std::string& message, int status) {
    const std::string line = "dispcode-cli: " + message + "\n";
    cli::platform::WriteBytes(stderr, line.data(), line.size());
    return status;
}

// An order given as an option, in the core's code page.
std::string OptionText(const std::string& option, const std::string& utf8) {
    std::string text;
    if (auto error = cli::Utf8ToCp1251(utf8, text)) {
        throw cli::BadUsage(cli::DescribeAt(option, *error));
    }
    return text;
}

// A length limit; CLI11's own range check would quote the limits of a double in its message.
const CLI::Validator kCharacterCount(
    [](std::string& value) -> std::string {
        const bool digits = !value.empty() && value.size() <= 9 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        if (digits && value.find_first_not_of('0') != std::string::npos) return {};
        return "a number of characters from 1 is needed, not \"" + value + "\"";
    },
    "", "CharacterCount");

bool DrawsForTerminal() {
    // https://no-color.org: a set, non-empty NO_COLOR asks for no escapes at all.
    const char* noColor = std::getenv("NO_COLOR");
    return (noColor == nullptr || *noColor == '\0') && cli::platform::IsTerminal(stdout);
}

class InputFile {
public:
    explicit InputFile(const std::string& path) {
        if (path.empty() || path == "-") return;
        m_file = cli::platform::OpenFile(path, "rb");
        if (m_file == nullptr) {
            throw cli::IoError("cannot open " + path + ": " + std::strerror(errno));
        }
        m_name = path;
    }
    ~InputFile() {
        if (m_file != stdin) std::fclose(m_file);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::FILE* get() const { return m_file; }
    const std::string& name() const { return m_name; }

private:
    std::FILE* m_file = stdin;
    std::string m_name = "standard input";
};

}  // namespace

int main(int argc, char** argv) {
    cli::platform::PrepareProcess(argc, argv);
    CLI::App app{
        "Seven-segment pattern lines and HD44780 Cyrillic LCD table lines for PIC firmware.\n"
        "Texts are read and written as UTF-8 and must fit Windows-1251.",
        "dispcode-cli"};
    app.set_version_flag("--version", "dispcode-cli " + std::string(cli::kVersion));
    app.require_subcommand(1);
    app.footer("Exit status: 0 done, 1 bad input, 2 bad usage.");

    cli::LcdOptions lcdOptions;
    std::string encoding = "utf-8";
    std::size_t maxLength = 0;
    CLI::App* lcd = app.add_subcommand(
        "lcd",
        "One assembler table line \"dt 0x.., ...; text\" per TEXT, or per line of standard "
        "input when no TEXT is given.");
    lcd->add_option("TEXT", lcdOptions.texts, "Texts to convert, UTF-8")->type_name("");
    lcd->add_option("--encoding", encoding,
                    "Code page of the comment: utf-8, or cp1251 for assemblers that read "
                    "Windows-1251 sources")
        ->transform(CLI::IsMember({"utf-8", "cp1251"}, CLI::ignore_case))
        ->type_name("ENC")
        ->capture_default_str();
    CLI::Option* maxOption =
        lcd->add_option("--max", maxLength,
                        "Refuse a text longer than N characters (16 or 20 for a display line)")
            ->check(kCharacterCount)
            ->type_name("N");

    std::string newOrder;
    std::string startOrder;
    std::string reorderPath = "-";
    bool invert = false;
    CLI::App* reorder = app.add_subcommand(
        "reorder",
        "Rewrite every pattern line from one segment order into another. Order lines at the "
        "top of the input (lines holding all of a..g) set the current order; the last of "
        "them wins.");
    reorder->add_option("--to", newOrder, "The new segment order, e.g. pgfedcba")
        ->required()
        ->type_name("ORDER");
    CLI::Option* fromOption =
        reorder
            ->add_option("--from", startOrder,
                         "The current segment order, e.g. abcdefgp; required when the input "
                         "does not start with an order line")
            ->type_name("ORDER");
    reorder->add_flag("--invert", invert,
                      "Also flip 0 and 1 at the segment positions of the new order, for "
                      "common-anode displays");
    reorder
        ->add_option("FILE", reorderPath, "Pattern lines, UTF-8; - or nothing for standard input")
        ->type_name("");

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

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
        std::string command = "dispcode-cli";
        for (const CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
        if (app.get_subcommands().empty() && argc > 1 && argv[1][0] != '-') {
            // CLI11 would only say that a subcommand is required.
            Report("unknown command \"" + std::string(argv[1]) +
                       "\"; the commands are lcd, reorder and show",
                   kExitBadUsage);
        } else {
            Report(e.what(), kExitBadUsage);
        }
        std::fprintf(stderr, "Run '%s --help' for more information.\n", command.c_str());
        return kExitBadUsage;
    }

    cli::LineWriter output(stdout);
    const auto fail = [&output](const std::exception& e, int status) {
        try {
            output.Flush();  // the complete lines before the failing one
        } catch (const cli::IoError&) {
        }
        return Report(e.what(), status);
    };
    try {
        if (*lcd) {
            lcdOptions.encoding =
                encoding == "cp1251" ? cli::Encoding::kCp1251 : cli::Encoding::kUtf8;
            if (*maxOption) lcdOptions.maxLength = maxLength;
            cli::LineReader input(stdin, "standard input");
            cli::RunLcd(lcdOptions, input, output);
        } else if (*reorder) {
            cli::ReorderOptions options;
            options.newOrder = OptionText("--to", newOrder);
            if (*fromOption) options.startOrder = OptionText("--from", startOrder);
            options.invert = invert;
            const InputFile file(reorderPath);
            cli::LineReader input(file.get(), file.name());
            cli::RunReorder(options, input, output);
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
        return fail(e, kExitBadInput);
    } catch (const cli::IoError& e) {
        return fail(e, kExitBadInput);
    } catch (const std::bad_alloc& e) {
        // Only a line of hundreds of megabytes gets here; everything else is streamed.
        return fail(std::runtime_error("out of memory"), kExitBadInput);
    }
    return 0;
}
