#pragma once

#include <cstdint>
#include <string_view>

namespace remap {

enum class TokenKind : std::uint8_t {
    kBlank,    // spaces, tabs, form feeds
    kLineEnd,  // LF, CR LF or a lone CR
    kComment,  // a comment, or a piece of a long one; never holds a line end
    kText,     // a string or a character constant, or a piece of one; never holds a line end
    kNumber,   // a whole number, as the language writes it
    kWord,     // a name, or a piece of a very long one
    kPunct,    // one byte of anything else
};

struct Token {
    TokenKind kind = TokenKind::kBlank;
    std::string_view text;
    // C: the token belongs to a preprocessor line.
    bool directive = false;
};

// The longest token that a lexer holds back, waiting for the bytes that may end it. A longer
// name or number is passed on in pieces, and is then no literal.
constexpr std::size_t kMaxHeldToken = 4096;

}  // namespace remap
