// The character generators and the CGRAM glyphs of the LCD library. The Hitachi ROM tables are
// checked against the published tables in tests/fixtures/rom, character by character; the
// Cyrillic ROM against the window's mapping, which lcd_test.cpp checks against code page 866.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "codepage_tables.h"
#include "lcd/glyphs.h"
#include "lcd/lcd.h"
#include "lcd/rom.h"
#include "rom_tables.h"
#include "tests/named_cases.h"

namespace {

using named_cases::operator<<;

// Inverts the code page table by a linear search, so the lowest matching byte wins. A character
// outside Windows-1251 marks the test as failed but does not stop it: the caller goes on with byte
// 0.
unsigned char Byte(char32_t c) {
    for (unsigned b = 0; b < 256; ++b) {
        if (codec_tables::kCp1251ToUnicode[b] == c) return static_cast<unsigned char>(b);
    }
    ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " is not in Windows-1251";
    return 0;
}

// Adds one byte for each character, a NUL where Byte() finds none, so positions in the result
// match positions in the text.
std::string Cp1251(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) out += static_cast<char>(Byte(c));
    return out;
}

// Where this program reads a ROM otherwise than the published table, and why.
struct Difference {
    const char* name;
    lcd::Rom rom;
    char32_t character;
    std::int16_t code;  // this program's
};

constexpr Difference kDifferences[] = {
    // 0xEB of A00 is a raised small x (the datasheet's x to a power), which does not read as
    // the currency sign.
    {"A00CurrencySignIsNoRaisedX", lcd::Rom::kA00, U'¤', lcd::kNoCode},
};

struct PublishedCase {
    const char* name;
    lcd::Rom rom;
    // Indexed by Windows-1251 byte, 256 entries; a negative entry means the published table says
    // nothing for that byte.
    const int* table;
};

constexpr PublishedCase kPublished[] = {
    {"A00", lcd::Rom::kA00, published::kA00},
    {"A02", lcd::Rom::kA02, published::kA02},
};

class PublishedRomCase : public testing::TestWithParam<PublishedCase> {};

TEST_P(PublishedRomCase, EveryCharacterThePublishedTableHoldsHasItsCode) {
    const PublishedCase& p = GetParam();
    const lcd::RomTable& ours = lcd::RomCodes(p.rom);
    for (unsigned b = 0; b < 256; ++b) {
        // Bytes without a published entry are passed over here, so this test puts no demand on the
        // code the library gives them.
        if (p.table[b] < 0) continue;
        std::int16_t expected = static_cast<std::int16_t>(p.table[b]);
        // A listed difference replaces the published code for its own ROM only. For A00 and byte
        // 0xA4, the currency sign, the expectation becomes kNoCode, while A02 keeps its published
        // entry.
        for (const Difference& d : kDifferences) {
            if (d.rom == p.rom && Byte(d.character) == b) expected = d.code;
        }
        EXPECT_EQ(ours[b], expected) << "Windows-1251 byte " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Roms, PublishedRomCase, testing::ValuesIn(kPublished),
                         named_cases::CaseName{});

// The Russian letters drawn exactly like a Latin letter, which take its code on every ROM.
struct LatinLookAlike {
    char32_t russian;
    char latin;
};

// Left literals are Cyrillic and right ones Latin, though they look the same on screen. A Latin
// letter typed on the left would match nothing in kRussian, and the test would then expect kNoCode
// for the Russian one. Of the small letters only seven are here; в, к, м, н and т have a shape of
// their own.
constexpr LatinLookAlike kLatinLookAlikes[] = {
    {U'А', 'A'}, {U'В', 'B'}, {U'Е', 'E'}, {U'К', 'K'}, {U'М', 'M'}, {U'Н', 'H'}, {U'О', 'O'},
    {U'Р', 'P'}, {U'С', 'C'}, {U'Т', 'T'}, {U'Х', 'X'}, {U'Ь', 'b'}, {U'а', 'a'}, {U'е', 'e'},
    {U'о', 'o'}, {U'р', 'p'}, {U'с', 'c'}, {U'у', 'y'}, {U'х', 'x'},
};

// The Russian letters that A02 holds besides those: its own Cyrillic capitals, and the Greek
// and Latin-1 letters of the same shape.
struct RomLetter {
    char32_t letter;
    unsigned char code;
};

// With the twelve look-alike capitals, the twenty-one capitals here make up the whole alphabet of
// 33. Of the small letters only ё is added to the seven look-alikes, so the other 25 are expected
// to have no code on A02.
constexpr RomLetter kA02Letters[] = {
    {U'Б', 0x80}, {U'Д', 0x81}, {U'Ж', 0x82}, {U'З', 0x83}, {U'И', 0x84}, {U'Й', 0x85},
    {U'Л', 0x86}, {U'П', 0x87}, {U'У', 0x88}, {U'Ц', 0x89}, {U'Ч', 0x8A}, {U'Ш', 0x8B},
    {U'Щ', 0x8C}, {U'Ъ', 0x8D}, {U'Ы', 0x8E}, {U'Э', 0x8F}, {U'Ю', 0xAC}, {U'Я', 0xAD},
    {U'Г', 0x92}, {U'Ф', 0xD8}, {U'Ё', 0xCB}, {U'ё', 0xEB},
};

constexpr std::u32string_view kRussian =
    U"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя";

// The expectation starts as kNoCode and is overwritten only by a list that holds the letter, so a
// code the library gives to any other Russian letter fails too. А must be 0x41 on both ROMs; Ж
// must be 0x82 on A02 and have no code on A00.
TEST(HitachiRoms, RussianLettersAreTheLookAlikesAndOnA02ItsOwnLetters) {
    for (const lcd::Rom rom : {lcd::Rom::kA00, lcd::Rom::kA02}) {
        for (const char32_t letter : kRussian) {
            std::int16_t expected = lcd::kNoCode;
            for (const LatinLookAlike& l : kLatinLookAlikes) {
                if (l.russian == letter) expected = static_cast<unsigned char>(l.latin);
            }
            if (rom == lcd::Rom::kA02) {
                for (const RomLetter& l : kA02Letters) {
                    if (l.letter == letter) expected = l.code;
                }
            }
            EXPECT_EQ(lcd::RomCodes(rom)[Byte(letter)], expected)
                << lcd::RomName(rom) << " U+" << std::hex << static_cast<unsigned>(letter);
        }
    }
}

struct CodeCase {
    const char* name;
    lcd::Rom rom;
    char32_t character;
    std::int16_t code;
};

// Characters are written as Unicode and looked up through Byte(), so each must exist in
// Windows-1251. The control codes at the end mark the edge of the CGRAM range: 0x0F still passes
// as itself, 0x10 has no code.
constexpr CodeCase kCodeCases[] = {
    // The two symbols of A00's ASCII rows: the yen sign and the arrow are no backslash or tilde.
    {"A00BackslashIsTheYenSign", lcd::Rom::kA00, U'\\', lcd::kNoCode},
    {"A00TildeIsTheArrow", lcd::Rom::kA00, U'~', lcd::kNoCode},
    {"A00RightBrace", lcd::Rom::kA00, U'}', 0x7D},
    {"A00Degree", lcd::Rom::kA00, U'°', 0xDF},
    {"A02Backslash", lcd::Rom::kA02, U'\\', 0x5C},
    {"A02Tilde", lcd::Rom::kA02, U'~', 0x7E},
    {"A02Degree", lcd::Rom::kA02, U'°', 0xB0},
    {"A02LeftAngleQuote", lcd::Rom::kA02, U'«', 0xAB},
    {"A00AngleQuoteAsTheWindowShowsIt", lcd::Rom::kA00, U'«', '"'},
    {"EuroNowhere", lcd::Rom::kA02, U'€', lcd::kNoCode},
    {"NumeroOnlyOnCyrillic", lcd::Rom::kA00, U'№', lcd::kNoCode},
    {"CyrillicNumero", lcd::Rom::kCyrillic, U'№', 0xCC},
    {"CyrillicYi", lcd::Rom::kCyrillic, U'Ї', lcd::kNoCode},
    {"CyrillicBackslash", lcd::Rom::kCyrillic, U'\\', lcd::kNoCode},
    {"CgramCodePassesOnA00", lcd::Rom::kA00, U'\x07', 0x07},
    {"SecondCgramCodePassesOnA02", lcd::Rom::kA02, U'\x0F', 0x0F},
    {"ControlCodeOnA02", lcd::Rom::kA02, U'\x10', lcd::kNoCode},
};

// The no-break space is a space on every ROM: shown as one, and no character the ROM lacks.
constexpr CodeCase kSpaceCases[] = {
    {"CyrillicNoBreakSpace", lcd::Rom::kCyrillic, U'\u00A0', 0x20},
    {"A00NoBreakSpace", lcd::Rom::kA00, U'\u00A0', 0x20},
    {"A02NoBreakSpace", lcd::Rom::kA02, U'\u00A0', 0x20},
    {"CyrillicSpace", lcd::Rom::kCyrillic, U' ', 0x20},
};

class RomCodeCase : public testing::TestWithParam<CodeCase> {};

// Runs for both lists below, which is why the two instantiations need different prefixes.
TEST_P(RomCodeCase, GivesTheDatasheetsCode) {
    EXPECT_EQ(lcd::RomCodes(GetParam().rom)[Byte(GetParam().character)], GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Characters, RomCodeCase, testing::ValuesIn(kCodeCases),
                         named_cases::CaseName{});
INSTANTIATE_TEST_SUITE_P(Spaces, RomCodeCase, testing::ValuesIn(kSpaceCases),
                         named_cases::CaseName{});

// One rule for "shows as a blank": the Cyrillic ROM lacks exactly the characters for which
// ShowsAsBlank holds, and has the window's code for every other.
TEST(CyrillicRom, IsTheWindowsMappingWithoutTheBlanks) {
    for (unsigned b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        // The blank test has to come first, because WinToLcdChar gives 0x20 both for a real space
        // and for a missing character. Backslash would come out as 0x20 but must be kNoCode, while
        // the no-break space, which does not count as blank, keeps 0x20.
        const std::int16_t expected = lcd::ShowsAsBlank(c) ? lcd::kNoCode : lcd::WinToLcdChar(c);
        EXPECT_EQ(lcd::RomCodes(lcd::Rom::kCyrillic)[b], expected) << "byte " << b;
    }
}

TEST(RomNames, RoundTrip) {
    for (const lcd::Rom rom : {lcd::Rom::kCyrillic, lcd::Rom::kA00, lcd::Rom::kA02}) {
        EXPECT_EQ(lcd::RomNamed(lcd::RomName(rom)), rom);
    }
    // Names must be given in full: the round trip above succeeds for kA00, so its name is
    // something other than the bare "A00".
    EXPECT_EQ(lcd::RomNamed("A00"), std::nullopt);
    EXPECT_EQ(lcd::RomNamed(""), std::nullopt);
}

// A glyph drawn as the file draws it, seven rows above the empty cursor row.
lcd::Glyph Drawn(const char* const (&rows)[7]) {
    // Zeroed first, because the loop fills only rows 0 to 6 and row 7, the cursor row, must stay
    // empty for whole-glyph comparisons.
    lcd::Glyph glyph{};
    for (std::size_t r = 0; r < 7; ++r) {
        unsigned value = 0;
        // Each step shifts the earlier dots left, so the leftmost one ends in bit 4: "#...#" goes
        // 1, 2, 4, 8, 17, which is 0x11.
        for (std::size_t c = 0; c < 5; ++c) value = value * 2 + (rows[r][c] == '#' ? 1 : 0);
        glyph[r] = static_cast<unsigned char>(value);
    }
    return glyph;
}

TEST(BuiltInGlyphs, CoverTheRussianLettersTheUkrainianOnesAndTheEuro) {
    const lcd::GlyphTable& glyphs = lcd::BuiltInGlyphs();
    std::u32string wanted(kRussian);
    wanted += U"ЄєЇїҐґ€";
    // Marks the bytes that ought to have a glyph, so that the second loop can demand that no other
    // byte has one.
    std::vector<bool> listed(256, false);
    for (const char32_t c : wanted) {
        const unsigned char b = Byte(c);
        listed[b] = true;
        // Must be an ASSERT: the lines after it dereference the optional.
        ASSERT_TRUE(glyphs[b].has_value()) << "U+" << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ((*glyphs[b])[7], 0)
            << "the cursor row of U+" << std::hex << static_cast<unsigned>(c);
        // Five dots to a row, so nothing above bit 4 may be set.
        for (const unsigned char row : *glyphs[b]) EXPECT_LT(row, 0x20);
    }
    for (unsigned b = 0; b < 256; ++b) {
        if (!listed[b]) {
            EXPECT_FALSE(glyphs[b].has_value()) << "byte " << b;
        }
    }
}

TEST(BuiltInGlyphs, AreDrawnAsTheLettersLook) {
    const char* const pe[7] = {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#"};
    const char* const ye[7] = {".###.", "#...#", "#....", "####.", "#....", "#...#", ".###."};
    const char* const euro[7] = {"..###", ".#...", "####.", ".#...", "####.", ".#...", "..###"};
    EXPECT_EQ(*lcd::BuiltInGlyphs()[Byte(U'П')], Drawn(pe));
    EXPECT_EQ(*lcd::BuiltInGlyphs()[Byte(U'Є')], Drawn(ye));
    EXPECT_EQ(*lcd::BuiltInGlyphs()[Byte(U'€')], Drawn(euro));
    // No two letters look alike, or the reader could not tell them apart.
    const lcd::GlyphTable& glyphs = lcd::BuiltInGlyphs();
    // Takes each pair once. Bytes without a glyph are skipped, since an empty optional may not be
    // dereferenced.
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned b = a + 1; b < 256; ++b) {
            if (glyphs[a] && glyphs[b]) {
                EXPECT_NE(*glyphs[a], *glyphs[b]) << a << " and " << b;
            }
        }
    }
}

TEST(DrawRow, LeftmostDotIsBitFour) {
    // The marks are strings, not single characters, so a mark may take several bytes, as the block
    // in the next line does in UTF-8.
    EXPECT_EQ(lcd::DrawRow(0x11, "#", "."), "#...#");
    EXPECT_EQ(lcd::DrawRow(0x10, "█", " "), "█    ");
    EXPECT_EQ(lcd::DrawRow(0x00, "#", "."), ".....");
}

struct GlyphFileCase {
    const char* name;
    std::vector<std::string> lines;  // Windows-1251, as the reader splits them
    std::size_t line;                // of the error, 0 for none
    // Counted from 1; for a row that is too short it points just past the last character, so ".##"
    // gives 4.
    std::size_t column;
    // Looked for anywhere in the reason, so the rest of the wording may change freely.
    std::string reasonPart;
};

// One head line with the character, then eight rows, the last being the cursor row. Row n
// therefore sits at index n and on file line n + 1. It must stay defined above kGlyphFileCases,
// whose initializers copy it.
const std::vector<std::string> kYi = {"\xAF",  ".#.#.", ".....", ".###.", "..#..",
                                      "..#..", "..#..", ".###.", "....."};

// Works on its own copy, so kYi stays intact for the other cases; the index must lie within the
// lines.
std::vector<std::string> With(std::vector<std::string> lines, std::size_t at, std::string line) {
    lines[at] = std::move(line);
    return lines;
}

const GlyphFileCase kGlyphFileCases[] = {
    {"OneGlyph", kYi, 0, 0, ""},
    {"EmptyLinesAround",
     [] {
         std::vector<std::string> l = {"", ""};
         l.insert(l.end(), kYi.begin(), kYi.end());
         l.push_back("");
         return l;
     }(),
     0, 0, ""},
    {"EmptyFile", {}, 0, 0, ""},
    {"TwoCharactersInTheHead", With(kYi, 0, "\xAF\xBF"), 1, 2, "one character"},
    {"RowTooShort", With(kYi, 3, ".##"), 4, 4, "row 3"},
    {"RowTooLong", With(kYi, 3, ".###.#"), 4, 6, "row 3"},
    {"RowWithAnotherMark", With(kYi, 5, "..X.."), 6, 3, "row 5"},
    {"RowWithTrailingSpace", With(kYi, 8, "..... "), 9, 6, "row 8"},
    {"SevenRows", std::vector<std::string>(kYi.begin(), kYi.end() - 1), 8, 6, "after 7"},
    {"HeadOnly", {"A"}, 1, 2, "after 0"},
    // An empty line inside a glyph is a row that is not there.
    {"EmptyLineInside", With(kYi, 2, ""), 3, 1, "row 2"},
};

class GlyphFile : public testing::TestWithParam<GlyphFileCase> {};

TEST_P(GlyphFile, ReadsOrNamesTheLine) {
    const GlyphFileCase& c = GetParam();
    lcd::GlyphTable table;
    const auto error = lcd::ReadGlyphs(c.lines, table);
    if (c.line == 0) {
        // The reason is streamed only when the expectation fails, which is exactly when there is
        // an error to read it from.
        EXPECT_FALSE(error.has_value()) << error->reason;
        return;
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->line, c.line);
    EXPECT_EQ(error->column, c.column);
    EXPECT_NE(error->reason.find(c.reasonPart), std::string::npos) << error->reason;
}

INSTANTIATE_TEST_SUITE_P(Files, GlyphFile, testing::ValuesIn(kGlyphFileCases),
                         named_cases::CaseName{});

// Starts from a copy of the built-in table and reads two glyphs parted by an empty line. Ї already
// has a glyph and is replaced, the tilde has none and gains one, and Ж shows that entries the file
// does not name are left alone.
TEST(GlyphFileReading, ReplacesABuiltInGlyphAndAddsNewOnes) {
    lcd::GlyphTable table = lcd::BuiltInGlyphs();
    std::vector<std::string> lines = kYi;
    const std::vector<std::string> block = {"~",     "..#.#", ".#.#.", ".....", ".....",
                                            ".....", ".....", ".....", "....."};
    lines.push_back("");
    lines.insert(lines.end(), block.begin(), block.end());
    ASSERT_FALSE(lcd::ReadGlyphs(lines, table).has_value());
    const char* const yi[7] = {".#.#.", ".....", ".###.", "..#..", "..#..", "..#..", ".###."};
    EXPECT_EQ(*table[0xAF], Drawn(yi));
    // "..#.#" sets bits 2 and 0, and ".#.#." in the next row sets bits 3 and 1.
    EXPECT_EQ((*table['~'])[0], 0x05);
    EXPECT_EQ((*table['~'])[1], 0x0A);
    EXPECT_EQ(table[Byte(U'Ж')], lcd::BuiltInGlyphs()[Byte(U'Ж')]);
}

struct AllocationCase {
    const char* name;
    lcd::Rom rom;
    std::vector<std::u32string> texts;
    // Where numbering starts: 0, or 8 to use the second set of CGRAM codes, so that no glyph gets
    // code 0 and ends a NUL-terminated text early.
    unsigned char firstCode;
    std::u32string allocated;  // in code order
    // The codes of the last text.
    std::vector<std::int16_t> codes;
};

// In the first case "Мир" gives и code 0, while М and р take Latin codes; "Пир" then gives П code
// 1 and finds и again at 0. In the case of nine letters the ninth gets no code, yet it is still
// expected among the allocated characters, so that list can be longer than eight. A character with
// no glyph to load, such as №, is not listed.
const AllocationCase kAllocationCases[] = {
    {"FirstUseAcrossTexts", lcd::Rom::kA00, {U"Мир", U"Пир"}, 0, U"иП", {1, 0, 0x70}},
    {"LookAlikesNeedNoGlyph", lcd::Rom::kA00, {U"АВЕКМНОРСТХ"}, 0, U"", {}},
    {"CyrillicOnlyForWhatItLacks",
     lcd::Rom::kCyrillic,
     {U"Їжак €5"},
     0,
     U"Ї€",
     {0, 0xB6, 0x61, 0xBA, 0x20, 1, 0x35}},
    {"SecondCodesWhenTextsEndInNul", lcd::Rom::kA00, {U"Юг"}, 8, U"Юг", {8, 9}},
    {"A02HasTheCapitals",
     lcd::Rom::kA02,
     {U"ЮЖНЫЙ юг"},
     0,
     U"юг",
     {0xAC, 0x82, 0x48, 0x8E, 0x85, 0x20, 0, 1}},
    {"PastTheEighthNoCode",
     lcd::Rom::kA00,
     {U"бвгджзийл"},
     0,
     U"бвгджзийл",
     {0, 1, 2, 3, 4, 5, 6, 7, lcd::kNoCode}},
    {"ACharacterWithoutGlyphIsNoCgramOne", lcd::Rom::kA00, {U"№"}, 0, U"", {lcd::kNoCode}},
};

class Allocation : public testing::TestWithParam<AllocationCase> {};

TEST_P(Allocation, GivesCodesInOrderOfFirstUse) {
    const AllocationCase& c = GetParam();
    // One object serves all texts of a case, so a glyph allocated in one text keeps its code in
    // the next.
    lcd::CharacterCodes codes(c.rom, &lcd::BuiltInGlyphs(), c.firstCode);
    std::vector<std::int16_t> last;
    for (const std::u32string& text : c.texts) {
        // Only the codes of the last text are compared; the earlier texts matter through what they
        // have allocated.
        last.clear();
        for (const char ch : Cp1251(text))
            last.push_back(codes.Code(static_cast<unsigned char>(ch)));
    }
    // Converts the expected text to unsigned bytes, the element type that the comparison needs;
    // order counts, as it is the order of first use.
    EXPECT_EQ(codes.Allocated(), [&] {
        const std::string bytes = Cp1251(c.allocated);
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    }());
    // An empty list means the case does not state its codes, as with the look-alikes, where only
    // the absence of allocations is checked.
    if (!c.codes.empty()) {
        EXPECT_EQ(last, c.codes);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, Allocation, testing::ValuesIn(kAllocationCases),
                         named_cases::CaseName{});

// With a null glyph table a letter that the ROM lacks gets no code and is not recorded either,
// unlike a ninth letter that does have a glyph.
TEST(AllocationWithoutGlyphs, NothingComesFromCgram) {
    lcd::CharacterCodes codes(lcd::Rom::kA00, nullptr);
    EXPECT_EQ(codes.Code(Byte(U'Ж')), lcd::kNoCode);
    EXPECT_TRUE(codes.Allocated().empty());
}

}  // namespace
