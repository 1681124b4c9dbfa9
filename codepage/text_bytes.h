#pragma once

// What every reader and writer of text bytes here agrees on, whatever its code page: where a
// line ends, the mark that may start a UTF-8 file, and the digits of a code written in
// hexadecimal.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace codepage {

// The first `c` in [p, end), or `end`.
inline const char* FindByte(const char* p, const char* end, char c) {
    const void* found = p < end ? std::memchr(p, c, static_cast<std::size_t>(end - p)) : nullptr;
    return found != nullptr ? static_cast<const char*>(found) : end;
}

// LF, CR LF and a lone CR (old Mac files) each end a line, so a line ends at its first CR or
// LF.
constexpr bool IsLineEndByte(char c) {
    return c == '\n' || c == '\r';
}

// The first CR or LF in [p, end), or `end`, for one look at what is left of a line (a comment
// running to its end): such a run is short, and a byte loop costs less than the calls that
// LineEnds makes.
constexpr const char* FindLineEnd(const char* p, const char* end) {
    while (p < end && !IsLineEndByte(*p)) ++p;
    return p;
}

// The line ends of a buffer of many lines, line after line, found by the C library's memchr,
// which looks at many bytes at a time. Each kind of byte is looked for ahead and remembered,
// so no byte is looked at twice for it: in a file without CR the one look for a CR runs to
// the end of the buffer and is the last.
class LineEnds {
public:
    LineEnds() = default;
    LineEnds(const char* begin, const char* end)
        : m_end(end), m_lf(FindByte(begin, end, '\n')), m_cr(FindByte(begin, end, '\r')) {}

    // The first CR or LF in [p, end), or `end`; `p` does not go back between calls.
    const char* Next(const char* p) {
        if (m_lf < p) m_lf = FindByte(p, m_end, '\n');
        if (m_cr < p) m_cr = FindByte(p, m_end, '\r');
        return m_lf < m_cr ? m_lf : m_cr;
    }

private:
    const char* m_end = nullptr;
    const char* m_lf = nullptr;
    const char* m_cr = nullptr;
};

// The UTF-8 byte order mark, which some Windows editors put before the first line.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

inline constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// The digit for the low four bits of `value`, in upper case, or in lower case when asked.
constexpr char HexDigit(unsigned value, bool lower = false) {
    const char digit = kHexDigits[value & 0xF];
    return lower && digit >= 'A' ? static_cast<char>(digit - 'A' + 'a') : digit;
}

}  // namespace codepage
