#pragma once

// The tokens of PIC assembler (MPASM, gpasm): ";" comments, strings and character constants
// ('a', A'a') to step over, numbers in all their forms (b'0101', h'3F', d'63', 0x3F, $3F, .63,
// 3Fh, 0101b, a bare 3F), names, line ends, and single bytes of punctuation.

#include "remap/token.h"

namespace remap {

class AsmLexer {
public:
    // As CLexer::Next: reads the token at `p`, before `end`, or returns false when it may go
    // on past `end` and `final` is not set.
    bool Next(const char*& p, const char* end, bool final, Token& token);

private:
    enum class State : std::uint8_t { kCode, kComment, kString, kLongWord };

    bool Code(const char*& p, const char* end, bool final, Token& token);
    bool Word(const char*& p, const char* end, bool final, Token& token);

    State m_state = State::kCode;
};

}  // namespace remap
