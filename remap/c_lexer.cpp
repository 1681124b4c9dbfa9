/*
 * Cuts C-family source into tokens, one per call of Next, and keeps enough state between calls to
 * resume a comment, string or overlong word in the next buffer or on the next line. Next treats
 * line ends first, then continues what is open or lets Code start a new token; each token carries
 * whether it lies in a preprocessor line. What a line end closes depends on `m_spliced`, set from
 * the last byte of the token before it. When the bytes at hand cannot settle a token, `p` stays
 * where it was and the same bytes must come again with more behind them.
 */
#include "remap/c_lexer.h"

#include "remap/lex_bytes.h"

namespace remap {

using namespace lex;

namespace {

// The end of the preprocessing number at `p`, or nullptr when it may go on past `end`.
const char* NumberEnd(const char* p, const char* end, bool final) {
    const char* q = p + 1;
    while (q < end) {
        const char c = *q;
        if (IsWordByte(c) || c == '.') {
            ++q;
        } else if ((c == '+' || c == '-') && (q[-1] | 0x20) == 'e') {
            // A sign belongs to the number only right after an exponent letter, so 1e+5 is one
            // token while 1+5 is three. 0xE+1 is one token as well, by the C rule for
            // preprocessing numbers.
            ++q;
        } else if ((c == '+' || c == '-') && (q[-1] | 0x20) == 'p') {
            ++q;
        } else if (c == '\'') {
            // A digit separator stands between two characters of the number.
            if (q + 1 == end) return final ? q : nullptr;
            if (!IsWordByte(q[1])) return q;
            q += 2;
        } else {
            return q;
        }
    }
    return final ? q : nullptr;
}

}  // namespace

// Where the block comment that goes on at `p` stops on this line: past its "*/", at the line
// end, or before a last "*" whose "/" may come next. Leaves the state for the caller to set.
const char* CLexer::BlockCommentEnd(const char* p, const char* end, bool final) {
    const char* q = p;
    while (q < end && !IsLineEnd(*q)) {
        if (*q == '*') {
            // A star that ends the buffer is left unread; if it were consumed now, its slash would
            // arrive alone and the comment would not close there.
            if (q + 1 == end && !final) break;
            if (q + 1 < end && q[1] == '/') {
                m_state = State::kCode;
                return q + 2;
            }
        }
        ++q;
    }
    return q;
}

bool CLexer::Next(const char*& p, const char* end, bool final, Token& token) {
    if (p >= end) return false;
    token.directive = m_directive;
    if (IsLineEnd(*p)) {
        const std::size_t n = LineEndSize(p, end, final);
        if (n == 0) return false;
        Emit(token, TokenKind::kLineEnd, p, p + n);
        // After a backslash a line comment, a string and a preprocessor line all run on, so their
        // state is kept. A block comment needs no test here, as only its own end mark closes it.
        if (!m_spliced) {
            m_directive = false;
            if (m_state == State::kLineComment || m_state == State::kString) m_state = State::kCode;
        }
        if (m_state == State::kLongWord) m_state = State::kCode;
        m_lineStart = !m_spliced && m_state == State::kCode;
        m_spliced = false;
        return true;
    }
    bool emitted = false;
    switch (m_state) {
        case State::kBlockComment: {
            const char* q = BlockCommentEnd(p, end, final);
            if (q == p) return false;
            emitted = Emit(token, TokenKind::kComment, p, q);
            break;
        }
        case State::kLineComment:
            emitted = Emit(token, TokenKind::kComment, p, FindLineEnd(p, end));
            break;
        case State::kString: {
            const char* q = p;
            while (q < end && !IsLineEnd(*q)) {
                if (*q == '"') {
                    ++q;
                    m_state = State::kCode;
                    break;
                }
                if (*q == '\\') {
                    if (q + 1 == end) {
                        // This leaves the loop with the backslash unread, so that the next call
                        // sees it together with the byte it escapes.
                        if (!final) break;
                    } else if (!IsLineEnd(q[1])) {
                        ++q;
                    }
                }
                ++q;
            }
            if (q == p) return false;
            emitted = Emit(token, TokenKind::kText, p, q);
            break;
        }
        case State::kLongWord: {
            const char* q = SkipWord(p, end);
            if (q == p) {
                m_state = State::kCode;
                emitted = Code(p, end, final, token);
            } else {
                emitted = Emit(token, TokenKind::kWord, p, q);
            }
            break;
        }
        case State::kCode:
            emitted = Code(p, end, final, token);
            break;
    }
    if (emitted) {
        // Blanks do not end the start of a line, so an indented # still opens a directive.
        if (token.kind != TokenKind::kBlank) m_lineStart = false;
        // A blank token renews this too, so a backslash followed by spaces does not splice. back()
        // needs at least one byte, which the q == p checks ensure for block comments and strings.
        m_spliced = token.text.back() == '\\';
    }
    return emitted;
}

bool CLexer::Code(const char*& p, const char* end, bool final, Token& token) {
    const char c = *p;
    if (IsBlank(c)) return Emit(token, TokenKind::kBlank, p, SkipBlanks(p, end));
    if (IsDigit(c) || c == '.') {
        if (c == '.') {
            if (p + 1 == end && !final) return false;
            if (p + 1 == end || !IsDigit(p[1])) return Emit(token, TokenKind::kPunct, p, p + 1);
        }
        const char* q = NumberEnd(p, end, final);
        if (q != nullptr) return Emit(token, TokenKind::kNumber, p, q);
        if (end - p < static_cast<std::ptrdiff_t>(kMaxHeldToken)) return false;
        // A number too long to hold goes out as a word rather than as a number cut short.
        m_state = State::kLongWord;
        return Emit(token, TokenKind::kWord, p, end);
    }
    if (IsWordByte(c)) {
        const char* q = SkipWord(p, end);
        if (q == end && !final) {
            if (end - p < static_cast<std::ptrdiff_t>(kMaxHeldToken)) return false;
            m_state = State::kLongWord;
        }
        return Emit(token, TokenKind::kWord, p, q);
    }
    switch (c) {
        case '/':
            if (p + 1 == end) {
                if (!final) return false;
                break;
            }
            // The comment as far as this line goes, in one token.
            if (p[1] == '*') {
                // Set before the call, because BlockCommentEnd turns the state back to kCode when
                // the comment closes on this line. The scan starts past both opening bytes, so the
                // opening star cannot serve as the closing one.
                m_state = State::kBlockComment;
                return Emit(token, TokenKind::kComment, p, BlockCommentEnd(p + 2, end, final));
            }
            if (p[1] == '/') {
                m_state = State::kLineComment;
                return Emit(token, TokenKind::kComment, p, FindLineEnd(p + 2, end));
            }
            break;
        case '"':
            m_state = State::kString;
            return Emit(token, TokenKind::kText, p, p + 1);
        case '\'': {
            const char* q = CharacterEnd(p, end, final);
            if (q == nullptr) return false;
            if (q == p) break;
            return Emit(token, TokenKind::kText, p, q);
        }
        case '#':
            // Next copied `m_directive` into the token before this point, so the # that opens the
            // line has to mark its own token as well.
            if (m_lineStart && !m_directive) {
                m_directive = true;
                token.directive = true;
            }
            break;
        default:
            break;
    }
    return Emit(token, TokenKind::kPunct, p, p + 1);
}

}  // namespace remap
