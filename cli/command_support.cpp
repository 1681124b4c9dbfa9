#include "cli/command_support.h"

#include <cstdio>
#include <map>
#include <new>
#include <stdexcept>

#include "cli/message.h"

namespace cli {

namespace {

// `message` with its control characters escaped, line by line: it may quote a file name, an
// argument or a character of the input, any of which could drive the terminal.
std::string Shown(std::string_view message) {
    std::string out;
    for (;;) {
        const std::size_t end = message.find('\n');
        out += Printable(message.substr(0, end));
        if (end == std::string_view::npos) return out;
        out += '\n';
        message.remove_prefix(end + 1);
    }
}

// A message about a line of a file leads with the place, as a compiler's does, for the editors
// that jump to it.
int ReportInput(const BadInput& e) {
    if (!e.located()) return Report(e.what(), kExitBadInput);
    std::fprintf(stderr, "%s\n", Shown(e.what()).c_str());
    return kExitBadInput;
}

const std::map<std::string, Encoding> kEncodings = {
    {"utf-8", Encoding::kUtf8},
    {"cp1251", Encoding::kCp1251},
};

}  // namespace

int Report(const std::string& message, int status) {
    std::fprintf(stderr, "dispcode-cli: %s\n", Shown(message).c_str());
    return status;
}

void Warning(const Where& where, const std::string& message) {
    if (where.located) {
        std::fprintf(stderr, "%swarning: %s\n", Shown(where.text).c_str(), Shown(message).c_str());
    } else {
        std::fprintf(stderr, "dispcode-cli: warning: %s%s\n", Shown(where.text).c_str(),
                     Shown(message).c_str());
    }
}

// The command line is UTF-8, as terminals and build files on this system give it, whatever
// code page the input has.
std::string OptionText(const std::string& option, const std::string& utf8) {
    std::string text;
    if (auto error = Utf8ToCp1251(utf8, text)) throw BadUsage(DescribeAt(option, *error));
    return text;
}

void EncodingOptions::Add(CLI::App* command) {
    command
        ->add_option("--input-encoding", input,
                     "Code page of the input: utf-8, or cp1251 for Windows-1251 files")
        ->transform(CLI::IsMember({"utf-8", "cp1251"}, CLI::ignore_case))
        ->type_name("ENC")
        ->capture_default_str();
    command
        ->add_option("--encoding", output,
                     "Code page of the output: utf-8 or cp1251; by default that of the input")
        ->transform(CLI::IsMember({"utf-8", "cp1251"}, CLI::ignore_case))
        ->type_name("ENC");
}

Encoding EncodingOptions::Input() const {
    return kEncodings.at(input);
}

Encoding EncodingOptions::Output() const {
    return output.empty() ? Input() : kEncodings.at(output);
}

InputFile::InputFile(const std::string& path) {
    if (path.empty() || path == "-") return;
    m_handle = platform::OpenForReading(path);
    m_name = Printable(path);
    m_located = path;
}

InputFile::InputFile(platform::Handle handle, const std::string& path)
    : m_handle(handle), m_name(Printable(path)), m_located(path) {}

InputFile::~InputFile() {
    if (m_handle != platform::kStandardInput) platform::Close(m_handle);
}

int RunOnStandardOutput(const std::function<void(LineWriter& output)>& body) {
    LineWriter output(platform::kStandardOutput);
    const auto flush = [&output] {
        try {
            output.Flush();  // the complete lines before the failing one
        } catch (const IoError&) {
        }
    };
    const auto fail = [&flush](const std::exception& e, int status) {
        flush();
        return Report(e.what(), status);
    };
    try {
        body(output);
        output.Flush();
    } catch (const BadUsage& e) {
        return fail(e, kExitBadUsage);
    } catch (const BadInput& e) {
        flush();
        return ReportInput(e);
    } catch (const IoError& e) {
        return fail(e, kExitBadInput);
    } catch (const std::bad_alloc&) {
        // Only a line of hundreds of megabytes gets here; everything else is streamed.
        return fail(std::runtime_error("out of memory"), kExitBadInput);
    }
    return 0;
}

}  // namespace cli
