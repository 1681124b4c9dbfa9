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
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

    // Where the next bytes of the input go: room for at least one read, after the bytes held
    // back from the last call. The rewriting then happens in this buffer, in place, so that a
    // piece that only has digits changed is written out without being copied.
    std::span<char> Space();
    // Rewrites the first `size` bytes of the last Space(), with what was held back before
    // them, and returns the result up to a short tail that may belong to a literal the next
    // bytes complete (with --match, up to the last line end). The result stays valid until the
    // next call.
    std::string_view Rewrite(std::size_t size);
    // The end of the input: returns the rewritten form of whatever was held back.
    std::string_view Finish();

    // The same for bytes that lie elsewhere: the result is appended to `out`.
    void Feed(std::string_view data, std::string& out);
    void Finish(std::string& out);

    const Counts& counts() const { return m_counts; }

private:
    enum class State : std::uint8_t { kCode, kLongWord, kLineComment, kBlockComment, kString };

    // Where a call's result goes. While no literal has changed its length, the digits are
    // written over in the buffer itself; after that, the result is built in m_spill.
    struct Output {
        const char* copied = nullptr;  // once spilled: the bytes before it are in m_spill
        bool inPlace = true;
    };

    std::string_view Run(bool final);
    void FeedLine(char* line, char* lineEnd, bool final, Output& out);
    // Rewrites from `begin` as far as it can decide and returns where it stopped: at `end`,
    // or where a token may need bytes beyond `end` unless `final`.
    char* Scan(char* begin, char* end, bool final, bool rewrite, Output& out);
    // Code outside --dec and --match: only the bytes where a literal, a comment, a string or a
    // character constant may start are looked at, found 64 bytes at a time. Returns where it
    // stopped: at the start of another state, or at `safe` or `end`.
    char* Code(char* p, char* begin, char* end, char* safe, bool final, bool rewrite, Output& out);
    // A word of code at [word, wordEnd), with `limit` the end of the bytes at hand; returns
    // where the token ends (past the word for a quoted form such as b'..').
    char* Word(char* word, char* wordEnd, char* limit, char before, bool rewrite, Output& out);
    void Replace(char* begin, char* end, std::string_view text, Output& out);
    void Count();
    void Binary(char* digits, Output& out);
    void Hex(char* begin, char* digits, char* end, bool suffix, Output& out);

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
    // The input at hand, up to m_end: what the last call held back, then the new bytes. With
    // --match it holds the line so far, however long.
    std::vector<char> m_buffer;
    std::size_t m_end = 0;
    std::size_t m_done = 0;      // the bytes of the buffer that the last call returned
    std::size_t m_searched = 0;  // with --match: no line end before it is left unread
    std::string m_spill;
};

}  // namespace remap
