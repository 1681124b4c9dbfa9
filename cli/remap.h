#pragma once

// Rewrites the segment literals of a firmware source for a display wired in another order, and
// passes every other byte through as it is. The text is never decoded: only the digits (and the
// hexadecimal letters) of a literal are read and written, so any ASCII-compatible code page goes
// through untouched.
//
// What counts as a literal, with a width of n segments:
//   binary, n digits     0b00111111  b'00111111'  B00111111  %00111111  00111111b  00111111
//   hexadecimal (--hex)  0x3F  3Fh  0E0h  H'3F'  $3F
//   decimal (--dec)      63 as an item of a C initialiser list ("{" or "," before it, and ",",
//                        "}", a comment or the line end after it)
// A literal is a whole word: "x00111111" and "00111111_2" are none. Comments (";" and "//" to
// the end of the line, "/* */"), text in double quotes and character constants such as 'a' are
// left alone, and so are the other numbers of a source (D'10', .10, 0x100, 1.01).
//
// The input is fed in pieces of any size, and the output does not depend on where the pieces
// are cut: a piece's last few bytes are held back when they may start a literal that the next
// piece completes. Memory stays constant, except that --match needs one whole line at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace remap {

// Segments are numbered a = 0 .. g = 6, and 7 for the decimal point.
constexpr std::size_t kSegmentCount = 8;

// "a" .. "g", "p".
char SegmentName(std::uint8_t segment);

// A segment order as a literal is written, most significant bit first: "pgfedcba" puts the
// decimal point in bit 7 and segment a in bit 0.
struct Order {
    std::array<std::uint8_t, kSegmentCount> segments{};
    std::size_t size = 0;

    bool Has(std::uint8_t segment) const;
};

// Reads an order such as "pgfedcba", "ABCDEFGH" or "DP-G-F-E-D-C-B-A": letters a to g and p in
// either case, h for p, and "dp" for p where it stands alone between separators or where the
// order names d elsewhere too. "-", "_", ",", spaces and tabs between letters are ignored. On
// failure, returns what is wrong: a byte that is no segment, a segment named twice, no segment.
std::optional<std::string> ParseOrder(std::string_view text, Order& out);

// What the rewriting does to one value, as a table over every byte. Bits above the orders'
// width stay as they are.
struct BitMap {
    std::array<std::uint8_t, 256> table{};
    std::size_t width = 0;  // the number of segments: the digit count of a binary literal
};

// `from` and `to` must name the same segments. `invert` flips the segment bits of the result.
BitMap MakeBitMap(const Order& from, const Order& to, bool invert);

// A --match pattern: an ECMAScript regular expression, looked for anywhere in a line.
class LinePattern {
public:
    // Throws std::regex_error when `pattern` is no regular expression.
    explicit LinePattern(const std::string& pattern);

    bool FoundIn(std::string_view line) const;

private:
    std::regex m_regex;
    // The pattern itself when no character in it means anything special to a regular
    // expression, as with "retlw": a plain search finds it many times faster.
    std::optional<std::string> m_text;
};

struct Settings {
    BitMap map;
    bool hex = false;
    bool dec = false;
    // When set, only lines in which it finds a match are rewritten (the line without its line
    // end). The other lines are still read, for the comments and braces that they open.
    std::optional<LinePattern> match;
};

struct Counts {
    std::uint64_t literals = 0;  // literals whose text changed
    std::uint64_t lines = 0;     // lines holding at least one of them
};

class Rewriter {
public:
    explicit Rewriter(const Settings& settings);

    // Appends the rewritten form of `data` to `out`, except for a short tail that may belong to
    // a literal the next piece completes.
    void Feed(std::string_view data, std::string& out);
    // The end of the input: appends whatever was held back.
    void Finish(std::string& out);

    const Counts& counts() const { return m_counts; }

private:
    enum class State : std::uint8_t { kCode, kLongWord, kLineComment, kBlockComment, kString };

    // Where a scan's result goes. While no literal has changed its length, the scanned bytes
    // are copied in one piece and literals are patched in place; after that, the bytes are
    // appended span by span.
    struct Output {
        std::string& text;
        std::size_t base;    // where the scanned bytes start in `text`
        const char* origin;  // the first scanned byte
        const char* copied;  // when appending: the bytes before it are in `text`
        bool patching;
    };

    void FeedLine(std::string_view line, bool final, std::string& out);
    // Rewrites from `begin` as far as it can decide, appends the result and returns where it
    // stopped: at `end`, or where a token may need bytes beyond `end` unless `final`.
    const char* Scan(const char* begin, const char* end, bool final, bool rewrite,
                     std::string& out);
    // A word of code at [word, wordEnd), with `limit` the end of the bytes at hand; returns
    // where the token ends (past the word for a quoted form such as b'..').
    const char* Word(const char* word, const char* wordEnd, const char* limit, char before,
                     bool rewrite, Output& out);
    void Replace(const char* begin, const char* end, std::string_view text, Output& out);
    void Count();
    void Binary(const char* digits, Output& out);
    void Hex(const char* begin, const char* digits, const char* end, bool suffix, Output& out);

    const Settings& m_settings;
    Counts m_counts;
    State m_state = State::kCode;
    char m_prev = '\n';         // the byte before the next one to scan
    char m_significant = '\n';  // the last byte of code that is not blank
    std::uint32_t m_depth = 0;  // of braces in code, for initialiser lists
    bool m_lineChanged = false;
    bool m_atStart = true;  // nothing scanned yet
    // The binary digits of every value at the orders' width.
    std::array<std::array<char, kSegmentCount>, 256> m_digits{};
    std::string m_pending;  // held back from the previous piece
    std::string m_line;     // with a match pattern: the line so far
};

}  // namespace remap
