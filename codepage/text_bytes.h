#pragma once

// What every reader and writer of text bytes here agrees on, whatever its code page: where a
// line ends, the mark that may start a UTF-8 file, and the digits of a code written in
// hexadecimal.

#include <string_view>

namespace codepage {

// LF, CR LF and a lone CR (old Mac files) each end a line; this is the first byte of one.
constexpr bool IsLineEndByte(char c) {
    return c == '\n' || c == '\r';
}

// The first CR or LF in [p, end), or `end`.
constexpr const char* FindLineEnd(const char* p, const char* end) {
    while (p < end && !IsLineEndByte(*p)) ++p;
    return p;
}

// The UTF-8 byte order mark, which some Windows editors put before the first line.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

inline constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// The digit for the low four bits of `value`, in upper case, or in lower case when asked.
constexpr char HexDigit(unsigned value, bool lower = false) {
    const char digit = kHexDigits[value & 0xF];
    return lower && digit >= 'A' ? static_cast<char>(digit - 'A' + 'a') : digit;
}

}  // namespace codepage
