#pragma once

// The character generators that HD44780-type modules are sold with, as code tables for
// Windows-1251 text. Each table gives, for every character, the code under which that ROM
// shows it, or kNoCode where the ROM has nothing that reads as the character: such a
// character needs a glyph of its own in CGRAM, or shows as a blank.
//
// - kCyrillic: the Cyrillic ROM (Winstar, MELT and the like), the window's LcdCharTable.
// - kA00: Hitachi's standard ROM, ASCII with the yen sign at 0x5C and the arrows at
//   0x7E/0x7F, katakana above 0xA0; the ROM of most 1602 and 2004 modules.
// - kA02: Hitachi's European ROM, ASCII complete, ISO 8859-1 letters from 0xC0, and a row
//   of Cyrillic capitals (those without a Latin look-alike) in 0x80..0x8F and 0xAC..0xAD.
//
// Both Hitachi tables come from the HD44780U datasheet's character code tables. Russian
// letters that look exactly like a Latin or Greek letter of the ROM take that letter's code
// on every ROM (А is "A", Г on A02 is the gamma), as the Cyrillic ROM itself does.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lcd {

enum class Rom { kCyrillic, kA00, kA02 };

inline constexpr std::int16_t kNoCode = -1;

using RomTable = std::array<std::int16_t, 256>;

// Indexed by a Windows-1251 byte. Codes 0x00..0x0F pass through on every ROM: they name the
// eight CGRAM characters (twice), which firmware may write on purpose.
const RomTable& RomCodes(Rom rom);

// The ROM that `name` ("cyrillic", "a00", "a02") names.
std::optional<Rom> RomNamed(std::string_view name);
std::string_view RomName(Rom rom);

// One of the 66 letters of the Russian alphabet (А..я, Ё, ё) in Windows-1251.
constexpr bool IsRussianLetter(unsigned char b) {
    return b >= 0xC0 || b == 0xA8 || b == 0xB8;
}

}  // namespace lcd
