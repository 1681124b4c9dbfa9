#pragma once

// Messages on standard error in the form compilers and GNU tools use, so that editors, Make
// and CI logs point at the place: "FILE:LINE:COLUMN: message", or "FILE: message".

#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

// `text` with every control character (and DEL) written as a C escape (\t, \n, \x1b), so
// that a file name or a line from a file cannot drive the terminal it is shown on. The C1
// controls in UTF-8 (U+0080..U+009F) are escaped too (\u009b): some terminals take U+009B
// for the start of an escape sequence, as they take ESC [.
std::string Printable(std::string_view text);

// "dispcode-cli: MESSAGE" on standard error, the message made printable as a whole.
void Say(const std::string& message);

// The name of standard input in a located message.
constexpr std::string_view kStandardInputName = "<stdin>";

// "FILE:LINE:COLUMN: ", the file name made printable; `column` 0 leaves the column out, and
// `line` 0 the line.
std::string Located(std::string_view file, std::uint64_t line = 0, std::uint64_t column = 0);

}  // namespace cli
