#pragma once

// The tokens of the C family (C, C++, Arduino, XC8, CCS, SDCC) as far as finding literals
// needs them: comments, strings and character constants to step over, preprocessing numbers,
// names, line ends, and single bytes of punctuation. A backslash before a line end continues a
// "//" comment and a preprocessor line.

#include "remap/token.h"

namespace remap {

class CLexer {
public:
    // Reads the token at `p`, before `end`, and moves `p` past it. Returns false, moving
    // nothing, when the token may go on past `end`: unless `final` says that nothing follows,
    // the caller then comes back with more bytes after the same ones.
    bool Next(const char*& p, const char* end, bool final, Token& token);

private:
    enum class State : std::uint8_t { kCode, kBlockComment, kLineComment, kString, kLongWord };

    bool Code(const char*& p, const char* end, bool final, Token& token);
    const char* BlockCommentEnd(const char* p, const char* end, bool final);

    State m_state = State::kCode;
    bool m_lineStart = true;   // nothing but blanks since the last line end
    bool m_directive = false;  // in a preprocessor line
    bool m_spliced = false;    // the last byte before a line end was a backslash
};

}  // namespace remap
