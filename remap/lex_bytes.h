#pragma once

// What the two lexers share: the classes of bytes, and the scans both languages make alike.

#include <array>
#include <cstddef>
#include <cstdint>

#include "codepage/text_bytes.h"
#include "remap/token.h"

namespace remap::lex {

enum : std::uint8_t { kLineEndByte = 1, kBlankByte = 2, kDigitByte = 4, kWordByte = 8 };

// Bytes from 0x80 up are letters of some code page, so they join a name: "Я0x3F" is none.
inline constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
    std::array<std::uint8_t, 256> t{};
    t['\n'] = t['\r'] = kLineEndByte;
    t[' '] = t['\t'] = t['\f'] = t['\v'] = kBlankByte;
    for (int c = '0'; c <= '9'; ++c) t[c] = kDigitByte | kWordByte;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = kWordByte;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = kWordByte;
    t['_'] = kWordByte;
    for (int c = 0x80; c < 0x100; ++c) t[c] = kWordByte;
    return t;
}();

inline bool Is(char c, std::uint8_t byteClass) {
    return (kByteClasses[static_cast<unsigned char>(c)] & byteClass) != 0;
}

inline bool IsLineEnd(char c) {
    return Is(c, kLineEndByte);
}

inline bool IsBlank(char c) {
    return Is(c, kBlankByte);
}

inline bool IsDigit(char c) {
    return Is(c, kDigitByte);
}

inline bool IsWordByte(char c) {
    return Is(c, kWordByte);
}

inline const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && IsBlank(*p)) ++p;
    return p;
}

inline const char* SkipWord(const char* p, const char* end) {
    while (p < end && IsWordByte(*p)) ++p;
    return p;
}

using codepage::FindLineEnd;

// The size of the line end at `p`: 2 for CR LF, else 1; 0 when a CR is the last byte at hand
// and more may follow.
inline std::size_t LineEndSize(const char* p, const char* end, bool final) {
    if (*p == '\n') return 1;
    if (p + 1 < end) return p[1] == '\n' ? 2 : 1;
    return final ? 1 : 0;
}

// Makes [p, end) the token, of `kind`, and moves past it.
inline bool Emit(Token& token, TokenKind kind, const char*& p, const char* end) {
    token.kind = kind;
    token.text = std::string_view(p, static_cast<std::size_t>(end - p));
    p = end;
    return true;
}

// The end of the character constant whose quote is at `p`: past the next quote on the line,
// or `p` itself when there is none (an apostrophe in the text of an #error line), or nullptr
// when the bytes at hand cannot tell. Only quotes and line ends decide it, never the digits
// between, so a rewritten number cannot turn code into a constant or back.
inline const char* CharacterEnd(const char* p, const char* end, bool final) {
    for (const char* q = p + 1; static_cast<std::size_t>(q - p) < kMaxHeldToken;) {
        if (q >= end) return final ? p : nullptr;
        if (IsLineEnd(*q)) return p;
        if (*q == '\\') {
            if (q + 1 < end && IsLineEnd(q[1])) return p;
            q += 2;
            continue;
        }
        if (*q == '\'') return q + 1;
        ++q;
    }
    return p;
}

}  // namespace remap::lex
