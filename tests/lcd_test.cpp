#include "lcd/lcd.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "codepage_tables.h"
#include "tests/named_cases.h"

namespace {

using named_cases::operator<<;
using namespace std::string_view_literals;

std::string Hex(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

// The Windows-1251 bytes of a test literal, by the codec's table, so that a literal can hold
// any character of the code page.
std::string Cp1251(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        unsigned b = 0;
        while (b < 256 && codec_tables::kCp1251ToUnicode[b] != c) ++b;
        if (b == 256) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c)
                          << " is not in Windows-1251";
            continue;
        }
        out += static_cast<char>(b);
    }
    return out;
}

std::optional<unsigned char> Cp866Byte(char32_t c) {
    for (unsigned b = 0; b < 256; ++b) {
        if (codec_tables::kCp866ToUnicode[b] == c) return static_cast<unsigned char>(b);
    }
    return std::nullopt;
}

// Characters of Windows-1251 that code page 866 lacks, and the 866 character they are shown
// as. Every other such character has no glyph.
struct LookAlike {
    char32_t from;
    char32_t to;
};

constexpr LookAlike kLookAlikes[] = {
    {U'‚', U','}, {U'„', U'"'},  {U'“', U'"'},  {U'”', U'"'}, {U'«', U'"'},
    {U'»', U'"'}, {U'‘', U'\''}, {U'’', U'\''}, {U'‹', U'<'}, {U'›', U'>'},
    {U'–', U'-'}, {U'—', U'-'},  {U'•', U'∙'},  {U'Ј', U'J'}, {U'І', U'I'},
    {U'і', U'i'}, {U'ј', U'j'},  {U'Ѕ', U'S'},  {U'ѕ', U's'},
};

// The code page 866 byte expected for a Windows-1251 byte, or nothing when the display has no
// glyph for it.
std::optional<unsigned char> ExpectedDos(unsigned win) {
    const char32_t c = codec_tables::kCp1251ToUnicode[win];
    if (c == codec_tables::kUndefined) return std::nullopt;
    if (const auto b = Cp866Byte(c)) return b;
    for (const auto& l : kLookAlikes) {
        if (l.from == c) return Cp866Byte(l.to);
    }
    return std::nullopt;
}

TEST(LookAlikeData, StandsOnlyForCharactersThatCodePage866Lacks) {
    for (const auto& l : kLookAlikes) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(l.from));
        EXPECT_FALSE(Cp866Byte(l.from).has_value());
        EXPECT_TRUE(Cp866Byte(l.to).has_value());
        EXPECT_EQ(Cp1251(std::u32string(1, l.from)).size(), 1u);
    }
}

// The 66 Russian letters as the controller's documentation lists them: the letter, its
// Windows-1251 byte, its code page 866 byte and the display code. Written out letter by
// letter on purpose, so that the 16x16 table in the library is checked against a second,
// differently shaped statement of the same data.
struct Letter {
    const char* name;
    char16_t letter;
    unsigned char win;
    unsigned char dos;
    unsigned char code;
};

constexpr Letter kLetters[] = {
    {"A", u'А', 0xC0, 0x80, 0x41},      {"a", u'а', 0xE0, 0xA0, 0x61},
    {"Be", u'Б', 0xC1, 0x81, 0xA0},     {"be", u'б', 0xE1, 0xA1, 0xB2},
    {"Ve", u'В', 0xC2, 0x82, 0x42},     {"ve", u'в', 0xE2, 0xA2, 0xB3},
    {"Ge", u'Г', 0xC3, 0x83, 0xA1},     {"ge", u'г', 0xE3, 0xA3, 0xB4},
    {"De", u'Д', 0xC4, 0x84, 0xE0},     {"de", u'д', 0xE4, 0xA4, 0xE3},
    {"Ye", u'Е', 0xC5, 0x85, 0x45},     {"ye", u'е', 0xE5, 0xA5, 0x65},
    {"Yo", u'Ё', 0xA8, 0xF0, 0xA2},     {"yo", u'ё', 0xB8, 0xF1, 0xB5},
    {"Zhe", u'Ж', 0xC6, 0x86, 0xA3},    {"zhe", u'ж', 0xE6, 0xA6, 0xB6},
    {"Ze", u'З', 0xC7, 0x87, 0xA4},     {"ze", u'з', 0xE7, 0xA7, 0xB7},
    {"I", u'И', 0xC8, 0x88, 0xA5},      {"i", u'и', 0xE8, 0xA8, 0xB8},
    {"ShortI", u'Й', 0xC9, 0x89, 0xA6}, {"shortI", u'й', 0xE9, 0xA9, 0xB9},
    {"Ka", u'К', 0xCA, 0x8A, 0x4B},     {"ka", u'к', 0xEA, 0xAA, 0xBA},
    {"El", u'Л', 0xCB, 0x8B, 0xA7},     {"el", u'л', 0xEB, 0xAB, 0xBB},
    {"Em", u'М', 0xCC, 0x8C, 0x4D},     {"em", u'м', 0xEC, 0xAC, 0xBC},
    {"En", u'Н', 0xCD, 0x8D, 0x48},     {"en", u'н', 0xED, 0xAD, 0xBD},
    {"O", u'О', 0xCE, 0x8E, 0x4F},      {"o", u'о', 0xEE, 0xAE, 0x6F},
    {"Pe", u'П', 0xCF, 0x8F, 0xA8},     {"pe", u'п', 0xEF, 0xAF, 0xBE},
    {"Er", u'Р', 0xD0, 0x90, 0x50},     {"er", u'р', 0xF0, 0xE0, 0x70},
    {"Es", u'С', 0xD1, 0x91, 0x43},     {"es", u'с', 0xF1, 0xE1, 0x63},
    {"Te", u'Т', 0xD2, 0x92, 0x54},     {"te", u'т', 0xF2, 0xE2, 0xBF},
    {"U", u'У', 0xD3, 0x93, 0xA9},      {"u", u'у', 0xF3, 0xE3, 0x79},
    {"Ef", u'Ф', 0xD4, 0x94, 0xAA},     {"ef", u'ф', 0xF4, 0xE4, 0xE4},
    {"Kha", u'Х', 0xD5, 0x95, 0x58},    {"kha", u'х', 0xF5, 0xE5, 0x78},
    {"Tse", u'Ц', 0xD6, 0x96, 0xE1},    {"tse", u'ц', 0xF6, 0xE6, 0xE5},
    {"Che", u'Ч', 0xD7, 0x97, 0xAB},    {"che", u'ч', 0xF7, 0xE7, 0xC0},
    {"Sha", u'Ш', 0xD8, 0x98, 0xAC},    {"sha", u'ш', 0xF8, 0xE8, 0xC1},
    {"Shcha", u'Щ', 0xD9, 0x99, 0xE2},  {"shcha", u'щ', 0xF9, 0xE9, 0xE6},
    {"Hard", u'Ъ', 0xDA, 0x9A, 0xAD},   {"hard", u'ъ', 0xFA, 0xEA, 0xC2},
    {"Yery", u'Ы', 0xDB, 0x9B, 0xAE},   {"yery", u'ы', 0xFB, 0xEB, 0xC3},
    {"Soft", u'Ь', 0xDC, 0x9C, 0x62},   {"soft", u'ь', 0xFC, 0xEC, 0xC4},
    {"E", u'Э', 0xDD, 0x9D, 0xAF},      {"e", u'э', 0xFD, 0xED, 0xC5},
    {"Yu", u'Ю', 0xDE, 0x9E, 0xB0},     {"yu", u'ю', 0xFE, 0xEE, 0xC6},
    {"Ya", u'Я', 0xDF, 0x9F, 0xB1},     {"ya", u'я', 0xFF, 0xEF, 0xC7},
};

const Letter* LetterWithDos(unsigned dos) {
    for (const auto& l : kLetters) {
        if (l.dos == dos) return &l;
    }
    return nullptr;
}

// The table entry stated by ranges of the code page 866 index, with the letters filled in from
// kLetters and the handful of odd signs at the top given one by one.
unsigned char ExpectedTableEntry(unsigned i) {
    if (i <= 0x0F) return static_cast<unsigned char>(i);
    if (i <= 0x1F) return 0x20;
    if (i <= 0x7A) return i == 0x5C ? 0x20 : static_cast<unsigned char>(i);
    if (i <= 0x7F) return 0x20;
    if (const Letter* l = LetterWithDos(i)) return l->code;  // 0x80..0xAF, 0xE0..0xF1
    switch (i) {
        case 0xF6:
            return 0xA9;  // Ў shown as У
        case 0xF7:
            return 0x79;  // ў shown as у
        case 0xF8:
            return 0xEF;  // degree sign
        case 0xF9:
            return 0xDF;
        case 0xFA:
            return 0xE8;
        case 0xFC:
            return 0xCC;  // numero sign
        default:
            return 0x20;  // box drawing, Є є Ї ї, √, ¤, ■, no-break space
    }
}

// What the display shows for a Windows-1251 byte: the table entry of its code page 866
// character, and a blank where there is none.
unsigned char ExpectedLcdCode(unsigned win) {
    const auto dos = ExpectedDos(win);
    return dos ? ExpectedTableEntry(*dos) : 0x20;
}

TEST(LetterTableData, IsConsistentWithTheLookAlikeRule) {
    // Guards the test data itself: nineteen letters borrow a Latin code, the rest sit in the
    // controller's Cyrillic area, and every letter has its own code page 866 byte.
    constexpr std::u16string_view lookAlikes = u"АВЕКМНОРСТХЬаеорсух";
    constexpr std::string_view latin = "ABEKMHOPCTXbaeopcyx";
    int borrowed = 0;
    bool seenDos[256] = {};
    for (const auto& l : kLetters) {
        SCOPED_TRACE(l.name);
        EXPECT_FALSE(seenDos[l.dos]);
        seenDos[l.dos] = true;
        const auto k = lookAlikes.find(l.letter);
        if (k != std::u16string_view::npos) {
            ++borrowed;
            EXPECT_EQ(l.code, static_cast<unsigned char>(latin[k]));
        } else {
            EXPECT_TRUE((l.code >= 0xA0 && l.code <= 0xC7) || (l.code >= 0xE0 && l.code <= 0xE6))
                << Hex(l.code);
        }
    }
    EXPECT_EQ(borrowed, 19);
    EXPECT_EQ(std::size(kLetters), 66u);
}

TEST(LcdCharTable, MatchesRangesAndLetterTable) {
    for (unsigned i = 0; i < 256; ++i) {
        EXPECT_EQ(lcd::LcdCharTable[i], ExpectedTableEntry(i)) << "index " << Hex(i);
    }
    // The documented reading example: row 0x80, column +F.
    EXPECT_EQ(lcd::LcdCharTable[0x8F], 0xA8);
}

TEST(WinToDosCyrillic, AgreesWithTheCodePagesAndTheLookAlikesForEveryByte) {
    for (unsigned b = 0; b < 256; ++b) {
        const auto expected = ExpectedDos(b);
        EXPECT_EQ(lcd::WinToDosCyrillic(static_cast<unsigned char>(b)),
                  expected.value_or(lcd::kNoCp866Char))
            << "byte " << Hex(b);
    }
}

TEST(WinToDosCyrillic, GivesACharacterWithoutGlyphAnIndexOfABlank) {
    EXPECT_EQ(ExpectedTableEntry(lcd::kNoCp866Char), 0x20);
    // A control code, not the space: a real blank and a missing character stay apart at this
    // stage.
    EXPECT_LT(codec_tables::kCp866ToUnicode[lcd::kNoCp866Char], U' ');
}

class RussianLetter : public testing::TestWithParam<Letter> {};

TEST_P(RussianLetter, MapsThroughCodePage866ToItsDisplayCode) {
    const Letter& l = GetParam();
    EXPECT_EQ(codec_tables::kCp1251ToUnicode[l.win], char32_t{l.letter});
    EXPECT_EQ(codec_tables::kCp866ToUnicode[l.dos], char32_t{l.letter});
    EXPECT_EQ(lcd::WinToDosCyrillic(l.win), l.dos);
    EXPECT_EQ(lcd::WinToLcdChar(l.win), l.code);
}

INSTANTIATE_TEST_SUITE_P(All66, RussianLetter, testing::ValuesIn(kLetters),
                         named_cases::CaseName{});

struct ByteCase {
    const char* name;
    unsigned char in;
    unsigned char out;
};

constexpr ByteCase kByteCases[] = {
    {"Nul", 0x00, 0x00},
    {"LastPassedControl", 0x0F, 0x0F},
    {"FirstBlankedControl", 0x10, 0x20},
    {"LastControl", 0x1F, 0x20},
    {"Space", 0x20, 0x20},
    {"Digit0", '0', '0'},
    {"Digit9", '9', '9'},
    {"UpperA", 'A', 'A'},
    {"UpperZ", 'Z', 'Z'},
    {"LowerA", 'a', 'a'},
    {"LowerZ", 'z', 'z'},
    {"OpenBracket", '[', '['},
    {"CloseBracket", ']', ']'},
    {"Caret", '^', '^'},
    {"Underscore", '_', '_'},
    {"GraveAccent", 0x60, 0x60},
    {"Backslash", 0x5C, 0x20},
    {"OpenBrace", 0x7B, 0x20},
    {"VerticalBar", 0x7C, 0x20},
    {"CloseBrace", 0x7D, 0x20},
    {"Tilde", 0x7E, 0x20},
    {"Delete", 0x7F, 0x20},
    {"CapitalYo", 0xA8, 0xA2},
    {"SmallYo", 0xB8, 0xB5},
    {"CapitalA", 0xC0, 0x41},
    {"SmallPe", 0xEF, 0xBE},
    {"SmallEr", 0xF0, 0x70},
    {"SmallYa", 0xFF, 0xC7},
    // Windows-1251 0x80..0xBF beyond Ё and ё: through code page 866 where it has the
    // character, a look-alike where it has one, a blank for the rest.
    {"NoBreakSpace", 0xA0, 0x20},
    {"DegreeSign", 0xB0, 0xEF},
    {"NumeroSign", 0xB9, 0xCC},
    {"MiddleDot", 0xB7, 0xE8},
    {"CapitalShortU", 0xA1, 0xA9},
    {"SmallShortU", 0xA2, 0x79},
    {"CapitalUkrainianYe", 0xAA, 0x20},
    {"SmallYi", 0xBF, 0x20},
    {"CurrencySign", 0xA4, 0x20},
    {"LeftGuillemet", 0xAB, 0x22},
    {"RightGuillemet", 0xBB, 0x22},
    {"LowDoubleQuote", 0x84, 0x22},
    {"LeftDoubleQuote", 0x93, 0x22},
    {"RightDoubleQuote", 0x94, 0x22},
    {"LowSingleQuote", 0x82, 0x2C},
    {"LeftSingleQuote", 0x91, 0x27},
    {"RightSingleQuote", 0x92, 0x27},
    {"LeftAngleQuote", 0x8B, 0x3C},
    {"RightAngleQuote", 0x9B, 0x3E},
    {"EnDash", 0x96, 0x2D},
    {"EmDash", 0x97, 0x2D},
    {"Bullet", 0x95, 0xDF},
    {"CapitalJe", 0xA3, 'J'},
    {"CapitalDotlessI", 0xB2, 'I'},
    {"SmallDotlessI", 0xB3, 'i'},
    {"SmallJe", 0xBC, 'j'},
    {"CapitalDze", 0xBD, 'S'},
    {"SmallDze", 0xBE, 's'},
    {"CapitalDje", 0x80, 0x20},
    {"Ellipsis", 0x85, 0x20},
    {"Euro", 0x88, 0x20},
    {"UnusedByte", 0x98, 0x20},
    {"TradeMark", 0x99, 0x20},
    {"CapitalYi", 0xAF, 0x20},
    {"SoftHyphen", 0xAD, 0x20},
    {"PlusMinus", 0xB1, 0x20},
    {"Pilcrow", 0xB6, 0x20},
};

class WinToLcdCharCase : public testing::TestWithParam<ByteCase> {};

TEST_P(WinToLcdCharCase, GivesTheDisplayCode) {
    EXPECT_EQ(lcd::WinToLcdChar(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Edges, WinToLcdCharCase, testing::ValuesIn(kByteCases),
                         named_cases::CaseName{});

TEST(WinToLcdChar, AgreesWithTheStatedMappingForEveryByte) {
    for (unsigned b = 0; b < 256; ++b) {
        EXPECT_EQ(lcd::WinToLcdChar(static_cast<unsigned char>(b)), ExpectedLcdCode(b))
            << "byte " << Hex(b);
    }
}

struct BlankCase {
    const char* name;
    unsigned char in;
    bool blank;
};

// The display shows these as a blank; the warning about them is meant for all but the spaces.
constexpr BlankCase kBlankCases[] = {
    {"Space", 0x20, false},
    {"NoBreakSpace", 0xA0, false},
    {"Letter", 'A', false},
    {"CyrillicLetter", 0xC9, false},
    {"DegreeSign", 0xB0, false},
    {"Guillemet", 0xAB, false},
    {"Tab", 0x09, false},
    {"Nul", 0x00, false},
    {"Backslash", 0x5C, true},
    {"Tilde", 0x7E, true},
    {"Delete", 0x7F, true},
    {"Control", 0x10, true},
    {"Euro", 0x88, true},
    {"UnusedByte", 0x98, true},
    {"CapitalUkrainianYe", 0xAA, true},
    {"CurrencySign", 0xA4, true},
};

class ShowsAsBlankCase : public testing::TestWithParam<BlankCase> {};

TEST_P(ShowsAsBlankCase, TellsACharacterWithoutGlyph) {
    EXPECT_EQ(lcd::ShowsAsBlank(GetParam().in), GetParam().blank);
}

INSTANTIATE_TEST_SUITE_P(Characters, ShowsAsBlankCase, testing::ValuesIn(kBlankCases),
                         named_cases::CaseName{});

struct LineCase {
    const char* name;
    std::u32string_view text;  // turned into Windows-1251
    std::u32string_view line;
};

constexpr LineCase kLineCases[] = {
    {"Empty", U"", U"dt ; "},
    {"OneLatin", U"A", U"dt 0x41; A"},
    {"Privet", U"Привет", U"dt 0xA8, 0x70, 0xB8, 0xB3, 0x65, 0xBF; Привет"},
    {"Zhki", U"ЖКИ", U"dt 0xA3, 0x4B, 0xA5; ЖКИ"},
    {"Yolka", U"Ёлка", U"dt 0xA2, 0xBB, 0xBA, 0x61; Ёлка"},
    {"Temp", U"Temp: 25", U"dt 0x54, 0x65, 0x6D, 0x70, 0x3A, 0x20, 0x32, 0x35; Temp: 25"},
    {"BlankedSignsKeptInComment", U"a\\b{c}~",
     U"dt 0x61, 0x20, 0x62, 0x20, 0x63, 0x20, 0x20; a\\b{c}~"},
    {"Semicolon", U";", U"dt 0x3B; ;"},
    {"SixteenCharacters", U"0123456789ABCDEF",
     U"dt 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x41, 0x42, 0x43, 0x44, "
     U"0x45, 0x46; 0123456789ABCDEF"},
    {"LeadingZeroAndNul", U"\t\0x"sv, U"dt 0x09, 0x00, 0x78; \t\0x"sv},
    {"CommentNotTrimmed", U"  a  ", U"dt 0x20, 0x20, 0x61, 0x20, 0x20;   a  "},
    {"DegreeSign", U"Щука 5°", U"dt 0xE2, 0x79, 0xBA, 0x61, 0x20, 0x35, 0xEF; Щука 5°"},
    {"GuillemetsAndEmDash", U"«Да» — 1",
     U"dt 0x22, 0xE0, 0x61, 0x22, 0x20, 0x2D, 0x20, 0x31; «Да» — 1"},
    {"YoAndNumero", U"ёЁ№", U"dt 0xB5, 0xA2, 0xCC; ёЁ№"},
};

class BuildLcdTableLineCase : public testing::TestWithParam<LineCase> {};

TEST_P(BuildLcdTableLineCase, BuildsTheLine) {
    const LineCase& c = GetParam();
    EXPECT_EQ(lcd::BuildLcdTableLine(Cp1251(c.text)), Cp1251(c.line));
}

INSTANTIATE_TEST_SUITE_P(Examples, BuildLcdTableLineCase, testing::ValuesIn(kLineCases),
                         named_cases::CaseName{});

TEST(BuildLcdTableLine, IsSevenPerCharacterPlusThreeLong) {
    EXPECT_EQ(lcd::BuildLcdTableLine("").size(), 5u);
    std::string text;
    for (std::size_t n = 1; n <= 300; ++n) {
        text += static_cast<char>(n * 37);  // walks over every byte value, NUL included
        EXPECT_EQ(lcd::BuildLcdTableLine(text).size(), 7 * n + 3) << "n = " << n;
    }
}

TEST(BuildLcdTableLine, CodesEveryByteAndRepeatsItRaw) {
    std::string text;
    for (unsigned b = 0; b < 256; ++b) text += static_cast<char>(b);
    const std::string line = lcd::BuildLcdTableLine(text);

    ASSERT_EQ(line.size(), 7 * text.size() + 3);
    ASSERT_EQ(line.substr(0, 3), "dt ");
    std::size_t at = 3;
    for (unsigned b = 0; b < 256; ++b) {
        SCOPED_TRACE("byte " + Hex(b));
        if (b > 0) {
            ASSERT_EQ(line.substr(at, 2), ", ");
            at += 2;
        }
        ASSERT_EQ(line.substr(at, 2), "0x");
        const std::string digits = line.substr(at + 2, 2);
        for (const char d : digits) {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(d)) || (d >= 'A' && d <= 'F'))
                << "not an upper-case hex digit: " << d;
        }
        EXPECT_EQ(std::stoul(digits, nullptr, 16), ExpectedLcdCode(b));
        at += 4;
    }
    EXPECT_EQ(line.substr(at, 2), "; ");
    EXPECT_EQ(line.substr(at + 2), text);
}

}  // namespace
