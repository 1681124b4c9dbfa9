/*
 * Checks the seven-segment font from the glyph shapes up to the finished tables. Glyphs are turned
 * into strings of segment letters and compared with a table read from a fixture file, apart from a
 * short list of intended differences. Parameterized cases then fix how orders are read, how bits
 * are placed and inverted, how characters are named and how each output format is written. The
 * last test passes generated lines through the segment code's own functions, which must adopt the
 * order line, reorder the patterns and show the same glyphs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "font/glyphs.h"
#include "font/table.h"
#include "remap/order.h"
#include "segments/memory_list.h"
#include "segments/pattern_list.h"
#include "segments/segments.h"
#include "tests/named_cases.h"
#include "tests/support/memory_pattern_list.h"

namespace {

using named_cases::operator<<;

// ---- The glyphs against a published seven-segment font (tests/font/fixtures/README.md).

// The published table: character -> the letters of the segments it lights, "a" to "g" and "p".
// Its entry k is the character 32 + k, its bit i the segment "abcdefgp"[i] (DP-G-F-E-D-C-B-A).
std::map<char, std::string> PublishedFont() {
    // A file that can't be opened gives an empty text and so an empty map; the test of the table's
    // size is what reports it.
    std::ifstream file(DISPCODE_FONT_FIXTURES "/7-Segment-ASCII_BIN.txt");
    std::stringstream text;
    text << file.rdbuf();
    // The regex iterators point into this string and at the regex, so both are named locals that
    // outlive the loop, not temporaries.
    const std::string source = text.str();
    const std::regex item(R"(\b0b([01]{8}),)");
    std::map<char, std::string> font;
    int code = 32;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), item);
         it != std::sregex_iterator(); ++it, ++code) {
        const std::string bits = (*it)[1];
        std::string letters;
        for (int i = 0; i < 8; ++i) {
            // The digits are written with the highest bit first, so bit i is at text position 7 -
            // i. For "00111111", the entry of '0', i = 0 to 5 find a '1' and give "abcdef".
            if (bits[7 - i] == '1') letters += "abcdefgp"[i];
        }
        font[static_cast<char>(code)] = letters;
    }
    return font;
}

// The letters of the segments that a glyph lights, read through the pattern it gives in the
// order "abcdefgp", where position k of the binary digits is segment "abcdefgp"[k].
std::string LettersOf(font::Segments segments) {
    remap::Order order;
    // An EXPECT and not an ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns a string.
    EXPECT_FALSE(remap::ParseOrder("abcdefgp", order));
    const std::uint8_t value = font::Pattern(segments, order, false);
    std::string letters;
    for (int k = 0; k < 8; ++k) {
        // The first segment of the order is in the highest bit. The glyph of '1' gives 01100000,
        // where k = 1 and k = 2 find a one, so the result is "bc". Letters are added in the same
        // a-to-p sequence as in PublishedFont, so the two strings can be compared directly.
        if ((value >> (7 - k)) & 1u) letters += "abcdefgp"[k];
    }
    return letters;
}

// Where our glyph differs on purpose from the published one, and why; the shape must still
// read as the character.
struct Difference {
    char c;
    // Both shapes are segment letters in a-to-p sequence, the form that PublishedFont and
    // LettersOf return; "ga" would never match.
    const char* published;
    const char* ours;
    const char* reason;
};

constexpr Difference kDifferences[] = {
    {'?', "abegp", "abeg",
     "no glyph lights the point: it belongs to the digit on the left, and a seven-bit order has "
     "none"},
};

TEST(FontGlyphs, PublishedTableHasAllPrintableAscii) {
    const auto published = PublishedFont();
    // 96 entries are the codes 32 to 127. The two lookups below then catch a table that has the
    // right length but is shifted or read with its bits reversed.
    ASSERT_EQ(published.size(), 96u);
    EXPECT_EQ(published.at('0'), "abcdef");
    EXPECT_EQ(published.at('.'), "p");
}

TEST(FontGlyphs, EveryCharacterBothHoldIsLitAsPublishedButTheListedDifferences) {
    const auto published = PublishedFont();
    std::size_t shared = 0;
    for (const char c : font::GlyphCharacters()) {
        const auto it = published.find(c);
        // The degree sign has no published entry; the test of characters beyond ASCII covers it.
        if (it == published.end()) continue;
        ++shared;
        const std::string ours = LettersOf(*font::GlyphOf(static_cast<unsigned char>(c)));
        const Difference* difference = nullptr;
        for (const Difference& d : kDifferences) {
            if (d.c == c) difference = &d;
        }
        if (difference == nullptr) {
            EXPECT_EQ(ours, it->second) << "'" << c << "'";
        } else {
            // A listed difference is checked on both sides, so the entry fails when the fixture
            // changes, when our glyph changes, or when the two shapes become equal and the entry
            // is no longer needed.
            EXPECT_EQ(it->second, difference->published) << "'" << c << "'";
            EXPECT_EQ(ours, difference->ours) << "'" << c << "': " << difference->reason;
            EXPECT_NE(ours, it->second) << "'" << c << "' is no difference";
        }
    }
    // Without this, the test would pass with nothing compared if the two sets had no character in
    // common.
    EXPECT_GT(shared, 0u);
    for (const Difference& d : kDifferences) {
        // A listed character that has no glyph would never be reached by the loop above, and its
        // entry would go unchecked.
        EXPECT_NE(font::GlyphCharacters().find(d.c), std::string_view::npos) << "'" << d.c << "'";
    }
}

// The characters that the published table cannot have, drawn here.
TEST(FontGlyphs, CharactersBeyondAsciiAreDrawnAsListed) {
    const auto published = PublishedFont();
    std::string beyond;
    for (const char c : font::GlyphCharacters()) {
        if (published.count(c) == 0) beyond += c;
    }
    EXPECT_EQ(beyond, "\xB0");  // the degree sign of Windows-1251
    // The degree sign is given as 0xB0 here. Where the character comes from a char, the calls cast
    // it to unsigned char first, since a signed char would hold it as a negative number.
    EXPECT_EQ(LettersOf(*font::GlyphOf(0xB0)), "abfg");
}

TEST(FontGlyphs, SetHasTheDigitsTheHexLettersAndTheSignsAndNoDuplicate) {
    const std::string_view set = font::GlyphCharacters();
    for (const char c : std::string_view("0123456789AbCdEFHhIJLnoPqrStUuy-_=\xB0? ")) {
        EXPECT_NE(set.find(c), std::string_view::npos) << "'" << c << "'";
    }
    for (std::size_t k = 0; k < set.size(); ++k) {
        // find returns the first position of a character, so a second occurrence at k gives a
        // smaller number and fails.
        EXPECT_EQ(set.find(set[k]), k) << "'" << set[k] << "' twice";
        EXPECT_TRUE(font::GlyphOf(static_cast<unsigned char>(set[k])));
    }
    // Letters that seven segments cannot show, or only as another character.
    for (const char c : std::string_view("BDKMNOQTVWXZaegkmpsvwxz.,!")) {
        EXPECT_FALSE(font::GlyphOf(static_cast<unsigned char>(c))) << "'" << c << "'";
    }
    // Not one glyph lights the point.
    for (const char c : set) {
        EXPECT_EQ(*font::GlyphOf(static_cast<unsigned char>(c)) & 0x80, 0) << "'" << c << "'";
    }
}

// ---- Orders and patterns.

struct OrderCase {
    const char* name;
    const char* order;
    // Matching a fragment leaves the rest of the message free to change.
    const char* error;  // a fragment of the message, or nullptr when the order is taken
};

class FontOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(FontOrder, IsReadAsRemapReadsItAndNeedsTheSevenBars) {
    const OrderCase& c = GetParam();
    remap::Order order;
    const auto error = font::ReadFontOrder(c.order, order);
    if (c.error == nullptr) {
        // The streamed part is evaluated only when the check fails, which is when there is an
        // error to dereference.
        EXPECT_FALSE(error) << *error;
    } else {
        ASSERT_TRUE(error);
        EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    }
}

// The point is optional, the seven bars are not. "pfedcba" has seven names, as many as the
// accepted "gfedcba", but is refused because g is not among them, so counting the names would not
// be enough.
INSTANTIATE_TEST_SUITE_P(Cases, FontOrder,
                         testing::Values(OrderCase{"Eight", "pgfedcba", nullptr},
                                         OrderCase{"Seven", "gfedcba", nullptr},
                                         OrderCase{"UpperCaseWithDp", "DP-G-F-E-D-C-B-A", nullptr},
                                         OrderCase{"HForThePoint", "abcdefgh", nullptr},
                                         OrderCase{"LacksG", "pfedcba", "segment g is missing"},
                                         OrderCase{"PointOnly", "p", "segment a is missing"},
                                         OrderCase{"NoSegment", "abcdefgx", "\"x\" is no segment"},
                                         OrderCase{"Twice", "abcdefga", "named twice"},
                                         OrderCase{"Empty", "", "names no segment"}),
                         named_cases::CaseName{});

struct PatternCase {
    const char* name;
    const char* order;
    char c;
    bool invert;
    const char* bits;  // most significant first, as many as the order has segments
};

class FontPattern : public testing::TestWithParam<PatternCase> {};

// The expected bits are written from the letters of each glyph by hand: position k of the
// order is lit when the glyph has that segment.
TEST_P(FontPattern, PutsEachSegmentAtItsBitAndInvertsOnlyTheOrdersBits) {
    const PatternCase& c = GetParam();
    remap::Order order;
    ASSERT_FALSE(font::ReadFontOrder(c.order, order));
    const std::uint8_t value =
        font::Pattern(*font::GlyphOf(static_cast<unsigned char>(c.c)), order, c.invert);
    const std::string bits = c.bits;
    unsigned expected = 0;
    // Reads the digits as a binary number, highest first. A seven-digit string leaves bit 7 at
    // zero, so "1111111" is 0x7F, and a pattern inverted over the whole byte (0xFF) would fail.
    for (const char b : bits) expected = expected * 2 + (b == '1');
    EXPECT_EQ(value, expected);
}

// For '7', which lights a, b and c, the order "cbapgfed" puts all three in the top bits: 11100000.
// For '1' in "pgfedcba", b and c give 00000110, and inverting all eight bits gives 11111001.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontPattern,
    testing::Values(PatternCase{"ZeroPgfedcba", "pgfedcba", '0', false, "00111111"},
                    PatternCase{"ZeroAbcdefgp", "abcdefgp", '0', false, "11111100"},
                    PatternCase{"TwoDpAbcdefg", "DP-A-B-C-D-E-F-G", '2', false, "01101101"},
                    PatternCase{"SevenScrambled", "cbapgfed", '7', false, "11100000"},
                    PatternCase{"OneInverted", "pgfedcba", '1', true, "11111001"},
                    PatternCase{"SpaceInverted", "pgfedcba", ' ', true, "11111111"},
                    PatternCase{"SevenBitsKeepBit7Clear", "gfedcba", ' ', true, "1111111"},
                    PatternCase{"SevenBitsA", "abcdefg", 'A', false, "1110111"},
                    PatternCase{"DegreeHForPoint", "hgfedcba", '\xB0', false, "01100011"},
                    PatternCase{"MinusInverted", "abcdefg", '-', true, "1111110"}),
    named_cases::CaseName{});

// ---- Names and entries.

struct NameCase {
    const char* name;
    unsigned char c;
    // The escapes here are spelled out as text: the name of Nul is a backslash, x and two zeros
    // between quotes. No real null byte cuts the expected string short.
    const char* shown;
};

class FontCharacterName : public testing::TestWithParam<NameCase> {};

TEST_P(FontCharacterName, IsAQuotedCharacterThatNoCommentOrLineSpliceBreaks) {
    EXPECT_EQ(font::CharacterName(GetParam().c), GetParam().shown);
}

// Control characters, Delete and the no-break space become hex escapes, while the visible bytes
// 0xB0 and 0xFF stay as they are. The backslash and the apostrophe are escaped as in a C character
// literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontCharacterName,
    testing::Values(NameCase{"Digit", '0', "'0'"}, NameCase{"Space", ' ', "' '"},
                    NameCase{"Backslash", '\\', "'\\\\'"}, NameCase{"Apostrophe", '\'', "'\\''"},
                    NameCase{"Star", '*', "'*'"}, NameCase{"Nul", 0x00, "'\\x00'"},
                    NameCase{"Escape", 0x1B, "'\\x1B'"}, NameCase{"Delete", 0x7F, "'\\x7F'"},
                    NameCase{"NoBreakSpace", 0xA0, "'\\xA0'"}, NameCase{"Degree", 0xB0, "'\xB0'"},
                    NameCase{"CyrillicYa", 0xFF, "'\xFF'"}),
    named_cases::CaseName{});

// Gives one entry per character in the order of the text, so a test can index the entries by
// position; repeated characters are not merged.
std::vector<font::Entry> EntriesOf(std::string_view chars) {
    std::vector<font::Entry> entries;
    for (const char c : chars) entries.push_back(font::EntryOf(static_cast<unsigned char>(c)));
    return entries;
}

TEST(FontEntries, CharacterWithoutAGlyphIsBlankAndNamed) {
    const auto entries = EntriesOf("1x2\xC6");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(LettersOf(entries[0].segments), "bc");
    EXPECT_EQ(entries[0].name, "'1'");
    EXPECT_EQ(entries[1].segments, 0);
    // The name is kept although the pattern is blank, so the character still has its place and its
    // comment in the table.
    EXPECT_EQ(entries[1].name, "'x'");
    EXPECT_EQ(LettersOf(entries[2].segments), "abdeg");
    EXPECT_EQ(entries[3].segments, 0);
    EXPECT_EQ(entries[3].name, "'\xC6'");
}

TEST(FontEntries, AsciiTableIsIndexedByCodeAndBlankWhereNoGlyphIs) {
    const auto entries = font::AsciiEntries();
    ASSERT_EQ(entries.size(), 128u);
    const auto published = PublishedFont();
    for (unsigned code = 0; code < 128; ++code) {
        const char c = static_cast<char>(code);
        // The name is checked for all 128 codes, control characters included, whether or not there
        // is a glyph.
        EXPECT_EQ(entries[code].name, font::CharacterName(static_cast<unsigned char>(code)));
        const bool ours = font::GlyphCharacters().find(c) != std::string_view::npos;
        bool differs = false;
        // A character with an intended difference is left out of the comparison below, since the
        // published shape is known not to match; its own shape is checked in the test that goes
        // through the list.
        for (const Difference& d : kDifferences) differs = differs || d.c == c;
        if (!ours) {
            EXPECT_EQ(entries[code].segments, 0) << code;
        } else if (!differs) {
            EXPECT_EQ(LettersOf(entries[code].segments), published.at(c)) << code;
        }
    }
}

struct ArrayNameCase {
    const char* name;
    const char* array;
    bool taken;
};

class FontArrayName : public testing::TestWithParam<ArrayNameCase> {};

TEST_P(FontArrayName, IsACIdentifier) {
    // CheckArrayName returns an error or nothing, so the negation is true for an accepted name.
    EXPECT_EQ(!font::CheckArrayName(GetParam().array), GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(Cases, FontArrayName,
                         testing::Values(ArrayNameCase{"Plain", "font", true},
                                         ArrayNameCase{"Underscores", "_seg7_font2", true},
                                         ArrayNameCase{"Empty", "", false},
                                         ArrayNameCase{"Digit", "7seg", false},
                                         ArrayNameCase{"Space", "seg font", false},
                                         ArrayNameCase{"Bracket", "font[2]", false},
                                         ArrayNameCase{"Cyrillic", "\xF8\xF0\xE8\xF4\xF2", false}),
                         named_cases::CaseName{});

// ---- The tables, line by line.

struct TableCase {
    const char* name;
    const char* order;
    font::Format format;
    font::Radix radix;
    bool invert;
    const char* chars;
    // The complete output, with the opening and closing lines where the format has them; a missing
    // or extra line fails as well.
    std::vector<std::string> lines;
};

class FontTable : public testing::TestWithParam<TableCase> {};

TEST_P(FontTable, WritesEachEntryWithItsCommentInTheFormatsSyntax) {
    const TableCase& c = GetParam();
    remap::Order order;
    ASSERT_FALSE(font::ReadFontOrder(c.order, order));
    font::Layout layout;
    layout.format = c.format;
    layout.radix = c.radix;
    layout.invert = c.invert;
    // The name shows up in the C and Arduino cases alone; the expected lines of the other formats
    // have no array around them.
    layout.name = "seg7";
    EXPECT_EQ(font::TableLines(EntriesOf(c.chars), order, layout), c.lines);
}

using font::Format;
using font::Radix;

// Inversion comes before the hex form: 'F' lights a, e, f and g, which is 01110001 in "pgfedcba",
// then 10001110, written 0x8E. A seven-segment order gives seven binary digits. In the plain
// lines, names are padded so that the patterns stand under the order line: "'7'" takes four spaces
// and the longer "'\\\\'" three. An empty character list still gives the array's opening and
// closing lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontTable,
    testing::Values(
        TableCase{"CBinary",
                  "pgfedcba",
                  Format::kC,
                  Radix::kBinary,
                  false,
                  "01",
                  {"const unsigned char seg7[] = {", "    0b00111111, /* '0' */",
                   "    0b00000110, /* '1' */", "};"}},
        TableCase{
            "CHexInverted",
            "pgfedcba",
            Format::kC,
            Radix::kHex,
            true,
            "0F",
            {"const unsigned char seg7[] = {", "    0xC0, /* '0' */", "    0x8E, /* 'F' */", "};"}},
        TableCase{"CSevenBits",
                  "abcdefg",
                  Format::kC,
                  Radix::kBinary,
                  false,
                  "-",
                  {"const unsigned char seg7[] = {", "    0b0000001, /* '-' */", "};"}},
        TableCase{
            "Arduino",
            "abcdefgp",
            Format::kArduino,
            Radix::kBinary,
            false,
            "4 ",
            {"const byte seg7[] = {", "    B01100110, // '4'", "    B00000000, // ' '", "};"}},
        TableCase{"RetlwBinary",
                  "pgfedcba",
                  Format::kRetlw,
                  Radix::kBinary,
                  false,
                  "Hh",
                  {"\tretlw b'01110110' ; 'H'", "\tretlw b'01110100' ; 'h'"}},
        TableCase{"RetlwHex",
                  "pgfedcba",
                  Format::kRetlw,
                  Radix::kHex,
                  false,
                  "9",
                  {"\tretlw 0x6F ; '9'"}},
        TableCase{
            "Dt", "pgfedcba", Format::kDt, Radix::kHex, false, "\xB0", {"\tdt 0x63 ; '\xB0'"}},
        TableCase{"DbInverted",
                  "gfedcba",
                  Format::kDb,
                  Radix::kBinary,
                  true,
                  "_",
                  {"\tdb b'1110111' ; '_'"}},
        TableCase{"LinesUnderTheirOrderLine",
                  "DP-G-F-E-D-C-B-A",
                  Format::kLines,
                  Radix::kBinary,
                  false,
                  "7\\",
                  {"       pgfedcba", "'7'    00000111", "'\\\\'   00000000"}},
        TableCase{"NoEntries",
                  "abcdefg",
                  Format::kArduino,
                  Radix::kBinary,
                  false,
                  "",
                  {"const byte seg7[] = {", "};"}}),
    named_cases::CaseName{});

// ---- The lines as the window takes them: pasted into the pattern list, the order line goes
// into the order field and the entries stay; the window's reordering into another order under
// the same label gives the entries of that order, and each entry shows its glyph.

struct WindowCase {
    const char* name;
    const char* order;
    const char* newOrder;
    bool invert;
};

class FontLinesInTheWindow : public testing::TestWithParam<WindowCase> {};

// Ends each line with CR LF, the last one too. The reordered list's text is compared with this
// form, so both must end their lines alike.
std::string Text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

TEST_P(FontLinesInTheWindow, AdoptTheOrderReorderAndShowEachGlyph) {
    const WindowCase& c = GetParam();
    remap::Order order;
    remap::Order newOrder;
    ASSERT_FALSE(font::ReadFontOrder(c.order, order));
    ASSERT_FALSE(font::ReadFontOrder(c.newOrder, newOrder));
    font::Layout layout;
    layout.format = font::Format::kLines;
    layout.invert = c.invert;
    const auto entries = EntriesOf(font::GlyphCharacters());
    const auto lines = font::TableLines(entries, order, layout);
    // The expected result is generated straight in the new order from the same entries, so
    // reordering the old lines must give the same text as writing the table anew.
    const auto wanted = font::TableLines(entries, newOrder, layout);

    segments_testing::MemoryPatternList memo1(Text(lines));
    // The field starts with an order that differs from the ones under test, so the check below
    // can't pass unless the order line was really taken over.
    segments::MemoryTextField edit1("abcdefgp");
    ASSERT_TRUE(segments::AdoptOrderLine(memo1, edit1));
    EXPECT_EQ(edit1.Text(), lines[0]);
    // The order line has left the list, so line k is now the pattern of entry k. The loop at the
    // end relies on this.
    ASSERT_EQ(memo1.Count(), static_cast<int>(entries.size()));

    const segments::MemoryTextField edit2(wanted[0]);
    segments_testing::MemoryPatternList memo2;
    segments::ReorderPatternList(memo1, edit1, edit2, memo2);
    // wanted[0] went into the target order field; the list itself should receive just the
    // patterns, hence the comparison from the second line on.
    EXPECT_EQ(memo2.Text(), Text(std::vector<std::string>(wanted.begin() + 1, wanted.end())));

    for (std::size_t k = 0; k < entries.size(); ++k) {
        const segments::LitSet lit = segments::ShowPatternOnSegments(edit1.Text(), memo1.Line(k));
        const std::string letters = LettersOf(entries[k].segments);
        // The point is left out: the seven-segment order has none.
        for (const char s : std::string_view("abcdefg")) {
            const bool on = letters.find(s) != std::string::npos;
            // The segment display takes a one bit as lit and knows nothing of inversion, so an
            // inverted table shows the opposite of the glyph. For '1' inverted, b and c must be
            // dark and the other five bars lit.
            EXPECT_EQ(lit.contains(s), on != c.invert) << entries[k].name << " " << s;
        }
    }
}

// The cases move the point from the highest bit to the lowest, do without it, and move it from the
// highest bit into the middle of the pattern.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontLinesInTheWindow,
    testing::Values(WindowCase{"PointHighToPointLow", "pgfedcba", "abcdefgp", false},
                    WindowCase{"SevenBitsInverted", "gfedcba", "abcdefg", true},
                    WindowCase{"Scrambled", "DP-A-B-C-D-E-F-G", "cbapgfed", false}),
    named_cases::CaseName{});

}  // namespace
