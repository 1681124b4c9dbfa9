/*
 * Exercises the functions that pair an order line, naming a segment letter at each position, with
 * a pattern line, holding a flag at the same position. Recognising an order line, reordering
 * flags, lighting segments and toggling one flag each get a table of cases, run through a
 * parameterized test. UTF-8 table texts pass through Win first, because positions count bytes and
 * the expected results need one byte per Cyrillic letter. Two plain tests cover high bytes and the
 * set of lit letters. No test depends on another having run.
 */
#include "segments/segments.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/named_cases.h"
#include "tests/win1251.h"

namespace {

using named_cases::operator<<;
using testing_win1251::Win;

// Probes the whole alphabet, not just the display letters, so a stray member such as h or z would
// show up in the result. The letters come out alphabetically whatever order they were inserted in,
// and expected values must be written that way.
std::string Lit(segments::LitSet set) {
    std::string letters;
    // The string_view leaves out the literal's terminating NUL, which iterating over the bare
    // array would include.
    for (const char c : std::string_view("abcdefghijklmnopqrstuvwxyz")) {
        if (set.contains(c)) letters += c;
    }
    return letters;
}

struct OrderLineCase {
    const char* name;
    std::string_view line;  // UTF-8
    bool isOrder;
};

// An order line needs each of the lower-case Latin letters a to g at least once, in any sequence
// and with any other text around them. The point p is neither required nor a substitute: "pbcdefg"
// has seven letters but fails for want of a.
constexpr OrderLineCase kOrderLineCases[] = {
    {"Plain", "abcdefg", true},
    {"Reversed", "gfedcba", true},
    {"Spaced", "a b c d e f g", true},
    {"FlagsBeforeLetters", "11100000 abcdefg", true},
    {"Labelled", "Например, abcdefgp", true},
    {"RepeatedLetters", "aabbccddeeffgg", true},
    {"Empty", "", false},
    {"UpperCase", "ABCDEFG", false},
    {"WithoutG", "abcdef", false},
    {"WithoutAPointInstead", "pbcdefg", false},
    {"WithoutFButH", "abcdeghp", false},
    {"CyrillicLookAlikes", "аbсdеfg", false},
    {"PatternLine", "Например, 11100000", false},
};

class IsOrderLineCase : public testing::TestWithParam<OrderLineCase> {};

TEST_P(IsOrderLineCase, NeedsEachOfAToG) {
    EXPECT_EQ(segments::IsOrderLine(Win(GetParam().line)), GetParam().isOrder);
}

// gtest needs the generated names to be distinct within the suite and limited to characters valid
// in a test name.
INSTANTIATE_TEST_SUITE_P(Lines, IsOrderLineCase, testing::ValuesIn(kOrderLineCases),
                         named_cases::CaseName{});

// `order` tells which position of `line` belongs to each letter; `newOrder` tells which letter's
// flag goes to each position of the result.
struct ReorderCase {
    const char* name;
    std::string_view line;  // all four UTF-8
    std::string_view order;
    std::string_view newOrder;
    std::string_view result;
};

// The result is as long as the shortest of the three inputs. At each position a letter a to z in
// the new order is looked up at its first occurrence in the current order, and the line's
// character there is taken; anything else copies the line's character from the same position. With
// line "1234", current order "bacd" and new order "dBca", d takes index 3, B copies index 1, c
// takes index 2 and a takes index 1, giving "4232".
constexpr ReorderCase kReorderCases[] = {
    {"LabelledFirst", "Например, 11100000", "Например, abcdefgp", "Например, pgfedcba",
     "Например, 00000111"},
    {"LabelledSecond", "Например, 01100000", "Например, abcdefgp", "Например, pgfedcba",
     "Например, 00000110"},
    {"Unlabelled", "11100000", "abcdefgp", "pgfedcba", "00000111"},
    {"LongLineCut", "1110000011", "abcdefgp", "pgfedcba", "00000111"},
    {"LabelAddressedByLetters", "Например, 11100000", "abcdefgp", "pgfedcba", "ремирпаН"},
    {"EqualOrdersCopyShortLine", "101", "abcdefgp", "abcdefgp", "101"},
    {"NewOrderLongerThanCurrent", "11111111", "abcdefg", "abcdefgp", "1111111"},
    {"CurrentOrderBoundsFreeText", "Label:1", "abc", "XYZ:abc", "Lab"},
    {"UpperCaseCopiedInPlace", "11100000", "abcdefgp", "Pgfedcba", "10000111"},
    {"RepeatedLetterInNewOrder", "10000000", "abcdefgp", "aabcdefg", "11000000"},
    {"RepeatedLetterInCurrentOrder", "0111", "aabc", "cbaa", "1100"},
    {"CharactersMovedUninterpreted", "x1y0", "abcd", "dcba", "0y1x"},
    {"CyrillicInNewOrderIsFreeText", "1234", "abcd", "аdсa", "1431"},
    {"ByteRangeEndsAreNoLetters", "1234", "`abc", "{cb`", "1434"},
    {"AnyLowerCaseLetterIsLookedUp", "1234", "zhqa", "ahzq", "4213"},
    {"EmptyLine", "", "abcdefgp", "pgfedcba", ""},
    {"EmptyCurrentOrder", "11100000", "", "pgfedcba", ""},
    {"EmptyNewOrder", "11100000", "abcdefgp", "", ""},
    // A letter the current order lacks, or one that points past the end of the line, gives '?'
    // at its place; the positions after it are unaffected.
    {"LetterMissingFromCurrentOrder", "1010", "abcd", "axcd", "1?10"},
    {"LetterPastEndOfLine", "10", "abcdefgp", "pa", "?1"},
    {"LetterPastEndOfShortLine", "1", "xxa", "a", "?"},
    {"UpperCaseIsNotLookedUp", "1234", "bacd", "dBca", "4232"},
};

class ReorderPatternLineCase : public testing::TestWithParam<ReorderCase> {};

TEST_P(ReorderPatternLineCase, MovesEachFlagToTheNewPosition) {
    const auto& c = GetParam();
    EXPECT_EQ(segments::ReorderPatternLine(Win(c.line), Win(c.order), Win(c.newOrder)),
              Win(c.result));
}

INSTANTIATE_TEST_SUITE_P(Lines, ReorderPatternLineCase, testing::ValuesIn(kReorderCases),
                         named_cases::CaseName{});

TEST(ReorderPatternLine, TreatsHighBytesAsFreeText) {
    // Bytes above 0x7F are negative as plain char; none of them may be taken for a letter.
    std::string newOrder;
    std::string line;
    for (int b = 0x80; b <= 0xFF; ++b) {
        newOrder += static_cast<char>(b);
        // Flipping bits below the top one keeps the line's bytes above 0x7F yet different from the
        // new order's byte at the same position, so copying from the wrong string would be
        // noticed.
        line += static_cast<char>(b ^ 0x55);
    }
    // The current order is as long as the line, so nothing is cut off, and holds only 'a', so a
    // high byte wrongly looked up would give '?', which the line never contains.
    EXPECT_EQ(segments::ReorderPatternLine(line, std::string(line.size(), 'a'), newOrder), line);
}

// `lit` is in the alphabetical form that Lit returns.
struct ShowCase {
    const char* name;
    std::string_view order;  // UTF-8
    std::string_view line;   // UTF-8
    std::string_view lit;
};

// A position lights its letter only if the line has exactly '1' there, and positions beyond the
// shorter text are ignored. In "2O1lI0 1" only indexes 2 and 7 qualify, giving c and p. An h in
// the order lights p. A repeated letter is lit if either of its positions is on, unlike the
// first-occurrence lookup used for reordering.
constexpr ShowCase kShowCases[] = {
    {"Seven", "Например, abcdefgp", "Например, 11100000", "abc"},
    {"One", "Например, abcdefgp", "Например, 01100000", "bc"},
    {"Eight", "abcdefgp", "11111111", "abcdefgp"},
    {"PointNamedH", "abcdefgh", "00000001", "p"},
    {"PointFirst", "pgfedcba", "10000000", "p"},
    {"ShortLine", "abcdefgp", "111", "abc"},
    {"LongLineTailIgnored", "ab", "0111", "b"},
    {"UpperCaseOrder", "ABCDEFGP", "11111111", ""},
    {"CyrillicLookAlikes", "аbсdеfg", "1111111", "bdfg"},
    {"OtherLettersNameNothing", "ijklmnoqrstuvwxyz", "11111111111111111", ""},
    {"RepeatedLetterLitBySecondPosition", "aabcdefg", "01000000", "a"},
    {"OnlyOneCountsAsOn", "abcdefgp", "2O1lI0 1", "cp"},
    {"EmptyOrder", "", "11111111", ""},
    {"EmptyLine", "abcdefgp", "", ""},
};

class ShowPatternOnSegmentsCase : public testing::TestWithParam<ShowCase> {};

TEST_P(ShowPatternOnSegmentsCase, LightsTheFlaggedSegments) {
    const auto& c = GetParam();
    EXPECT_EQ(Lit(segments::ShowPatternOnSegments(Win(c.order), Win(c.line))), c.lit);
}

INSTANTIATE_TEST_SUITE_P(Lines, ShowPatternOnSegmentsCase, testing::ValuesIn(kShowCases),
                         named_cases::CaseName{});

TEST(LitSet, HoldsOnlyTheEightDisplayLetters) {
    segments::LitSet set;
    EXPECT_TRUE(set.empty());
    // h and z are offered along with the eight valid letters to show that neither becomes a
    // member.
    for (const char c : std::string_view("abcdefghpz")) set.insert(c);
    EXPECT_EQ(Lit(set), "abcdefgp");
    EXPECT_FALSE(set.contains('h'));
    EXPECT_FALSE(set.contains('\0'));
    // The order names its eighth position h, which is lit as p, so both sets hold the same eight
    // letters.
    EXPECT_EQ(set, segments::ShowPatternOnSegments("abcdefgh", "11111111"));
}

// `letter` is passed as is, without Win, so it has to be plain ASCII.
struct ToggleCase {
    const char* name;
    std::string_view order;  // UTF-8
    std::string_view line;   // UTF-8
    char letter;
    std::string_view result;
};

// The letter's first occurrence in the order gives the position, and '0' and '1' swap there; any
// other character stays. In "aabcdefg" the letter a always means index 0, so "01000000" becomes
// "11000000" although index 1 is already on. The lookup is literal: p does not match an h in the
// order, even though such an h lights p on the display.
constexpr ToggleCase kToggleCases[] = {
    {"LabelledOn", "Например, abcdefgp", "Например, 11100000", 'd', "Например, 11110000"},
    {"LabelledOff", "Например, abcdefgp", "Например, 11110000", 'd', "Например, 11100000"},
    {"Point", "abcdefgp", "00000000", 'p', "00000001"},
    {"FirstOccurrenceOnly", "aabcdefg", "01000000", 'a', "11000000"},
    {"FirstOccurrenceOff", "aabcdefg", "11000000", 'a', "01000000"},
    {"NeitherZeroNorOne", "abcdefgp", "11x00000", 'c', "11x00000"},
    // No byte at the looked-up position: the line comes back as it was.
    {"LetterAbsent", "abcdefg", "11111110", 'p', "11111110"},
    {"PointNamedHIsNotFound", "abcdefgh", "00000000", 'p', "00000000"},
    {"PastEndOfLine", "abcdefgp", "111", 'e', "111"},
    {"EmptyLine", "abcdefgp", "", 'a', ""},
    {"EmptyOrder", "", "11100000", 'a', "11100000"},
    {"UpperCaseOrder", "ABCDEFGP", "00000000", 'a', "00000000"},
};

class ToggleSegmentBitCase : public testing::TestWithParam<ToggleCase> {};

// Comparing the whole line also proves that the label and the other flags are left untouched.
TEST_P(ToggleSegmentBitCase, FlipsOneFlag) {
    const auto& c = GetParam();
    EXPECT_EQ(segments::ToggleSegmentBit(Win(c.order), Win(c.line), c.letter), Win(c.result));
}

INSTANTIATE_TEST_SUITE_P(Lines, ToggleSegmentBitCase, testing::ValuesIn(kToggleCases),
                         named_cases::CaseName{});

}  // namespace
