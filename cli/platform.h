#pragma once

// The operating-system calls of the command-line tool, each with a POSIX and a Windows form.
// Everything above this file sees UTF-8 names and texts and byte-exact streams on both:
// Windows hands a program its arguments in the ANSI code page, translates CR LF in its
// standard streams and opens files by names in that code page unless told otherwise.

#include <cstddef>
#include <cstdio>
#include <string>

namespace cli::platform {

// Call first in main. On Windows it replaces argc and argv by the command line as UTF-8,
// switches the standard streams to binary mode, and, while the program runs, has a console
// show UTF-8 output (the console's own code page comes back at exit). Elsewhere it does
// nothing.
void PrepareProcess(int& argc, char**& argv);

// std::fopen by a UTF-8 name. Sets errno on failure.
std::FILE* OpenFile(const std::string& utf8Path, const char* mode);

// Whether `file` is a terminal that takes ANSI escape sequences. On Windows that is a
// console, switched to escape processing here; a console too old for it, the NUL device
// and pipes answer false.
bool IsTerminal(std::FILE* file);

// Reads up to `size` bytes into `buffer` and sets `got` to their number, 0 at the end of the
// input; false on a read error, with errno set. On Windows a console's typed text is read as
// UTF-16 and handed on as UTF-8 (a console delivers only ASCII through the byte interface),
// and Ctrl+Z ends the input where it stands.
bool ReadBytes(std::FILE* file, char* buffer, std::size_t size, std::size_t& got);

// std::fwrite of all `size` bytes; false on a write error, with errno set. On Windows, UTF-8
// text for a console goes to it as UTF-16, which shows it whatever the console's code page.
bool WriteBytes(std::FILE* file, const char* data, std::size_t size);

}  // namespace cli::platform
