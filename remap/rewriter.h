#pragma once

// Rewrites the segment literals of a firmware source for a display wired in another order and
// passes every other byte through as it is. The source is read as C or as PIC assembler (the
// lexers in c_lexer.h and asm_lexer.h); by default only the data tables change: the items of
// C initialiser lists, and the operands of retlw, dt, db, data and de. A literal is rewritten
// by its value, in its own form, and a table literal that is left as it is can be reported
// with the reason, so that no table comes out half converted unnoticed.
//
// The input comes in pieces of any size, and the output does not depend on where the pieces
// are cut. Memory stays bounded: what waits for a decision (the end of an item, the letter case
// of a table, a line for the line filter) is given up past kMaxHeld bytes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "remap/order.h"

namespace remap {

enum class Language : std::uint8_t { kC, kAsm };

// By the file name's extension, in either case: .c .h .cpp .ino ... for C, .asm .inc for
// assembler; nothing for any other.
std::optional<Language> LanguageOfPath(std::string_view path);

// The longest span held back waiting for a decision, and the longest line that a line filter
// is asked about.
constexpr std::size_t kMaxHeld = 1 << 20;

struct Settings {
    BitMap map;
    Language language = Language::kC;
    bool hex = false;         // also hexadecimal literals
    bool dec = false;         // also decimal ones
    bool everywhere = false;  // wherever they stand in code, not only in the tables
    // When set, only lines for which it returns true are rewritten; it sees a line without its
    // line end.
    std::function<bool(std::string_view)> match;
};

// Why a number of a table was left as it is.
enum class Reason : std::uint8_t {
    kWide,
    kSeparator,
    kHexNotChosen,
    kDecimalNotChosen,
    kOctal,
    kExpression,
    kTooFar,
};

std::string_view ReasonText(Reason reason);

struct Note {
    enum class Kind : std::uint8_t {
        kLeft,             // `literal` left as it is, for `reason`
        kPartlyConverted,  // a table, at its first byte, of which `rewritten` literals changed
                           // and `left` were left
        kLineTooLong,      // a line that the line filter was not asked about
    };
    Kind kind = Kind::kLeft;
    std::uint64_t line = 0;    // from 1
    std::uint64_t column = 0;  // from 1, in bytes; a byte order mark is not counted
    std::string_view literal;
    Reason reason = Reason::kWide;
    std::uint64_t rewritten = 0;
    std::uint64_t left = 0;
};

struct Counts {
    std::uint64_t literals = 0;  // literals whose text changed
    std::uint64_t lines = 0;     // lines holding at least one of them
    // Literals written with another digit count than they had: 0x6 as 0x60 when its value
    // needs two digits, and, in assembler, 07 as 0B, whose 0 only makes a number of it. The
    // way back then gives the new count.
    std::uint64_t resized = 0;
};

class Rewriter {
public:
    // `notes`, when given, hears of every table literal left as it is and of every table
    // partly converted, in the order of the input.
    explicit Rewriter(const Settings& settings, std::function<void(const Note&)> notes = {});
    ~Rewriter();
    Rewriter(const Rewriter&) = delete;
    Rewriter& operator=(const Rewriter&) = delete;

    // Appends to `out` the rewritten form of as much of the input so far as can be decided.
    void Feed(std::string_view data, std::string& out);
    // The end of the input: appends the rest.
    void Finish(std::string& out);

    const Counts& counts() const;

    class Engine;

private:
    std::unique_ptr<Engine> m_engine;
};

}  // namespace remap
