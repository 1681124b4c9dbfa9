#include "font/glyphs.h"

#include <array>

namespace font {

namespace {

constexpr Segments kA = 1 << 0;
constexpr Segments kB = 1 << 1;
constexpr Segments kC = 1 << 2;
constexpr Segments kD = 1 << 3;
constexpr Segments kE = 1 << 4;
constexpr Segments kF = 1 << 5;
constexpr Segments kG = 1 << 6;

struct Glyph {
    unsigned char c;
    Segments segments;
};

// Drawn for this tool in the shapes that calculators and meters use. A letter is here in the
// case that seven segments draw without mistaking it for a digit: b and d (B and D would be 8
// and 0), n, o, t and y; C c, H h and U u differ from each other, so both cases are. S is the 5,
// which a word still reads as S, whereas O, as 0, would only mislead. 6 and 9 have their tails,
// so that neither reads as b or q. 0xB0 is the degree sign in Windows-1251.
constexpr std::array kGlyphs = {
    Glyph{'0', kA | kB | kC | kD | kE | kF},
    Glyph{'1', kB | kC},
    Glyph{'2', kA | kB | kD | kE | kG},
    Glyph{'3', kA | kB | kC | kD | kG},
    Glyph{'4', kB | kC | kF | kG},
    Glyph{'5', kA | kC | kD | kF | kG},
    Glyph{'6', kA | kC | kD | kE | kF | kG},
    Glyph{'7', kA | kB | kC},
    Glyph{'8', kA | kB | kC | kD | kE | kF | kG},
    Glyph{'9', kA | kB | kC | kD | kF | kG},
    Glyph{'A', kA | kB | kC | kE | kF | kG},
    Glyph{'b', kC | kD | kE | kF | kG},
    Glyph{'C', kA | kD | kE | kF},
    Glyph{'c', kD | kE | kG},
    Glyph{'d', kB | kC | kD | kE | kG},
    Glyph{'E', kA | kD | kE | kF | kG},
    Glyph{'F', kA | kE | kF | kG},
    Glyph{'G', kA | kC | kD | kE | kF},
    Glyph{'H', kB | kC | kE | kF | kG},
    Glyph{'h', kC | kE | kF | kG},
    Glyph{'I', kE | kF},
    Glyph{'J', kB | kC | kD | kE},
    Glyph{'L', kD | kE | kF},
    Glyph{'n', kC | kE | kG},
    Glyph{'o', kC | kD | kE | kG},
    Glyph{'P', kA | kB | kE | kF | kG},
    Glyph{'q', kA | kB | kC | kF | kG},
    Glyph{'r', kE | kG},
    Glyph{'S', kA | kC | kD | kF | kG},
    Glyph{'t', kD | kE | kF | kG},
    Glyph{'U', kB | kC | kD | kE | kF},
    Glyph{'u', kC | kD | kE},
    Glyph{'y', kB | kC | kD | kF | kG},
    Glyph{'-', kG},
    Glyph{'_', kD},
    Glyph{'=', kD | kG},
    Glyph{0xB0, kA | kB | kF | kG},
    // Without the point that other fonts add below it: the point belongs to the digit on its
    // left, and a 7-segment order has none.
    Glyph{'?', kA | kB | kE | kG},
    Glyph{' ', 0},
};

constexpr std::array<char, kGlyphs.size()> kCharacters = [] {
    std::array<char, kGlyphs.size()> out{};
    for (std::size_t k = 0; k < kGlyphs.size(); ++k) out[k] = static_cast<char>(kGlyphs[k].c);
    return out;
}();

constexpr std::array<std::int16_t, 256> kIndex = [] {
    std::array<std::int16_t, 256> index{};
    index.fill(-1);
    for (std::size_t k = 0; k < kGlyphs.size(); ++k) {
        index[kGlyphs[k].c] = static_cast<std::int16_t>(k);
    }
    return index;
}();

}  // namespace

std::optional<Segments> GlyphOf(unsigned char c) {
    if (kIndex[c] < 0) return std::nullopt;
    return kGlyphs[static_cast<std::size_t>(kIndex[c])].segments;
}

std::string_view GlyphCharacters() {
    return std::string_view(kCharacters.data(), kCharacters.size());
}

}  // namespace font
