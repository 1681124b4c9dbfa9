#pragma once

// A font as firmware holds it: one entry a character, its pattern in the display's order and
// polarity, in the syntax of the source it goes into, with a comment naming the character.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "font/glyphs.h"
#include "remap/order.h"

namespace font {

enum class Format {
    kC,        // const unsigned char font[] = { 0b00111111, /* '0' */ ... };
    kArduino,  // const byte font[] = { B00111111, // '0' ... };
    kRetlw,    // retlw b'00111111' ; '0', a computed-goto table
    kDt,       // dt b'00111111' ; '0'
    kDb,       // db b'00111111' ; '0'
    kLines,    // the order line, then '0'    00111111, as the window reads them
};

enum class Radix { kBinary, kHex };

struct Entry {
    Segments segments = 0;
    std::string name;  // Windows-1251, as CharacterName gives it
};

// What a table looks like apart from its entries.
struct Layout {
    Format format = Format::kC;
    Radix radix = Radix::kBinary;  // of the C and assembler formats
    std::string name = "font";     // of the C and Arduino arrays
    bool invert = false;           // common anode: a lit segment is a 0
};

// Reads an order as remap reads it, most significant bit first; a font's order must name the
// seven bars, and may name the point. Returns what is wrong, or nothing.
std::optional<std::string> ReadFontOrder(std::string_view text, remap::Order& out);

// Returns what is wrong with `name` as the name of a C array, or nothing.
std::optional<std::string> CheckArrayName(std::string_view name);

// The byte that lights `segments` on a display wired in `order`: the order's first segment is
// its most significant bit. Inverting flips the order's bits only, so a 7-segment order
// leaves bit 7 clear either way.
std::uint8_t Pattern(Segments segments, const remap::Order& order, bool invert);

// How an entry's comment names a Windows-1251 character, in C's notation for a character
// constant: '0', '\'', '\\', and '\x1F' for a control character or one that would not show.
std::string CharacterName(unsigned char c);

// The entry of a Windows-1251 character: its glyph, or every segment off where it has none.
Entry EntryOf(unsigned char c);

// The 128 entries of a table indexed by character code, every segment off where a character
// has no glyph.
std::vector<Entry> AsciiEntries();

// The lines of the table, Windows-1251, without line ends.
std::vector<std::string> TableLines(const std::vector<Entry>& entries, const remap::Order& order,
                                    const Layout& layout);

}  // namespace font
