/*
 * Cuts PIC assembler text into tokens, one per call of Next, from a buffer that may end in the
 * middle of a token. Next handles line ends itself and otherwise goes by the state: the rest of a
 * comment, string or overlong word carries on where the last piece stopped, and other text goes to
 * Code, which passes names and numbers on to Word. When the bytes at hand cannot settle a token,
 * `p` stays put so that the caller can retry with more. A line end puts the state back to code,
 * since no token here runs over lines.
 */
#include "remap/asm_lexer.h"

#include "remap/lex_bytes.h"

namespace remap {

using namespace lex;

namespace {

// The end of b'0101', h'3F', d'63' or o'17' whose quote is at `quote`: past the closing quote
// when only a name's bytes stand before it, else `quote`; nullptr when the bytes at hand cannot
// tell.
const char* QuotedNumberEnd(const char* quote, const char* end, bool final) {
    // Caps the look-ahead: a closing quote more than 40 bytes past the opening one is not searched
    // for, and the letter then stands as a plain name.
    constexpr std::ptrdiff_t kLongest = 40;
    for (const char* q = quote + 1; q - quote <= kLongest; ++q) {
        if (q >= end) return final ? quote : nullptr;
        if (*q == '\'') return q + 1;
        if (!IsWordByte(*q)) return quote;
    }
    return quote;
}

}  // namespace

bool AsmLexer::Next(const char*& p, const char* end, bool final, Token& token) {
    if (p >= end) return false;
    token.directive = false;
    if (IsLineEnd(*p)) {
        const std::size_t n = LineEndSize(p, end, final);
        // A CR that ends the buffer waits, as an LF after it would belong to the same line end.
        if (n == 0) return false;
        m_state = State::kCode;
        return Emit(token, TokenKind::kLineEnd, p, p + n);
    }
    switch (m_state) {
        case State::kComment:
            return Emit(token, TokenKind::kComment, p, FindLineEnd(p, end));
        case State::kString: {
            const char* q = p;
            while (q < end && !IsLineEnd(*q)) {
                if (*q == '"') {
                    ++q;
                    m_state = State::kCode;
                    break;
                }
                if (*q == '\\') {
                    // A backslash at the end of the buffer is left for the next call, which can
                    // then see whether it escapes a quote.
                    if (q + 1 == end && !final) break;
                    if (q + 1 < end && !IsLineEnd(q[1])) ++q;
                }
                ++q;
            }
            if (q == p) return false;
            return Emit(token, TokenKind::kText, p, q);
        }
        case State::kLongWord: {
            const char* q = SkipWord(p, end);
            if (q != p) return Emit(token, TokenKind::kWord, p, q);
            m_state = State::kCode;
            return Code(p, end, final, token);
        }
        case State::kCode:
            break;
    }
    return Code(p, end, final, token);
}

bool AsmLexer::Code(const char*& p, const char* end, bool final, Token& token) {
    const char c = *p;
    // Most tokens are names and numbers.
    if (IsWordByte(c)) return Word(p, end, final, token);
    if (IsBlank(c)) return Emit(token, TokenKind::kBlank, p, SkipBlanks(p, end));
    if (c == ';') {
        m_state = State::kComment;
        return Emit(token, TokenKind::kComment, p, FindLineEnd(p, end));
    }
    if (c == '"') {
        m_state = State::kString;
        return Emit(token, TokenKind::kText, p, p + 1);
    }
    if (c == '\'') {
        const char* q = CharacterEnd(p, end, final);
        if (q == nullptr) return false;
        // An apostrophe without a partner is one byte of punctuation, and what follows it is read
        // as code.
        return Emit(token, q == p ? TokenKind::kPunct : TokenKind::kText, p, q == p ? p + 1 : q);
    }
    // .63 and $3F: a number only where a digit follows; "$" alone is the location counter.
    if (c == '.' || c == '$') {
        if (p + 1 == end && !final) return false;
        const bool number = p + 1 < end && (c == '.' ? IsDigit(p[1]) : IsWordByte(p[1]));
        if (!number) return Emit(token, TokenKind::kPunct, p, p + 1);
    }
    if (c != '.' && c != '$') return Emit(token, TokenKind::kPunct, p, p + 1);
    return Word(p, end, final, token);
}

// A name or a number at `p`, which starts with a name's byte, "." or "$".
bool AsmLexer::Word(const char*& p, const char* end, bool final, Token& token) {
    const char c = *p;
    const char* q = SkipWord(p + 1, end);
    if (q == end && !final) {
        // A word touching the end of the buffer is held back until more bytes show where it ends
        // or, after a lone b, whether a quote follows. From kMaxHeldToken bytes on it goes out in
        // pieces, all of them words, so digits from its middle are not emitted as a number.
        if (end - p < static_cast<std::ptrdiff_t>(kMaxHeldToken)) return false;
        m_state = State::kLongWord;
        return Emit(token, TokenKind::kWord, p, end);
    }
    const bool number = IsDigit(c) || c == '.' || c == '$';
    if (!number && q == p + 1 && q < end && *q == '\'') {
        const char kind = static_cast<char>(c | 0x20);
        if (kind == 'b' || kind == 'h' || kind == 'd' || kind == 'o' || kind == 'a') {
            const char* close =
                kind == 'a' ? CharacterEnd(q, end, final) : QuotedNumberEnd(q, end, final);
            if (close == nullptr) return false;
            if (close != q) {
                return Emit(token, kind == 'a' ? TokenKind::kText : TokenKind::kNumber, p, close);
            }
        }
    }
    return Emit(token, number ? TokenKind::kNumber : TokenKind::kWord, p, q);
}

}  // namespace remap
