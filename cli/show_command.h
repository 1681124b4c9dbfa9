#pragma once

// The show command: a pattern line drawn as the digit it lights.

#include <CLI/CLI.hpp>
#include <string>

namespace cli {

class ShowCommand {
public:
    // Adds the command to `app`.
    explicit ShowCommand(CLI::App& app);

    bool Selected() const { return m_command->parsed(); }
    // After parsing; returns the exit status.
    int Run();

private:
    CLI::App* m_command;
    std::string m_order;
    std::string m_line;
};

}  // namespace cli
