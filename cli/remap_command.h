#pragma once

// The remap command: its options, and the run over standard input, the files given, or each
// file in place.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "remap/rewriter.h"

namespace cli {

class RemapCommand {
public:
    // Adds the command to `app`.
    explicit RemapCommand(CLI::App& app);

    bool Selected() const { return m_command->parsed(); }
    // After parsing; returns the exit status.
    int Run();

private:
    // The settings and each file's language from the options; throws BadUsage.
    void Prepare(remap::Settings& settings, std::vector<remap::Language>& languages);
    // Each file in turn; returns the exit status.
    int RewriteAll(remap::Settings& settings, const std::vector<remap::Language>& languages);

    CLI::App* m_command;
    std::string m_from;
    std::string m_to;
    std::string m_lang;
    bool m_hex = false;
    bool m_dec = false;
    bool m_everywhere = false;
    bool m_invert = false;
    std::optional<std::string> m_match;
    bool m_inPlace = false;
    std::optional<std::string> m_backup;
    bool m_verbose = false;
    bool m_check = false;
    std::vector<std::string> m_files;
};

}  // namespace cli
