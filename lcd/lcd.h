#pragma once

// Text for a character LCD with an HD44780-type controller and the Cyrillic character
// generator: the Latin look-alikes of Russian letters use the ASCII codes, the rest sit in
// 0xA0..0xC7 and 0xE0..0xE6 of the controller's ROM.
//
// Windows-1251 bytes go first to the code page 866 character that stands for them (the
// character itself, or a look-alike where 866 lacks it), and a 256-byte table indexed by code
// page 866 turns that into the controller's code.

#include <array>
#include <string>
#include <string_view>

namespace lcd {

// What WinToDosCyrillic gives for a character that code page 866 lacks and that has no
// unmistakable look-alike there (the euro sign, the dagger, the Serbian letters, ...): ASCII's
// substitute character SUB, meant for a character that cannot be represented. As a control
// code from 0x10 up it indexes a blank in LcdCharTable, which is what the display shows for
// every character without a glyph; being no space, it keeps "no such character" apart from a
// real blank at this stage.
inline constexpr unsigned char kNoCp866Char = 0x1A;

namespace detail {

// Windows-1251 0x80..0xBF in code page 866. 866 holds the no-break space, Ў ў ¤ Ё Є Ї ° · ё № є
// ї; the quotes, dashes and angle quotes become their ASCII shapes, the bullet 866's bullet
// operator 0xF9, and Ј І і ј Ѕ ѕ the Latin letters they are drawn as.
inline constexpr unsigned char kX = kNoCp866Char;
inline constexpr std::array<unsigned char, 64> kWin80ToDos = {
    // clang-format off
    // Ђ     Ѓ     ‚     ѓ     „     …     †     ‡     €     ‰     Љ     ‹     Њ     Ќ     Ћ     Џ
       kX,   kX,   ',',  kX,   '"',  kX,   kX,   kX,   kX,   kX,   kX,   '<',  kX,   kX,   kX,   kX,
    // ђ     ‘     ’     “     ”     •     –     —     98    ™     љ     ›     њ     ќ     ћ     џ
       kX,   '\'', '\'', '"',  '"',  0xF9, '-',  '-',  kX,   kX,   kX,   '>',  kX,   kX,   kX,   kX,
    // nbsp  Ў     ў     Ј     ¤     Ґ     ¦     §     Ё     ©     Є     «     ¬     shy   ®     Ї
       0xFF, 0xF6, 0xF7, 'J',  0xFD, kX,   kX,   kX,   0xF0, kX,   0xF2, '"',  kX,   kX,   kX,   0xF4,
    // °     ±     І     і     ґ     µ     ¶     ·     ё     №     є     »     ј     Ѕ     ѕ     ї
       0xF8, kX,   'I',  'i',  kX,   kX,   kX,   0xFA, 0xF1, 0xFC, 0xF3, '"',  'j',  'S',  's',  0xF5,
    // clang-format on
};

}  // namespace detail

// The code page 866 byte that stands for one Windows-1251 character: ASCII as it is, the
// Russian letters and the other characters 866 also has at their 866 places, a look-alike
// for a few that it lacks, and kNoCp866Char for the rest (and for 0x98, which 1251 leaves
// empty).
constexpr unsigned char WinToDosCyrillic(unsigned char b) {
    if (b < 0x80) return b;
    if (b < 0xC0) return detail::kWin80ToDos[b - 0x80];
    if (b <= 0xEF) return static_cast<unsigned char>(b - 0x40);  // А..Я, а..п
    return static_cast<unsigned char>(b - 0x10);                 // р..я
}

// From the display's character generator: the character code table in the datasheets of
// HD44780-compatible controllers with the Cyrillic font.
// Display code for each code page 866 byte. ASCII up to 'z' maps to itself except the
// backslash, which the controller's ROM holds as a yen sign; letters without a Latin
// look-alike sit in 0xA0..0xC7 and 0xE0..0xE6; what the display cannot show becomes a blank.
inline constexpr std::array<unsigned char, 256> LcdCharTable = {
    // clang-format off
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x20, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x41, 0xA0, 0x42, 0xA1, 0xE0, 0x45, 0xA3, 0xA4, 0xA5, 0xA6, 0x4B, 0xA7, 0x4D, 0x48, 0x4F, 0xA8,
    0x50, 0x43, 0x54, 0xA9, 0xAA, 0x58, 0xE1, 0xAB, 0xAC, 0xE2, 0xAD, 0xAE, 0x62, 0xAF, 0xB0, 0xB1,
    0x61, 0xB2, 0xB3, 0xB4, 0xE3, 0x65, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0x6F, 0xBE,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x70, 0x63, 0xBF, 0x79, 0xE4, 0x78, 0xE5, 0xC0, 0xC1, 0xE6, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7,
    0xA2, 0xB5, 0x20, 0x20, 0x20, 0x20, 0xA9, 0x79, 0xEF, 0xDF, 0xE8, 0x20, 0xCC, 0x20, 0x20, 0x20,
    // clang-format on
};

static_assert(LcdCharTable[kNoCp866Char] == 0x20);

// The display code of one Windows-1251 character.
constexpr unsigned char WinToLcdChar(unsigned char b) {
    return LcdCharTable[WinToDosCyrillic(b)];
}

// True when the display shows the character as a blank although it is not a space (the space
// and the no-break space): a character with no glyph on the controller, such as the euro sign,
// a backslash, Є or a control code from 0x10 up.
constexpr bool ShowsAsBlank(unsigned char b) {
    return WinToLcdChar(b) == 0x20 && b != 0x20 && b != 0xA0;
}

// One line of PIC assembler: "dt 0xA8, 0x70, ...; text" with one upper-case hexadecimal item
// per character and the text repeated byte for byte as the comment. The empty text gives
// "dt ; ". Any byte is taken, NUL included.
std::string BuildLcdTableLine(std::string_view text);

}  // namespace lcd
