#include "cli/remap.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "cli/hex_digit.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace remap {

namespace {

// Every decision of the scanner looks at most this far ahead of the token it starts at, and
// never past a line end; a piece's last bytes closer to its end than this wait for the next.
constexpr std::size_t kLookahead = 64;
// The room for each read: small enough that a piece is still in the cache when it is scanned
// and written out.
constexpr std::size_t kReadSize = 1 << 16;
// Longer words are no literal ("0b11111111ull" is 13 bytes).
constexpr std::size_t kMaxLiteralWord = 16;
// b'..', H'..', D'..', 'a', '\x41': the bytes between the quotes.
constexpr std::size_t kMaxQuoted = 12;
// Between an initialiser item and the "," or "}" after it.
constexpr std::size_t kMaxBlanksAfterItem = 32;

static_assert(kMaxLiteralWord + kMaxQuoted + 2 < kLookahead);
static_assert(kMaxLiteralWord + kMaxBlanksAfterItem + 1 < kLookahead);

enum Class : std::uint8_t {
    kOther,
    kWordByte,
    kBlank,
    kLineEnd,
    kSlash,
    kSemicolon,
    kDoubleQuote,
    kQuote,
    kOpenBrace,
    kCloseBrace,
    kComma,
};

// Bytes from 0x80 up are letters of some code page, so they join a word: "Я11100000" is none.
constexpr std::array<Class, 256> kClasses = [] {
    std::array<Class, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const bool word = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                          (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
        t[c] = word ? kWordByte : kOther;
    }
    t[' '] = t['\t'] = t['\f'] = t['\v'] = kBlank;
    t['\n'] = t['\r'] = kLineEnd;
    t['/'] = kSlash;
    t[';'] = kSemicolon;
    t['"'] = kDoubleQuote;
    t['\''] = kQuote;
    t['{'] = kOpenBrace;
    t['}'] = kCloseBrace;
    t[','] = kComma;
    return t;
}();

enum Flag : std::uint8_t { kWord = 1, kBit = 2, kDigit = 4, kHexDigit = 8 };

constexpr std::array<std::uint8_t, 256> kFlags = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        if (kClasses[c] == kWordByte) t[c] |= kWord;
        if (c == '0' || c == '1') t[c] |= kBit;
        if (c >= '0' && c <= '9') t[c] |= kDigit | kHexDigit;
        if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) t[c] |= kHexDigit;
    }
    return t;
}();

std::uint8_t FlagsOf(char c) {
    return kFlags[static_cast<unsigned char>(c)];
}

// Whether every byte of [begin, end) has `flag`.
bool All(const char* begin, const char* end, std::uint8_t flag) {
    for (; begin < end; ++begin) {
        if ((FlagsOf(*begin) & flag) == 0) return false;
    }
    return true;
}

char* SkipAll(char* begin, char* end, std::uint8_t flag) {
    while (begin < end && (FlagsOf(*begin) & flag) != 0) ++begin;
    return begin;
}

Class ClassOf(char c) {
    return kClasses[static_cast<unsigned char>(c)];
}

bool IsWordByte(char c) {
    return (FlagsOf(c) & kWord) != 0;
}

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// Whether all eight bytes are "0" or "1": each is exactly when it is 0x30 with at most its low
// bit added.
bool IsEightBits(std::uint64_t bytes) {
    return (bytes & 0xFEFEFEFEFEFEFEFEu) == 0x3030303030303030u;
}

// The value of eight binary digits.
unsigned BinaryValue(const char* digits) {
    if constexpr (std::endian::native == std::endian::little) {
        // Each digit's low bit, gathered by one multiplication: digit k lands in bit 7 - k.
        std::uint64_t bits;
        std::memcpy(&bits, digits, 8);
        return static_cast<unsigned>(((bits - 0x3030303030303030u) * 0x8040201008040201u) >> 56);
    }
    unsigned value = 0;
    for (std::size_t k = 0; k < 8; ++k) value = value << 1 | static_cast<unsigned>(digits[k] - '0');
    return value;
}

// The first line end at or after `p`, or `end`.
char* LineEnd(char* p, char* end) {
#if defined(__SSE2__)
    // Sixteen bytes a test: a comment's length then costs no mispredicted loop exit, as it
    // would byte by byte, and a long one passes at a fraction of the cost.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int found =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (found != 0) return p + std::countr_zero(static_cast<unsigned>(found));
        p += 16;
    }
#endif
    while (p < end && !IsLineEnd(*p)) ++p;
    return p;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexLetter(char c) {
    return cli::HexDigitValue(c) >= 10;
}

// C's integer suffixes after 0x.. or 0b..: u, l, ul, ull, lu, ...
bool IsIntegerSuffix(const char* begin, const char* end) {
    if (end - begin > 3) return false;
    for (; begin < end; ++begin) {
        if (*begin != 'u' && *begin != 'U' && *begin != 'l' && *begin != 'L') return false;
    }
    return true;
}

int SegmentOf(char c) {
    switch (c) {
        case 'a':
        case 'b':
        case 'c':
        case 'd':
        case 'e':
        case 'f':
        case 'g':
            return c - 'a';
        case 'p':
        case 'h':
            return 7;
        default:
            return -1;
    }
}

bool IsSeparator(char c) {
    return c == '-' || c == '_' || c == ',' || c == ' ' || c == '\t';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where a character constant that starts with the quote at `quote` ends: one byte, or a
// backslash and a short word ('\x41', '\n') or one more byte ('\''). Anything else leaves the
// quote on its own, as in "it's".
char* CharacterConstantEnd(char* quote, char* end) {
    char* q = quote + 1;
    if (q == end || IsLineEnd(*q) || *q == '\'') return quote + 1;
    if (*q == '\\') {
        char* escaped = q + 1;
        char* w = escaped;
        while (w < end && w - escaped < 4 && IsWordByte(*w)) ++w;
        if (w == escaped) {
            if (w == end || IsLineEnd(*w)) return quote + 1;
            ++w;
        }
        q = w;
    } else {
        ++q;
    }
    return q < end && *q == '\'' ? q + 1 : quote + 1;
}

// What the scanner must look at in 64 bytes of code, a bit for each byte. Outside --dec, the
// code between these bytes matters not at all: blanks, line ends, punctuation, and the names
// and mnemonics that cannot be a literal.
struct Window {
    // Where a token that matters may start: every byte from '"' to ';' in ASCII (the digits,
    // ; / " ' and $ %, with a few other signs, which the scanner passes), Arduino's B, the
    // byte before a quote (as in b'..'), and the first byte when it follows "$" or "%". Which
    // of them start a literal, a comment, a string or a character constant is left to the
    // scanner; the test of whether a digit or B starts its word, too: in a table, a name with
    // one in it, such as PORTB, is rare.
    std::uint64_t events;
    std::uint64_t lineEnds;   // "\r" and "\n", where a comment ends
    std::uint64_t lineFeeds;  // "\n", where a changed line ends
};

constexpr std::size_t kWindow = 64;

// The window of the 64 bytes at `bytes`, with `before` the byte before them and `after` the
// one after.
Window WindowAt(const char* bytes, char before, char after) {
    std::uint64_t starts = 0;
    std::uint64_t quotes = 0;
    std::uint64_t lineEnds = 0;
    std::uint64_t lineFeeds = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step, each test one comparison: a byte at a time, the tests would cost
    // more than the scanning they spare.
    const auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const auto mask = [](__m128i v) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
    };
    for (std::size_t i = 0; i < kWindow; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        // '"' to ';': v - '"' below 26 unsigned, shifted by 0x80 into a signed comparison.
        const __m128i sign = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(0x80 - '"')),
                                            _mm_set1_epi8(-128 + (';' - '"' + 1)));
        const __m128i lineFeed = is(v, '\n');
        starts |= mask(_mm_or_si128(sign, is(v, 'B'))) << i;
        quotes |= mask(is(v, '\'')) << i;
        lineEnds |= mask(_mm_or_si128(lineFeed, is(v, '\r'))) << i;
        lineFeeds |= mask(lineFeed) << i;
    }
#else
    for (std::size_t i = 0; i < kWindow; ++i) {
        const char c = bytes[i];
        const std::uint64_t bit = std::uint64_t{1} << i;
        if ((c >= '"' && c <= ';') || c == 'B') starts |= bit;
        if (c == '\'') quotes |= bit;
        if (IsLineEnd(c)) lineEnds |= bit;
        if (c == '\n') lineFeeds |= bit;
    }
#endif
    const std::uint64_t afterSign = std::uint64_t{before == '$' || before == '%'};
    const std::uint64_t beforeQuote = quotes >> 1 | std::uint64_t{after == '\''} << 63;
    return {starts | afterSign | beforeQuote, lineEnds, lineFeeds};
}

// The last bytes of the input, padded with bytes that are no event.
[[gnu::noinline]] Window TailWindow(const char* base, const char* end, char before) {
    char tail[kWindow] = {};
    std::memcpy(tail, base, static_cast<std::size_t>(end - base));
    return WindowAt(tail, before, '\0');
}

// The window at `base`, with `before` the byte before it.
Window WindowFrom(const char* base, const char* end, char before) {
    if (end - base > static_cast<std::ptrdiff_t>(kWindow)) {
        return WindowAt(base, before, base[kWindow]);
    }
    return TailWindow(base, end, before);
}

// The window under the scanner, and the line feeds in it that count for the changed-line
// count. That count is kept here rather than at every byte passed: every line feed of a
// window before the scanner has been passed, since no token of code holds one (a block
// comment may, and its line feeds count as passed).
struct Cursor {
    char* base;
    Window window;
    bool fed;  // whether a line feed was passed since the last change, before `unseen`
    std::uint64_t unseen;
    // The window after this one, worked out before it is needed, so that the scanner does
    // not wait for it at every window's end.
    Window upcoming{};
    const char* end;

    Cursor(char* at, const char* end, char before, bool lineChanged)
        : base(at),
          window(WindowFrom(at, end, before)),
          fed(!lineChanged),
          unseen(window.lineFeeds),
          end(end) {
        Prepare();
    }

    [[gnu::always_inline]] void Prepare() {
        if (end - base > static_cast<std::ptrdiff_t>(kWindow)) {
            upcoming = WindowFrom(base + kWindow, end, base[kWindow - 1]);
        }
    }
    [[gnu::always_inline]] bool FedBefore(const char* to) const {
        const auto last = to - base;
        const std::uint64_t below = last >= static_cast<std::ptrdiff_t>(kWindow)
                                        ? ~std::uint64_t{0}
                                        : (std::uint64_t{1} << last) - 1;
        return fed || (unseen & below) != 0;
    }
    // A literal changed at `at`, and its line has been counted.
    [[gnu::always_inline]] void ChangedAt(const char* at) {
        fed = false;
        unseen = unseen >> (at - base) << (at - base);
    }
    // On to the window at `next`: what lies before it was passed or is inside a token.
    [[gnu::always_inline]] void MoveTo(char* next) {
        fed = fed || unseen != 0;
        window = next - base == static_cast<std::ptrdiff_t>(kWindow)
                     ? upcoming
                     : WindowFrom(next, end, next[-1]);
        base = next;
        unseen = window.lineFeeds;
        Prepare();
    }
};

// Past the "*/" that closes a block comment whose text starts at `p`, or nullptr when the
// bytes at hand do not tell.
char* BlockCommentEnd(char* p, char* end) {
    for (;;) {
        auto* star = static_cast<char*>(std::memchr(p, '*', static_cast<std::size_t>(end - p)));
        if (star == nullptr || star + 1 == end) return nullptr;
        if (star[1] == '/') return star + 2;
        p = star + 1;
    }
}

// The character at `at` as the user typed it: a UTF-8 sequence stays whole.
std::string CharacterAt(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return std::string(text.substr(at, end - at));
}

}  // namespace

char SegmentName(std::uint8_t segment) {
    return segment == 7 ? 'p' : static_cast<char>('a' + segment);
}

LinePattern::LinePattern(const std::string& pattern)
    : m_regex(pattern, std::regex::ECMAScript | std::regex::optimize) {
    if (pattern.find_first_of("^$\\.*+?()[]{}|") == std::string::npos) m_text = pattern;
}

bool LinePattern::FoundIn(std::string_view line) const {
    if (m_text) return line.find(*m_text) != std::string_view::npos;
    return std::regex_search(line.begin(), line.end(), m_regex);
}

bool Order::Has(std::uint8_t segment) const {
    return std::find(segments.begin(), segments.begin() + size, segment) != segments.begin() + size;
}

std::optional<std::string> ParseOrder(std::string_view text, Order& out) {
    out = Order{};
    const bool dTwice =
        std::count_if(text.begin(), text.end(), [](char c) { return Lower(c) == 'd'; }) > 1;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsSeparator(text[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        int segment = -1;
        const bool pair = i + 1 < text.size() && Lower(text[i]) == 'd' && Lower(text[i + 1]) == 'p';
        const bool alone =
            (i == 0 || IsSeparator(text[i - 1])) &&
            (i + 2 == text.size() || (i + 2 < text.size() && IsSeparator(text[i + 2])));
        if (pair && (alone || dTwice)) {
            segment = 7;
            i += 2;
        } else {
            segment = SegmentOf(Lower(text[i]));
            ++i;
        }
        if (segment < 0) {
            return "\"" + CharacterAt(text, start) +
                   "\" is no segment; the segments are a to g, and p (or h, or dp) for the "
                   "decimal point";
        }
        const auto s = static_cast<std::uint8_t>(segment);
        if (out.Has(s)) return std::string("segment ") + SegmentName(s) + " is named twice";
        out.segments[out.size++] = s;
    }
    if (out.size == 0) return "names no segment";
    return std::nullopt;
}

BitMap MakeBitMap(const Order& from, const Order& to, bool invert) {
    assert(from.size == to.size);
    BitMap map;
    map.width = from.size;
    const unsigned n = static_cast<unsigned>(from.size);
    const unsigned mask = (1u << n) - 1;
    // The bit of each segment: the first letter of an order is its most significant bit.
    std::array<unsigned, kSegmentCount> toBit{};
    for (unsigned k = 0; k < n; ++k) toBit[to.segments[k]] = n - 1 - k;
    for (unsigned v = 0; v < 256; ++v) {
        unsigned result = v & ~mask;
        for (unsigned k = 0; k < n; ++k) {
            if ((v >> (n - 1 - k)) & 1u) result |= 1u << toBit[from.segments[k]];
        }
        if (invert) result ^= mask;
        map.table[v] = static_cast<std::uint8_t>(result);
    }
    return map;
}

Rewriter::Rewriter(const Settings& settings) : m_settings(settings) {
    const std::size_t width = settings.map.width;
    for (unsigned v = 0; v < 256; ++v) {
        for (std::size_t k = 0; k < width; ++k) {
            m_digits[v][k] = static_cast<char>('0' + ((v >> (width - 1 - k)) & 1u));
        }
    }
}

std::span<char> Rewriter::Space() {
    // The held-back tail goes in front of the new bytes. It is short, but for a --match line.
    const std::size_t held = m_end - m_done;
    if (m_done > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_done, held);
        m_searched -= m_done;
        m_done = 0;
        m_end = held;
    }
    if (m_buffer.size() < held + kReadSize) m_buffer.resize(held + kReadSize);
    return std::span<char>(m_buffer.data() + held, m_buffer.size() - held);
}

std::string_view Rewriter::Rewrite(std::size_t size) {
    assert(m_done == 0 && m_end + size <= m_buffer.size());
    m_end += size;
    return Run(false);
}

std::string_view Rewriter::Finish() {
    return Run(true);
}

void Rewriter::Feed(std::string_view data, std::string& out) {
    while (!data.empty()) {
        const std::span<char> space = Space();
        const std::size_t size = std::min(space.size(), data.size());
        std::memcpy(space.data(), data.data(), size);
        out.append(Rewrite(size));
        data.remove_prefix(size);
    }
}

void Rewriter::Finish(std::string& out) {
    out.append(Finish());
}

std::string_view Rewriter::Run(bool final) {
    m_spill.clear();
    char* const begin = m_buffer.data() + m_done;
    char* const end = m_buffer.data() + m_end;
    Output out{begin, true};
    char* stop = begin;
    if (m_settings.match) {
        // Whole lines only, each rewritten or not as the pattern finds; the rest of the bytes
        // waits for its line end.
        char* from = m_buffer.data() + m_searched;
        while (from < end) {
            auto* lf =
                static_cast<char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
            if (lf == nullptr) break;
            FeedLine(stop, lf + 1, false, out);
            stop = from = lf + 1;
        }
        if (final) {
            FeedLine(stop, end, true, out);
            stop = end;
        }
        m_searched = m_end;
    } else {
        stop = Scan(begin, end, final, true, out);
    }
    m_done = static_cast<std::size_t>(stop - m_buffer.data());
    if (out.inPlace) return std::string_view(begin, static_cast<std::size_t>(stop - begin));
    m_spill.append(out.copied, static_cast<std::size_t>(stop - out.copied));
    return m_spill;
}

void Rewriter::FeedLine(char* line, char* lineEnd, bool final, Output& out) {
    std::string_view text(line, static_cast<std::size_t>(lineEnd - line));
    while (!text.empty() && IsLineEnd(text.back())) text.remove_suffix(1);
    const bool rewrite = m_settings.match->FoundIn(text);
    [[maybe_unused]] const char* stop = Scan(line, lineEnd, final, rewrite, out);
    // A whole line decides every token in it.
    assert(stop == lineEnd);
}

char* Rewriter::Scan(char* begin, char* end, bool final, bool rewrite, Output& result) {
    // Tokens may start only before `safe`, where the lookahead they need is at hand.
    char* safe = end;
    if (!final) {
        safe = end - std::min<std::size_t>(static_cast<std::size_t>(end - begin), kLookahead);
        // Up to a line end, every token is decided: none looks past one.
        for (char* q = end; q > safe; --q) {
            if (q[-1] == '\n') {
                safe = q;
                break;
            }
        }
    }
    char* p = begin;
    // Lines passed in a comment end the changed line too.
    const auto passed = [this](char* from, const char* to) {
        if (m_lineChanged && std::memchr(from, '\n', static_cast<std::size_t>(to - from))) {
            m_lineChanged = false;
        }
    };
    while (p < end) {
        switch (m_state) {
            case State::kLongWord:
                while (p < end && IsWordByte(*p)) ++p;
                if (p < end) m_state = State::kCode;
                break;
            case State::kLineComment:
                p = LineEnd(p, end);
                if (p < end) m_state = State::kCode;
                break;
            case State::kBlockComment: {
                char* from = p;
                for (;;) {
                    auto* star =
                        static_cast<char*>(std::memchr(p, '*', static_cast<std::size_t>(end - p)));
                    if (star == nullptr) {
                        p = end;
                        break;
                    }
                    if (star + 1 == end) {
                        p = final ? end : star;
                        break;
                    }
                    p = star + 1;
                    if (*p == '/') {
                        ++p;
                        m_state = State::kCode;
                        break;
                    }
                }
                passed(from, p);
                if (m_state == State::kBlockComment && p < end) goto stop;  // a "*" at the end
                break;
            }
            case State::kString:
                while (p < end) {
                    const char c = *p;
                    if (c == '"') {
                        ++p;
                        m_state = State::kCode;
                        break;
                    }
                    // A string ends with its line, whatever the line's last byte.
                    if (IsLineEnd(c)) {
                        m_state = State::kCode;
                        break;
                    }
                    if (c == '\\') {
                        if (p + 1 == end) {
                            if (!final) goto stop;
                            ++p;
                            break;
                        }
                        if (!IsLineEnd(p[1])) ++p;
                    }
                    ++p;
                }
                break;
            case State::kCode:
                if (!m_settings.dec && !m_settings.match) {
                    p = Code(p, begin, end, safe, final, rewrite, result);
                    if (m_state == State::kCode && p < end) goto stop;
                    break;
                }
                // With --dec, the braces and the last byte before a number tell an item of
                // an initialiser list, so every token of code is followed here. With
                // --match, each line is scanned on its own, too short for windows to pay.
                while (p < end && m_state == State::kCode) {
                    if (p >= safe) goto stop;
                    char c = *p;
                    Class k = ClassOf(c);
                    // Blanks and line ends, between nearly every two tokens, are passed here by
                    // plain tests: through the switch below, each would cost a jump through its
                    // table, which the processor mispredicts often.
                    while (k == kBlank || k == kLineEnd) {
                        if (c == '\n') m_lineChanged = false;
                        if (++p >= safe) goto stop;
                        c = *p;
                        k = ClassOf(c);
                    }
                    switch (k) {
                        case kBlank:
                            ++p;
                            break;
                        case kLineEnd:
                            if (c == '\n') m_lineChanged = false;
                            ++p;
                            break;
                        case kWordByte: {
                            // A byte order mark starts the input, not its first word.
                            if (m_atStart && p == begin && end - p >= 3 &&
                                std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
                                p += 3;
                                break;
                            }
                            char* w = SkipAll(p + 1, end, kWord);
                            const char before = p > begin ? p[-1] : m_prev;
                            // Most words are mnemonics, labels and names: only a digit, an
                            // Arduino "B", a "$" or "%" before, or a letter and a quote can start
                            // a literal, so the rest skip the call.
                            if (w < end && !IsDigit(c) && c != 'B' && before != '$' &&
                                before != '%' && !(w == p + 1 && *w == '\'')) {
                                p = w;
                                m_significant = p[-1];
                                break;
                            }
                            if (w == end && !final) {
                                // Past `safe` already, so far longer than a literal.
                                m_state = State::kLongWord;
                                m_significant = end[-1];
                                p = end;
                                break;
                            }
                            p = Word(p, w, end, before, rewrite, result);
                            m_significant = p[-1];
                            break;
                        }
                        case kSlash:
                            if (p + 1 < end && (p[1] == '/' || p[1] == '*')) {
                                m_state = p[1] == '/' ? State::kLineComment : State::kBlockComment;
                                p += 2;
                                break;
                            }
                            m_significant = c;
                            ++p;
                            break;
                        case kSemicolon:
                            m_significant = c;
                            // Skipped here, without a round through the states: an assembler
                            // table has one on nearly every line.
                            p = LineEnd(p + 1, end);
                            if (p == end) m_state = State::kLineComment;
                            break;
                        case kDoubleQuote:
                            m_significant = c;
                            m_state = State::kString;
                            ++p;
                            break;
                        case kQuote:
                            m_significant = c;
                            p = CharacterConstantEnd(p, end);
                            break;
                        case kOpenBrace:
                            ++m_depth;
                            m_significant = c;
                            ++p;
                            break;
                        case kCloseBrace:
                            if (m_depth > 0) --m_depth;
                            m_significant = c;
                            ++p;
                            break;
                        case kComma:
                        case kOther:
                            m_significant = c;
                            ++p;
                            break;
                    }
                }
                break;
        }
    }
stop:
    if (p > begin) {
        m_prev = p[-1];
        m_atStart = false;
    }
    return p;
}

char* Rewriter::Code(char* p, char* begin, char* end, char* safe, bool final, bool rewrite,
                     Output& out) {
    if (p >= safe) return p;
    char before = p > begin ? p[-1] : m_prev;
    if (m_atStart && p == begin && end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
        // A byte order mark starts the input, not its first word. It is passed only with
        // what follows it at hand, so that no scan stops right after it, where its last byte
        // would seem to be part of that word.
        if (p + 3 >= safe && !final) return p;
        p += 3;
        before = '\n';
    }
    char* const origin = p;
    const bool bytes = m_settings.map.width == 8;
    // Windows follow each other from `origin`, each one looked at once.
    Cursor at(p, end, before, m_lineChanged);
    for (;;) {
        if (p >= safe) break;
        const auto offset = static_cast<unsigned>(p - at.base);
        const std::uint64_t ahead = at.window.events >> offset << offset;
        if (ahead == 0) {
            char* const windowEnd = at.base + std::min<std::ptrdiff_t>(kWindow, end - at.base);
            // Nothing between here and `safe` needs a decision: the scan stops there.
            if (windowEnd >= safe) {
                p = safe;
                break;
            }
            at.MoveTo(windowEnd);
            p = windowEnd;
            continue;
        }
        p = at.base + std::countr_zero(ahead);
        if (p >= safe) {
            p = safe;
            break;
        }
        const char c = *p;
        if (c == ';' || (c == '/' && p + 1 < end && p[1] == '/')) {
            // To the line end, found among the line ends of this window or a later one.
            const auto after = static_cast<unsigned>(p - at.base) + 1;
            std::uint64_t ends = after < kWindow ? at.window.lineEnds >> after << after : 0;
            while (ends == 0 && end - at.base > static_cast<std::ptrdiff_t>(kWindow)) {
                at.MoveTo(at.base + kWindow);
                ends = at.window.lineEnds;
            }
            if (ends == 0) {
                m_state = State::kLineComment;
                p = end;
                break;
            }
            p = at.base + std::countr_zero(ends);
            continue;
        }
        if (IsWordByte(c)) {
            if (IsWordByte(p > origin ? p[-1] : before)) {
                // The rest of a name such as PORTB or seg7.
                p = SkipAll(p + 1, end, kWord);
                if (p == end && !final) {
                    m_state = State::kLongWord;
                    break;
                }
            } else if (std::uint64_t digits;
                       bytes && end - p > 10 && p[1] == '\'' && (c | 0x20) == 'b' &&
                       p[10] == '\'' && (std::memcpy(&digits, p + 2, 8), IsEightBits(digits))) {
                // The common b'01011011', told and rewritten here, as Word and Binary would.
                if (rewrite) {
                    const unsigned value = BinaryValue(p + 2);
                    const unsigned mapped = m_settings.map.table[value];
                    if (mapped != value && out.inPlace) {
                        std::memcpy(p + 2, m_digits[mapped].data(), 8);
                        ++m_counts.literals;
                        m_counts.lines += at.FedBefore(p);
                        at.ChangedAt(p);
                    } else if (mapped != value) {
                        m_lineChanged = !at.FedBefore(p);
                        Binary(p + 2, out);
                        at.ChangedAt(p);
                    }
                }
                p += 11;
            } else {
                char* w = SkipAll(p + 1, end, kWord);
                const char wordBefore = p > begin ? p[-1] : m_prev;
                if (w == end && !final) {
                    // Past `safe` already, so far longer than a literal.
                    m_state = State::kLongWord;
                    p = end;
                    break;
                }
                const std::uint64_t literals = m_counts.literals;
                m_lineChanged = !at.FedBefore(p);
                char* const token = p;
                p = Word(p, w, end, wordBefore, rewrite, out);
                if (m_counts.literals != literals) at.ChangedAt(token);
            }
        } else if (c == '/') {
            if (p + 1 < end && p[1] == '*') {
                char* const close = BlockCommentEnd(p + 2, end);
                if (close == nullptr) {
                    m_state = State::kBlockComment;
                    p += 2;
                    break;
                }
                // The line feeds in the comment count; those past this window are in no
                // window's marks.
                const auto length = close - at.base;
                if (length > static_cast<std::ptrdiff_t>(kWindow) &&
                    std::memchr(at.base + kWindow, '\n',
                                static_cast<std::size_t>(length) - kWindow) != nullptr) {
                    at.fed = true;
                }
                p = close;
            } else {
                ++p;
            }
        } else if (c == '"') {
            m_state = State::kString;
            ++p;
            break;
        } else if (c == '\'') {
            p = CharacterConstantEnd(p, end);
        } else {
            // The word after "$" or "%" may be a literal: the next byte is an event too (the
            // next window marks it when it is that window's first).
            if ((c == '$' || c == '%') && p + 1 - at.base < static_cast<std::ptrdiff_t>(kWindow)) {
                at.window.events |= std::uint64_t{1} << (p + 1 - at.base);
            }
            ++p;  // another sign, or no word before a quote or after a sign
        }
        if (p - at.base >= static_cast<std::ptrdiff_t>(kWindow)) {
            // Past the window within a token.
            char* next = at.base;
            while (p - next >= static_cast<std::ptrdiff_t>(kWindow)) next += kWindow;
            at.MoveTo(next);
        }
    }
    m_lineChanged = !at.FedBefore(p);
    return p;
}

char* Rewriter::Word(char* word, char* wordEnd, char* limit, char before, bool rewrite,
                     Output& out) {
    const std::size_t size = static_cast<std::size_t>(wordEnd - word);
    const std::size_t width = m_settings.map.width;
    const char first = word[0];
    const char last = wordEnd[-1];

    // MPASM's quoted forms b'..', H'..', D'..', O'..', A'..', and C's L'x': one letter and a
    // quote. The whole of it is one token, so its digits never count as a bare number.
    if (size == 1 && wordEnd < limit && *wordEnd == '\'' && Lower(first) >= 'a' &&
        Lower(first) <= 'z') {
        // Only a word between the quotes, so that no literal inside can change how far the
        // closing quote is.
        char* digits = wordEnd + 1;
        if (width == 8 && Lower(first) == 'b' && limit - digits > 8 && digits[8] == '\'') {
            // The common b'01011011', told by one test of all eight bytes.
            std::uint64_t bytes;
            std::memcpy(&bytes, digits, 8);
            if (IsEightBits(bytes)) {
                if (rewrite) Binary(digits, out);
                return digits + 9;
            }
        }
        char* close = digits;
        while (close < limit && close - digits <= static_cast<std::ptrdiff_t>(kMaxQuoted) &&
               IsWordByte(*close)) {
            ++close;
        }
        if (close == digits || close == limit || *close != '\'' ||
            close - digits > static_cast<std::ptrdiff_t>(kMaxQuoted)) {
            return wordEnd;
        }
        const auto count = static_cast<std::size_t>(close - digits);
        if (rewrite && Lower(first) == 'b' && count == width && All(digits, close, kBit)) {
            Binary(digits, out);
        } else if (rewrite && m_settings.hex && Lower(first) == 'h' && count == 2 &&
                   All(digits, close, kHexDigit)) {
            Hex(digits, digits, close, false, out);
        }
        return close + 1;
    }
    if (size > kMaxLiteralWord) return wordEnd;
    // MPASM's decimal .10, the fraction of 1.01, a member: none of them a literal.
    if (before == '.') return wordEnd;
    if (before == '$') {
        if (rewrite && m_settings.hex && size == 2 && All(word, wordEnd, kHexDigit)) {
            Hex(word, word, wordEnd, false, out);
        }
        return wordEnd;
    }
    if (before == '%') {
        if (rewrite && size == width && All(word, wordEnd, kBit)) Binary(word, out);
        return wordEnd;
    }
    if (first == 'B') {
        // Arduino's B00111111.
        if (rewrite && size == width + 1 && All(word + 1, wordEnd, kBit)) {
            Binary(word + 1, out);
        }
        return wordEnd;
    }
    if (!IsDigit(first) || !rewrite) return wordEnd;

    if (first == '0' && size > 2 && (word[1] == 'x' || word[1] == 'X')) {
        char* digits = word + 2;
        char* digitsEnd = SkipAll(digits, wordEnd, kHexDigit);
        if (m_settings.hex && digitsEnd - digits == 2 && IsIntegerSuffix(digitsEnd, wordEnd)) {
            Hex(digits, digits, digitsEnd, false, out);
        }
        return wordEnd;
    }
    if (first == '0' && size > 2 && (word[1] == 'b' || word[1] == 'B')) {
        char* digits = word + 2;
        char* digitsEnd = SkipAll(digits, wordEnd, kBit);
        if (static_cast<std::size_t>(digitsEnd - digits) == width &&
            IsIntegerSuffix(digitsEnd, wordEnd)) {
            Binary(digits, out);
            return wordEnd;
        }
        // Not binary, but maybe 0B1h.
    }
    if (last == 'h' || last == 'H') {
        // 3Fh, or 0E0h with the 0 that an assembler needs before a letter.
        char* body = word;
        char* bodyEnd = wordEnd - 1;
        if (!m_settings.hex || !All(body, bodyEnd, kHexDigit)) return wordEnd;
        if (bodyEnd - body == 2) {
            Hex(body, body, bodyEnd, true, out);
        } else if (bodyEnd - body == 3 && body[0] == '0' && IsHexLetter(body[1])) {
            Hex(body, body + 1, bodyEnd, true, out);
        }
        return wordEnd;
    }
    if (last == 'b' || last == 'B') {
        if (size == width + 1 && All(word, wordEnd - 1, kBit)) Binary(word, out);
        return wordEnd;
    }
    if (!All(word, wordEnd, kDigit)) return wordEnd;

    // C has no bare binary number, so inside an initialiser list --dec reads every item as
    // decimal.
    const bool item =
        m_settings.dec && m_depth > 0 && (m_significant == '{' || m_significant == ',');
    if (!item) {
        if (size == width && All(word, wordEnd, kBit)) Binary(word, out);
        return wordEnd;
    }
    if (size > 3 || (size > 1 && first == '0')) return wordEnd;  // 010 is octal in C
    unsigned value = 0;
    for (const char* d = word; d < wordEnd; ++d)
        value = value * 10 + static_cast<unsigned>(*d - '0');
    if (value > 255) return wordEnd;
    char* after = wordEnd;
    while (after < limit && after - wordEnd <= static_cast<std::ptrdiff_t>(kMaxBlanksAfterItem) &&
           ClassOf(*after) == kBlank) {
        ++after;
    }
    if (after - wordEnd > static_cast<std::ptrdiff_t>(kMaxBlanksAfterItem)) return wordEnd;
    if (after < limit && *after != ',' && *after != '}' && *after != '/' && !IsLineEnd(*after)) {
        return wordEnd;
    }
    const unsigned mapped = m_settings.map.table[value];
    char text[4];
    std::size_t length = 0;
    if (mapped >= 100) text[length++] = static_cast<char>('0' + mapped / 100);
    if (mapped >= 10) text[length++] = static_cast<char>('0' + mapped / 10 % 10);
    text[length++] = static_cast<char>('0' + mapped % 10);
    Replace(word, wordEnd, std::string_view(text, length), out);
    return wordEnd;
}

void Rewriter::Replace(char* begin, char* end, std::string_view text, Output& out) {
    const auto size = static_cast<std::size_t>(end - begin);
    if (size == text.size()) {
        std::size_t k = 0;
        while (k < size && begin[k] == text[k]) ++k;
        if (k == size) return;
    }
    if (out.inPlace && size == text.size()) {
        std::memcpy(begin, text.data(), size);
        Count();
        return;
    }
    // From here on, this call's result is built in m_spill: the bytes before, which may have
    // digits written over in place, and then span by span.
    out.inPlace = false;
    m_spill.append(out.copied, static_cast<std::size_t>(begin - out.copied));
    m_spill.append(text.data(), text.size());
    out.copied = end;
    Count();
}

void Rewriter::Count() {
    ++m_counts.literals;
    if (!m_lineChanged) {
        ++m_counts.lines;
        m_lineChanged = true;
    }
}

void Rewriter::Binary(char* digits, Output& out) {
    const std::size_t width = m_settings.map.width;
    unsigned value = 0;
    if (width == 8) {
        value = BinaryValue(digits);
    } else {
        for (std::size_t k = 0; k < width; ++k) {
            value = value << 1 | static_cast<unsigned>(digits[k] - '0');
        }
    }
    const unsigned mapped = m_settings.map.table[value];
    if (mapped == value) return;
    if (out.inPlace) {
        // The digits differ and keep their count: written over in place, eight at once for a
        // full byte rather than through memcpy's general path.
        if (width == 8) {
            std::memcpy(digits, m_digits[mapped].data(), 8);
        } else {
            std::memcpy(digits, m_digits[mapped].data(), width);
        }
        Count();
        return;
    }
    Replace(digits, digits + width, std::string_view(m_digits[mapped].data(), width), out);
}

void Rewriter::Hex(char* begin, char* digits, char* end, bool suffix, Output& out) {
    const unsigned value =
        static_cast<unsigned>(cli::HexDigitValue(digits[0]) * 16 + cli::HexDigitValue(digits[1]));
    const unsigned mapped = m_settings.map.table[value];
    // The letters keep the case the literal wrote its own in; upper case when it had none.
    const char* letter = std::find_if(begin, end, IsHexLetter);
    const char* alphabet =
        letter != end && *letter >= 'a' ? "0123456789abcdef" : "0123456789ABCDEF";
    char text[3];
    std::size_t length = 0;
    // A suffix form needs a leading 0 before a letter, and has none before a digit.
    if (suffix && mapped >= 0xA0) text[length++] = '0';
    text[length++] = alphabet[mapped >> 4];
    text[length++] = alphabet[mapped & 0xF];
    Replace(begin, end, std::string_view(text, length), out);
}

}  // namespace remap
