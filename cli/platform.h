#pragma once

// The few operating-system calls of the command-line tool, behind one small interface so that
// another system needs only another implementation file. Files are plain descriptors; no
// stdio buffering sits between the tool and the file, so a terminal sees each result as soon
// as it is written and an end of input typed once is seen at once.

#include <cstddef>
#include <string>

namespace cli::platform {

using Handle = int;

// Call first in main. On Windows it puts the command line into argc and argv as UTF-8 (the C
// runtime would give it in the ANSI code page), turns off the line-end translation of the
// standard streams, and lets a console show UTF-8 until the program ends. Elsewhere it does
// nothing.
void PrepareProcess(int& argc, char**& argv);

inline constexpr Handle kStandardInput = 0;
inline constexpr Handle kStandardOutput = 1;
inline constexpr Handle kStandardError = 2;

// Opens a file for reading; throws IoError naming the path (made printable).
Handle OpenForReading(const std::string& path);
void Close(Handle handle);

// Reads at most `size` bytes, waiting for at least one; 0 at the end of the input. Throws
// IoError naming `name`.
std::size_t ReadSome(Handle handle, char* data, std::size_t size, const std::string& name);

// Writes every byte; on failure returns the reason, else an empty string.
std::string WriteAll(Handle handle, const char* data, std::size_t size);

bool IsTerminal(Handle handle);

// The width in columns of the terminal (on Windows, the console's screen buffer) that
// `handle` reaches; 0 for a file or a pipe, or a terminal that does not tell.
std::size_t TerminalWidth(Handle handle);

// True when both handles reach the same regular file, so that writing one feeds the other.
bool SameRegularFile(Handle a, Handle b);

}  // namespace cli::platform
