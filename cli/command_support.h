#pragma once

// What the line commands (lcd, reorder, show) share: their exit statuses, how their messages
// reach standard error, the code-page options, the input file, and the one run that maps their
// failures to an exit status.

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/errors.h"
#include "cli/platform.h"
#include "cli/text_io.h"

namespace cli {

inline constexpr int kExitBadInput = 1;
inline constexpr int kExitBadUsage = 2;

// "dispcode-cli: MESSAGE" on standard error, every line of it made printable; returns
// `status`.
int Report(const std::string& message, int status);

// A warning, for the commands' Warn.
void Warning(const Where& where, const std::string& message);

// An option or argument, in the core's code page; throws BadUsage naming `option`.
std::string OptionText(const std::string& option, const std::string& utf8);

// --input-encoding and --encoding; the output follows the input unless told otherwise.
struct EncodingOptions {
    std::string input = "utf-8";
    std::string output;

    void Add(CLI::App* command);
    Encoding Input() const;
    Encoding Output() const;
};

// The file named on the command line, or standard input for "-" or nothing.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    // The file at `path` opened already; it is closed with the InputFile.
    InputFile(platform::Handle handle, const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    platform::Handle get() const { return m_handle; }
    // For read errors: "standard input", or the path made printable.
    const std::string& name() const { return m_name; }
    // To lead the messages about its lines (Located makes it printable).
    const std::string& locatedName() const { return m_located; }

    void CheckNotOutput() const { RefuseInputThatIsOutput(m_handle, m_name); }

private:
    platform::Handle m_handle = platform::kStandardInput;
    std::string m_name = "standard input";
    std::string m_located{kStandardInputName};
};

// Runs `body` on standard output and returns the exit status: 0, or that of the failure it
// threw, reported after the complete lines written before it.
int RunOnStandardOutput(const std::function<void(LineWriter& output)>& body);

}  // namespace cli
