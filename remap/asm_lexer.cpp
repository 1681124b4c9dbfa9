#include "remap/asm_lexer.h"

#include "remap/lex_bytes.h"

namespace remap {

using namespace lex;

namespace {

bool Emit(Token& token, TokenKind kind, const char*& p, const char* end) {
    token.kind = kind;
    token.text = std::string_view(p, static_cast<std::size_t>(end - p));
    p = end;
    return true;
}

// The closing quote of b'0101', h'3F', d'63', o'17' or A'c' whose opening quote is at `quote`:
// a pointer past it, `quote` when there is none, nullptr when the bytes at hand cannot tell.
const char* QuotedEnd(const char* quote, const char* end, bool final, bool character) {
    constexpr std::ptrdiff_t kLongest = 40;
    const char* q = quote + 1;
    while (q - quote <= kLongest) {
        if (q >= end) return final ? quote : nullptr;
        if (*q == '\'' && (!character || q > quote + 1)) return q + 1;
        if (character) {
            // One character, or an escape such as '\n'.
            if (IsLineEnd(*q) || q - quote > (quote[1] == '\\' ? 2 : 1)) return quote;
        } else if (!IsWordByte(*q)) {
            return quote;
        }
        ++q;
    }
    return quote;
}

}  // namespace

bool AsmLexer::Next(const char*& p, const char* end, bool final, Token& token) {
    if (p >= end) return false;
    token.directive = false;
    if (IsLineEnd(*p)) {
        const std::size_t n = LineEndSize(p, end, final);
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
        const char* q = QuotedEnd(p, end, final, true);
        if (q == nullptr) return false;
        return Emit(token, q == p ? TokenKind::kPunct : TokenKind::kText, p, q == p ? p + 1 : q);
    }
    // .63 and $3F: a number only where a digit follows; "$" alone is the location counter.
    if (c == '.' || c == '$') {
        if (p + 1 == end && !final) return false;
        const bool number = p + 1 < end && (c == '.' ? IsDigit(p[1]) : IsWordByte(p[1]));
        if (!number) return Emit(token, TokenKind::kPunct, p, p + 1);
    }
    if (!IsWordByte(c) && c != '.' && c != '$') return Emit(token, TokenKind::kPunct, p, p + 1);

    const char* q = SkipWord(p + 1, end);
    if (q == end && !final) {
        if (end - p < static_cast<std::ptrdiff_t>(kMaxHeldToken)) return false;
        m_state = State::kLongWord;
        return Emit(token, TokenKind::kWord, p, end);
    }
    const bool number = IsDigit(c) || c == '.' || c == '$';
    if (!number && q == p + 1 && q < end && *q == '\'') {
        const char kind = static_cast<char>(c | 0x20);
        if (kind == 'b' || kind == 'h' || kind == 'd' || kind == 'o' || kind == 'a') {
            const char* close = QuotedEnd(q, end, final, kind == 'a');
            if (close == nullptr) return false;
            if (close != q) {
                return Emit(token, kind == 'a' ? TokenKind::kText : TokenKind::kNumber, p, close);
            }
        }
    }
    return Emit(token, number ? TokenKind::kNumber : TokenKind::kWord, p, q);
}

}  // namespace remap
