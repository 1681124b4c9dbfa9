#pragma once

// 5x8 glyphs for the character generator RAM (CGRAM): eight characters that firmware defines
// itself and shows under the codes 0x00..0x07 (and again under 0x08..0x0F). A glyph is loaded
// as eight bytes, the rows from the top, the leftmost dot in bit 4; the eighth row is where
// the cursor underline goes, so the drawings here leave it empty.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lcd/rom.h"

namespace lcd {

using Glyph = std::array<unsigned char, 8>;

inline constexpr std::size_t kGlyphRows = 8;
inline constexpr std::size_t kGlyphColumns = 5;
inline constexpr std::size_t kCgramSize = 8;

// Glyphs by Windows-1251 character.
using GlyphTable = std::array<std::optional<Glyph>, 256>;

// The drawings that come with the program: the 66 Russian letters, which the Hitachi ROMs
// lack in part, and the Ukrainian Є є Ї ї Ґ ґ and the euro sign, which no ROM here has.
const GlyphTable& BuiltInGlyphs();

struct GlyphFileError {
    std::size_t line;    // 1-based
    std::size_t column;  // 1-based
    std::string reason;
};

// Reads a glyph file, already in Windows-1251 and split into lines, into `table`, where a
// glyph of the file takes the place of one already there. A glyph is a line holding its one
// character, then eight lines of five "#" (dot on) or "." (off); empty lines stand between
// glyphs. On an error `table` holds the glyphs before it.
std::optional<GlyphFileError> ReadGlyphs(const std::vector<std::string>& lines, GlyphTable& table);

// One row as the file and the preview draw it: `on` for a dot, `off` for none.
std::string DrawRow(unsigned char row, std::string_view on, std::string_view off);

// Which character shows from which code in one run: the ROM's code where it has one; for a
// character it lacks, a CGRAM code when a glyph is given for it, else none. The CGRAM codes
// go to the characters in the order in which Code first meets them, across all the texts of
// the run, so that one firmware table shares one CGRAM.
class CharacterCodes {
public:
    // Without glyphs, nothing comes from CGRAM. `firstCode` is 0, or 8 where a text ends in
    // 0x00 and CGRAM 0 must be reached under its second code.
    CharacterCodes(Rom rom, const GlyphTable* glyphs, unsigned char firstCode = 0);

    // The code of character `b`, or kNoCode for one that shows as a blank. A character past
    // the eighth that needs a glyph gets kNoCode too, and is counted in Allocated.
    std::int16_t Code(unsigned char b) {
        const std::int16_t code = m_codes[b];
        return code == kNeedsGlyph ? Allocate(b) : code;
    }

    // The characters given CGRAM codes so far, in code order; more than kCgramSize means the
    // run does not fit.
    const std::vector<unsigned char>& Allocated() const { return m_allocated; }
    // Whether a glyph would show `b`, which the ROM lacks.
    bool HasGlyph(unsigned char b) const { return m_glyphs != nullptr && (*m_glyphs)[b]; }
    const Glyph& GlyphOf(unsigned char b) const { return *(*m_glyphs)[b]; }

private:
    static constexpr std::int16_t kNeedsGlyph = -2;

    std::int16_t Allocate(unsigned char b);

    RomTable m_codes;
    const GlyphTable* m_glyphs;
    unsigned char m_firstCode;
    std::vector<unsigned char> m_allocated;
};

}  // namespace lcd
