#pragma once

// The reorder command: its options, and the run over standard input or the file given.

#include <CLI/CLI.hpp>
#include <string>

#include "cli/command_support.h"

namespace cli {

class ReorderCommand {
public:
    // Adds the command to `app`.
    explicit ReorderCommand(CLI::App& app);

    bool Selected() const { return m_command->parsed(); }
    // After parsing; returns the exit status.
    int Run();

private:
    CLI::App* m_command;
    CLI::Option* m_fromOption;
    std::string m_to;
    std::string m_from;
    std::string m_path = "-";
    bool m_invert = false;
    EncodingOptions m_encodings;
};

}  // namespace cli
