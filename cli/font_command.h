#pragma once

// The font command: a seven-segment font in the user's order and polarity, as a table for a
// firmware source or as pattern lines for the window.

#include <CLI/CLI.hpp>
#include <string>

namespace cli {

class FontCommand {
public:
    // Adds the command to `app`.
    explicit FontCommand(CLI::App& app);

    bool Selected() const { return m_command->parsed(); }
    // After parsing; returns the exit status.
    int Run();

private:
    CLI::App* m_command;
    std::string m_order;
    bool m_invert = false;
    CLI::Option* m_charsOption = nullptr;
    std::string m_chars;
    bool m_ascii = false;
    std::string m_format = "c";
    CLI::Option* m_radixOption = nullptr;
    std::string m_radix = "bin";
    CLI::Option* m_nameOption = nullptr;
    std::string m_name = "font";
    bool m_blank = false;
    std::string m_encoding = "utf-8";
};

}  // namespace cli
