#pragma once

// The program's usage side: --help laid out for the terminal or file it goes to, and the
// messages for a command line that the parser turns down.

#include <CLI/CLI.hpp>
#include <memory>

namespace cli {

// The formatter of --help; set on the program before its commands are added, each of which
// takes its parent's.
std::shared_ptr<CLI::Formatter> MakeHelpFormatter();

// What the parser threw, told on the right stream: --help and --version on standard output,
// anything else as a usage mistake. Returns the exit status.
int ReportParseError(const CLI::App& app, const CLI::ParseError& error, int argc, char** argv);

}  // namespace cli
