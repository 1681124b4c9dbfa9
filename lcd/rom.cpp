#include "lcd/rom.h"

#include "lcd/lcd.h"

namespace lcd {

namespace {

struct Entry {
    unsigned char character;  // Windows-1251
    unsigned char code;
};

// The Windows-1251 characters outside ASCII that each Hitachi ROM holds, by the datasheet.
// A00: the degree sign is the katakana handakuten 0xDF, which every 1602 library prints for
// it; the middle dot is the katakana middle dot; the micro sign is the mu at 0xE4.
constexpr Entry kA00Extra[] = {{0xB0, 0xDF}, {0xB5, 0xE4}, {0xB7, 0xA5}};

// A02: the ISO 8859-1 signs keep their Latin-1 codes, the curly double quotes sit at 0x12 and
// 0x13; the Cyrillic capitals are the ROM's own, Г is the gamma, Ф the phi, Ё and ё the E and e
// with diaeresis.
constexpr Entry kA02Extra[] = {
    {0x93, 0x12},
    {0x94, 0x13},
    {0xA4, 0xA4},
    {0xA6, 0xA6},
    {0xA7, 0xA7},
    {0xA9, 0xA9},
    {0xAB, 0xAB},
    {0xAE, 0xAE},
    {0xB0, 0xB0},
    {0xB1, 0xB1},
    {0xB5, 0xB5},
    {0xB6, 0xB6},
    {0xB7, 0xB7},
    {0xBB, 0xBB},
    // Б Д Ж З И Й Л П У Ц Ч Ш Щ Ъ Ы Э Ю Я
    {0xC1, 0x80},
    {0xC4, 0x81},
    {0xC6, 0x82},
    {0xC7, 0x83},
    {0xC8, 0x84},
    {0xC9, 0x85},
    {0xCB, 0x86},
    {0xCF, 0x87},
    {0xD3, 0x88},
    {0xD6, 0x89},
    {0xD7, 0x8A},
    {0xD8, 0x8B},
    {0xD9, 0x8C},
    {0xDA, 0x8D},
    {0xDB, 0x8E},
    {0xDD, 0x8F},
    {0xDE, 0xAC},
    {0xDF, 0xAD},
    // Г Ф Ё ё
    {0xC3, 0x92},
    {0xD4, 0xD8},
    {0xA8, 0xCB},
    {0xB8, 0xEB},
};

constexpr RomTable CyrillicTable() {
    RomTable t{};
    for (unsigned b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        t[b] = ShowsAsBlank(c) ? kNoCode : WinToLcdChar(c);
    }
    return t;
}

// What the Hitachi ROMs share: the CGRAM codes, ASCII from the space up to `lastAscii`
// (without `missing`), the no-break space as a space, the Russian letters that the Cyrillic
// ROM gives a Latin letter's code, and the ASCII shapes that the window gives quotes and
// dashes.
template <std::size_t N>
constexpr RomTable HitachiTable(unsigned char lastAscii, unsigned char missing,
                                const Entry (&extra)[N]) {
    RomTable t{};
    t.fill(kNoCode);
    for (unsigned b = 0; b < 0x10; ++b) t[b] = static_cast<std::int16_t>(b);
    for (unsigned b = 0x20; b <= lastAscii; ++b) {
        if (b != missing) t[b] = static_cast<std::int16_t>(b);
    }
    t[0xA0] = 0x20;
    for (unsigned b = 0x80; b < 0x100; ++b) {
        const auto c = static_cast<unsigned char>(b);
        const unsigned char look = IsRussianLetter(c) ? WinToLcdChar(c) : WinToDosCyrillic(c);
        if (look >= 0x20 && look < 0x80 && t[look] != kNoCode) t[b] = t[look];
    }
    for (const Entry& e : extra) t[e.character] = e.code;
    return t;
}

constexpr RomTable kTables[] = {
    CyrillicTable(),
    HitachiTable(0x7D, '\\', kA00Extra),
    HitachiTable(0x7E, 0, kA02Extra),
};

constexpr std::string_view kNames[] = {"cyrillic", "a00", "a02"};

}  // namespace

const RomTable& RomCodes(Rom rom) {
    return kTables[static_cast<int>(rom)];
}

std::optional<Rom> RomNamed(std::string_view name) {
    for (int k = 0; k < 3; ++k) {
        if (name == kNames[k]) return static_cast<Rom>(k);
    }
    return std::nullopt;
}

std::string_view RomName(Rom rom) {
    return kNames[static_cast<int>(rom)];
}

}  // namespace lcd
