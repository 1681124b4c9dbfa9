#include "lcd/glyphs.h"

namespace lcd {

namespace {

struct Drawing {
    unsigned char character;  // Windows-1251
    // The seven rows above the cursor row, from the top, separated by spaces.
    const char* rows;
};

// Capitals stand on the full seven rows, small letters on the lower five with room for the
// breve, the diaeresis and the ascender of б above; no letter reaches the cursor row.
constexpr Drawing kDrawings[] = {
    {0xC0, ".###. #...# #...# #...# ##### #...# #...#"},  // А
    {0xC1, "##### #.... #.... ####. #...# #...# ####."},  // Б
    {0xC2, "####. #...# #...# ####. #...# #...# ####."},  // В
    {0xC3, "##### #.... #.... #.... #.... #.... #...."},  // Г
    {0xC4, "..##. .#.#. .#.#. .#.#. #..#. ##### #...#"},  // Д
    {0xC5, "##### #.... #.... ####. #.... #.... #####"},  // Е
    {0xC6, "#.#.# #.#.# #.#.# .###. #.#.# #.#.# #.#.#"},  // Ж
    {0xC7, ".###. #...# ....# ..##. ....# #...# .###."},  // З
    {0xC8, "#...# #...# #..## #.#.# ##..# #...# #...#"},  // И
    {0xC9, ".#.#. ..#.. #...# #..## #.#.# ##..# #...#"},  // Й
    {0xCA, "#...# #..#. #.#.. ##... #.#.. #..#. #...#"},  // К
    {0xCB, "..### .#..# .#..# .#..# .#..# .#..# #...#"},  // Л
    {0xCC, "#...# ##.## #.#.# #.#.# #...# #...# #...#"},  // М
    {0xCD, "#...# #...# #...# ##### #...# #...# #...#"},  // Н
    {0xCE, ".###. #...# #...# #...# #...# #...# .###."},  // О
    {0xCF, "##### #...# #...# #...# #...# #...# #...#"},  // П
    {0xD0, "####. #...# #...# ####. #.... #.... #...."},  // Р
    {0xD1, ".###. #...# #.... #.... #.... #...# .###."},  // С
    {0xD2, "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},  // Т
    {0xD3, "#...# #...# #...# .#### ....# #...# .###."},  // У
    {0xD4, "..#.. .###. #.#.# #.#.# #.#.# .###. ..#.."},  // Ф
    {0xD5, "#...# #...# .#.#. ..#.. .#.#. #...# #...#"},  // Х
    {0xD6, "#..#. #..#. #..#. #..#. #..#. ##### ....#"},  // Ц
    {0xD7, "#...# #...# #...# .#### ....# ....# ....#"},  // Ч
    {0xD8, "#.#.# #.#.# #.#.# #.#.# #.#.# #.#.# #####"},  // Ш
    {0xD9, "#.#.# #.#.# #.#.# #.#.# #.#.# ##### ....#"},  // Щ
    {0xDA, "##... .#... .#... .###. .#..# .#..# .###."},  // Ъ
    {0xDB, "#...# #...# #...# ##..# #.#.# #.#.# ##..#"},  // Ы
    {0xDC, "#.... #.... #.... ####. #...# #...# ####."},  // Ь
    {0xDD, ".###. #...# ....# ..### ....# #...# .###."},  // Э
    {0xDE, "#..#. #.#.# #.#.# ###.# #.#.# #.#.# #..#."},  // Ю
    {0xDF, ".#### #...# #...# .#### ..#.# .#..# #...#"},  // Я
    {0xA8, ".#.#. ..... ##### #.... ####. #.... #####"},  // Ё
    {0xE0, "..... ..... .###. ....# .#### #...# .####"},  // а
    {0xE1, "..### .#... #.... ####. #...# #...# .###."},  // б
    {0xE2, "..... ..... ####. #...# ####. #...# ####."},  // в
    {0xE3, "..... ..... ##### #.... #.... #.... #...."},  // г
    {0xE4, "..... ..... ..##. .#.#. .#.#. ##### #...#"},  // д
    {0xE5, "..... ..... .###. #...# ##### #.... .###."},  // е
    {0xE6, "..... ..... #.#.# #.#.# .###. #.#.# #.#.#"},  // ж
    {0xE7, "..... ..... .###. #...# ..##. #...# .###."},  // з
    {0xE8, "..... ..... #...# #..## #.#.# ##..# #...#"},  // и
    {0xE9, "..... .###. #...# #..## #.#.# ##..# #...#"},  // й
    {0xEA, "..... ..... #..#. #.#.. ##... #.#.. #..#."},  // к
    {0xEB, "..... ..... ..### .#..# .#..# .#..# #...#"},  // л
    {0xEC, "..... ..... #...# ##.## #.#.# #...# #...#"},  // м
    {0xED, "..... ..... #...# #...# ##### #...# #...#"},  // н
    {0xEE, "..... ..... .###. #...# #...# #...# .###."},  // о
    {0xEF, "..... ..... ##### #...# #...# #...# #...#"},  // п
    {0xF0, "..... ..... ####. #...# ####. #.... #...."},  // р
    {0xF1, "..... ..... .###. #.... #.... #...# .###."},  // с
    {0xF2, "..... ..... ##### ..#.. ..#.. ..#.. ..#.."},  // т
    {0xF3, "..... ..... #...# #...# .#### ....# .###."},  // у
    {0xF4, "..... ..#.. .###. #.#.# #.#.# .###. ..#.."},  // ф
    {0xF5, "..... ..... #...# .#.#. ..#.. .#.#. #...#"},  // х
    {0xF6, "..... ..... #..#. #..#. #..#. ##### ....#"},  // ц
    {0xF7, "..... ..... #...# #...# .#### ....# ....#"},  // ч
    {0xF8, "..... ..... #.#.# #.#.# #.#.# #.#.# #####"},  // ш
    {0xF9, "..... ..... #.#.# #.#.# #.#.# ##### ....#"},  // щ
    {0xFA, "..... ..... ##... .#... .###. .#..# .###."},  // ъ
    {0xFB, "..... ..... #...# #...# ##..# #.#.# ##..#"},  // ы
    {0xFC, "..... ..... #.... #.... ####. #...# ####."},  // ь
    {0xFD, "..... ..... .###. #...# ..### #...# .###."},  // э
    {0xFE, "..... ..... #..#. #.#.# ###.# #.#.# #..#."},  // ю
    {0xFF, "..... ..... .#### #...# .#### .#..# #...#"},  // я
    {0xB8, ".#.#. ..... .###. #...# ##### #.... .###."},  // ё
    {0xAA, ".###. #...# #.... ####. #.... #...# .###."},  // Є
    {0xBA, "..... ..... .###. #.... ###.. #.... .###."},  // є
    {0xAF, ".#.#. ..... .###. ..#.. ..#.. ..#.. .###."},  // Ї
    {0xBF, ".#.#. ..... .##.. ..#.. ..#.. ..#.. .###."},  // ї
    {0xA5, "....# ##### #.... #.... #.... #.... #...."},  // Ґ
    {0xB4, "..... ....# ##### #.... #.... #.... #...."},  // ґ
    {0x88, "..### .#... ####. .#... ####. .#... ..###"},  // €
};

// The dots of one drawn row, or nullopt when it is not five "#" and ".".
std::optional<unsigned char> RowBits(std::string_view row) {
    if (row.size() != kGlyphColumns) return std::nullopt;
    unsigned char bits = 0;
    for (const char c : row) {
        if (c != '#' && c != '.') return std::nullopt;
        bits = static_cast<unsigned char>(bits << 1 | (c == '#' ? 1 : 0));
    }
    return bits;
}

GlyphTable BuildBuiltIns() {
    GlyphTable table;
    for (const Drawing& d : kDrawings) {
        Glyph glyph{};
        std::string_view rows = d.rows;
        for (std::size_t r = 0; r + 1 < kGlyphRows; ++r) {
            glyph[r] = *RowBits(rows.substr(r * (kGlyphColumns + 1), kGlyphColumns));
        }
        table[d.character] = glyph;
    }
    return table;
}

}  // namespace

const GlyphTable& BuiltInGlyphs() {
    static const GlyphTable table = BuildBuiltIns();
    return table;
}

std::optional<GlyphFileError> ReadGlyphs(const std::vector<std::string>& lines, GlyphTable& table) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& head = lines[i];
        if (head.empty()) continue;
        if (head.size() != 1) {
            return GlyphFileError{i + 1, 2,
                                  "a glyph starts with a line holding its one character, then "
                                  "8 rows of 5 \"#\" or \".\""};
        }
        Glyph glyph{};
        for (std::size_t r = 0; r < kGlyphRows; ++r) {
            const std::size_t at = i + 1 + r;
            if (at == lines.size()) {
                return GlyphFileError{
                    at, lines[at - 1].size() + 1,
                    "the glyph ends after " + std::to_string(r) + " of its 8 rows"};
            }
            const std::string& row = lines[at];
            const auto bits = RowBits(row);
            if (!bits) {
                std::size_t column = row.find_first_not_of("#.");
                if (column == std::string::npos) column = row.size();
                return GlyphFileError{at + 1, std::min(column, kGlyphColumns) + 1,
                                      "row " + std::to_string(r + 1) +
                                          " of the glyph is not 5 \"#\" (dot) or \".\" (none)"};
            }
            glyph[r] = *bits;
        }
        table[static_cast<unsigned char>(head[0])] = glyph;
        i += kGlyphRows;
    }
    return std::nullopt;
}

std::string DrawRow(unsigned char row, std::string_view on, std::string_view off) {
    std::string out;
    for (std::size_t c = 0; c < kGlyphColumns; ++c) {
        out += (row >> (kGlyphColumns - 1 - c) & 1) != 0 ? on : off;
    }
    return out;
}

CharacterCodes::CharacterCodes(Rom rom, const GlyphTable* glyphs, unsigned char firstCode)
    : m_codes(RomCodes(rom)), m_glyphs(glyphs), m_firstCode(firstCode) {
    if (glyphs == nullptr) return;
    for (unsigned b = 0; b < 256; ++b) {
        if (m_codes[b] == kNoCode && (*glyphs)[b]) m_codes[b] = kNeedsGlyph;
    }
}

std::int16_t CharacterCodes::Allocate(unsigned char b) {
    const std::size_t slot = m_allocated.size();
    m_allocated.push_back(b);
    // Past the eighth the run fails as a whole; until then the character counts as a blank.
    m_codes[b] = slot < kCgramSize ? static_cast<std::int16_t>(m_firstCode + slot) : kNoCode;
    return m_codes[b];
}

}  // namespace lcd
