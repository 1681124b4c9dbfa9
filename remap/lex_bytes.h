#pragma once

// Byte classes shared by the two lexers.

#include <cstddef>

namespace remap::lex {

inline bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes from 0x80 up are letters of some code page, so they join a name: "Я0x3F" is none.
inline bool IsWordByte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

inline const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && IsBlank(*p)) ++p;
    return p;
}

inline const char* SkipWord(const char* p, const char* end) {
    while (p < end && IsWordByte(*p)) ++p;
    return p;
}

inline const char* FindLineEnd(const char* p, const char* end) {
    while (p < end && !IsLineEnd(*p)) ++p;
    return p;
}

// The size of the line end at `p`: 2 for CR LF, else 1; 0 when a CR is the last byte at hand
// and more may follow.
inline std::size_t LineEndSize(const char* p, const char* end, bool final) {
    if (*p == '\n') return 1;
    if (p + 1 < end) return p[1] == '\n' ? 2 : 1;
    return final ? 1 : 0;
}

}  // namespace remap::lex
