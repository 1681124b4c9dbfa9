#include "cli/usage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_support.h"
#include "cli/platform.h"

namespace cli {

namespace {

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
            const std::size_t width = platform::TerminalWidth(platform::kStandardOutput);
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

// Help and version texts go through the same checked output as everything else, so that a
// full disk is reported instead of passing as success.
int PrintExit(const CLI::App& app, const CLI::ParseError& e) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = app.exit(e, out, err);
    const std::string text = out.str();
    if (const std::string reason =
            platform::WriteAll(platform::kStandardOutput, text.data(), text.size());
        !reason.empty()) {
        return Report("cannot write the output: " + reason, kExitBadInput);
    }
    std::fputs(err.str().c_str(), stderr);
    return status;
}

}  // namespace

std::shared_ptr<CLI::Formatter> MakeHelpFormatter() {
    return std::make_shared<HelpFormatter>();
}

int ReportParseError(const CLI::App& app, const CLI::ParseError& error, int argc, char** argv) {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
        return PrintExit(app, error);
    }
    std::string command = "dispcode-cli";
    for (const CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
    if (app.get_subcommands().empty() && argc > 1 && argv[1][0] != '-') {
        // CLI11 would only say that a subcommand is required.
        Report("unknown command \"" + std::string(argv[1]) +
                   "\"; the commands are lcd, reorder, show, remap and font",
               kExitBadUsage);
    } else if (const std::string mistake = KnownMistake(app, error, argc, argv); !mistake.empty()) {
        Report(mistake, kExitBadUsage);
    } else {
        Report(error.what(), kExitBadUsage);
    }
    std::fprintf(stderr, "Run '%s --help' for more information.\n", command.c_str());
    return kExitBadUsage;
}

}  // namespace cli
