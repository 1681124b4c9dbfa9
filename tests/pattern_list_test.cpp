/*
 * Checks the line view over CR LF text, the edits made through it, and the functions that work on
 * a list and an order field: taking order lines off the top, reordering a whole list, and showing
 * or toggling the caret line. Cases are mostly table rows with the text and caret before and the
 * expected state after. Cyrillic texts are written in UTF-8 and pass through Win both on the way
 * in and for the expected value, so caret offsets count bytes of the converted text. Edits are
 * also observed from inside the change notification, because the adoption runs there and itself
 * deletes lines of the list that is notifying.
 */
#include "segments/pattern_list.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "segments/memory_list.h"
#include "tests/named_cases.h"
#include "tests/support/memory_pattern_list.h"
#include "tests/win1251.h"

namespace {

using named_cases::operator<<;
using segments::MemoryTextField;
using segments_testing::MemoryPatternList;
using testing_win1251::Win;

// Collects the lit letters by walking kDisplayLetters, so the result has one fixed order whatever
// the order field says. Flags 01100001 under the order abcdefgp give "bcp", and a set with nothing
// lit gives an empty string.
std::string Lit(segments::LitSet set) {
    std::string letters;
    for (const char c : segments::kDisplayLetters) {
        if (set.contains(c)) letters += c;
    }
    return letters;
}

// What the view reads: Count() lines, each by Line(i).
std::vector<std::string> Lines(const MemoryPatternList& list) {
    // Holds copies of the lines, so a reading taken inside a notification stays as it was when the
    // list is edited later.
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Line(i));
    return lines;
}

// The counted lines of a CR LF text, worked out afresh: split at every break, and the empty
// piece after a final break (or the one piece of an empty text) is no line.
std::vector<std::string> CountedLines(std::string_view text) {
    // Starting with one empty piece lets an empty text take the same path as the rest: that piece
    // is still empty at the end and is dropped.
    std::vector<std::string> pieces(1);
    for (std::size_t k = 0; k < text.size(); ++k) {
        // substr cuts its length at the end of the text, so a last lone character compares as
        // unequal instead of being read past. The extra ++k steps over the LF; a CR or LF on its
        // own stays part of the line.
        if (text.substr(k, 2) == "\r\n") {
            pieces.emplace_back();
            ++k;
        } else {
            pieces.back() += text[k];
        }
    }
    // Drops one piece at most. "x\r\n\r\n" splits into "x", "" and "", and the two lines left are
    // "x" and the empty one.
    if (pieces.back().empty()) pieces.pop_back();
    return pieces;
}

// The line view over a CR LF text

struct ViewCase {
    const char* name;
    std::string_view text;
    // Must equal the number of entries in lines, since the test indexes lines up to this count.
    int count;
    std::vector<std::string_view> lines;
};

const ViewCase kViewCases[] = {
    {"Empty", "", 0, {}},
    {"OneLine", "x", 1, {"x"}},
    {"OneLineWithBreak", "x\r\n", 1, {"x"}},
    {"TwoBreaksGiveAnEmptySecondLine", "x\r\n\r\n", 2, {"x", ""}},
    {"OnlyABreak", "\r\n", 1, {""}},
    {"EmptyLineInside", "a\r\n\r\nb", 3, {"a", "", "b"}},
    {"TwoLines", "a\r\nb", 2, {"a", "b"}},
    {"LongLineIsOneLine",
     "0123456789012345678901234567890123456789012345678901234567890123456789"
     "0123456789012345678901234567890123456789\r\nx",
     2,
     {"0123456789012345678901234567890123456789012345678901234567890123456789"
      "0123456789012345678901234567890123456789",
      "x"}},
};

class LineViewCase : public testing::TestWithParam<ViewCase> {};

TEST_P(LineViewCase, CountsAndReadsLines) {
    const auto& c = GetParam();
    const MemoryPatternList list{std::string(c.text)};
    ASSERT_EQ(list.Count(), c.count);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(list.Line(i), c.lines[i]) << "line " << i;
    // The final empty line and lines that do not exist all read as empty.
    EXPECT_EQ(list.Line(c.count), "");
    EXPECT_EQ(list.Line(c.count + 1), "");
    EXPECT_EQ(list.Line(-1), "");
}

INSTANTIATE_TEST_SUITE_P(Texts, LineViewCase, testing::ValuesIn(kViewCases),
                         named_cases::CaseName{});

// Selects which fields of a row matter: Delete uses index, Replace uses index and the first entry
// of lines, SetLines uses lines alone.
enum class Op { Delete, Replace, SetLines };

struct EditCase {
    const char* name;
    std::string_view text;
    std::size_t caret;
    Op op;
    int index;
    std::vector<std::string> lines;  // the one line that Replace writes, or what SetLines sets
    std::string_view textAfter;
    // Follows the operation, not the caret before: the start of the deleted line's place, the end
    // of the text a replacement wrote, or 0 after SetLines. An edit that is refused leaves the
    // caret where it was.
    std::size_t caretAfter;
    // True for an edit that was carried out even if the text came out the same, as in
    // ReplaceWithSameText; false for an index that was refused.
    bool notifies;
};

const EditCase kEditCases[] = {
    {"DeleteFirst", "a\r\nb\r\nc", 7, Op::Delete, 0, {}, "b\r\nc", 0, true},
    {"DeleteMiddle", "a\r\nb\r\nc", 0, Op::Delete, 1, {}, "a\r\nc", 3, true},
    {"DeleteLastLosesCharactersOnly", "a\r\nb\r\nc", 0, Op::Delete, 2, {}, "a\r\nb\r\n", 6, true},
    {"DeleteLastBeforeFinalBreak", "a\r\nb\r\n", 0, Op::Delete, 1, {}, "a\r\n", 3, true},
    {"DeleteOnlyLine", "xyz", 2, Op::Delete, 0, {}, "", 0, true},
    {"DeleteEmptyLineInside", "a\r\n\r\nb", 6, Op::Delete, 1, {}, "a\r\nb", 3, true},
    {"DeleteFinalEmptyLine", "a\r\n", 1, Op::Delete, 1, {}, "a\r\n", 1, false},
    {"DeleteBeyond", "a\r\nb", 1, Op::Delete, 5, {}, "a\r\nb", 1, false},
    {"DeleteNegative", "a\r\nb", 1, Op::Delete, -1, {}, "a\r\nb", 1, false},
    {"ReplaceFirst", "a\r\nb", 4, Op::Replace, 0, {"xyz"}, "xyz\r\nb", 3, true},
    {"ReplaceLast", "a\r\nb", 0, Op::Replace, 1, {"xyz"}, "a\r\nxyz", 6, true},
    {"ReplaceKeepsBreak", "a\r\nbc\r\n", 0, Op::Replace, 1, {""}, "a\r\n\r\n", 3, true},
    {"ReplaceFinalEmptyLine", "a\r\n", 0, Op::Replace, 1, {"z"}, "a\r\nz", 4, true},
    {"ReplaceOnEmptyField", "", 0, Op::Replace, 0, {"z"}, "z", 1, true},
    {"ReplaceWithSameText", "ab\r\nc", 0, Op::Replace, 0, {"ab"}, "ab\r\nc", 2, true},
    {"ReplaceBeyondFinalEmptyLine", "a\r\n", 1, Op::Replace, 2, {"z"}, "a\r\n", 1, false},
    {"ReplaceBeyondLastLine", "a", 1, Op::Replace, 1, {"z"}, "a", 1, false},
    {"ReplaceNegative", "a", 0, Op::Replace, -1, {"z"}, "a", 0, false},
    {"SetLinesIntoEmpty", "", 0, Op::SetLines, 0, {"y"}, "y\r\n", 0, true},
    {"SetLinesReplaceText",
     "x\r\nz",
     3,
     Op::SetLines,
     0,
     {"a", "", "b"},
     "a\r\n\r\nb\r\n",
     0,
     true},
    {"SetLinesAfterUnfinishedLine", "x", 1, Op::SetLines, 0, {"y"}, "y\r\n", 0, true},
    {"SetOneEmptyLine", "x\r\n", 3, Op::SetLines, 0, {""}, "\r\n", 0, true},
    {"SetNoLines", "a\r\nb", 2, Op::SetLines, 0, {}, "", 0, true},
    {"SetNoLinesOnEmpty", "", 0, Op::SetLines, 0, {}, "", 0, true},
};

class LineEditCase : public testing::TestWithParam<EditCase> {};

// What one change notification saw. The notification fills it by position, so the order of the
// fields matters.
struct Seen {
    std::string text;
    std::size_t caret;
    std::vector<std::string> lines;
    int caretLine;
};

TEST_P(LineEditCase, ChangesTextCaretAndLines) {
    const auto& c = GetParam();
    MemoryPatternList list{std::string(c.text)};
    // The caret is set before onChange is attached, so whatever SetCaret does cannot add an entry
    // to seen.
    list.SetCaret(c.caret);
    // Every line read once before the edit, as a handler does, so that whatever the view keeps
    // from that reading is there when the edit comes.
    ASSERT_EQ(Lines(list), CountedLines(c.text));
    // The change notification must already see the finished edit, caret and lines included:
    // the window's handler reads the list from inside it.
    std::vector<Seen> seen;
    list.onChange = [&] {
        seen.push_back({list.Text(), list.Caret(), Lines(list), list.CaretLine()});
    };

    switch (c.op) {
        case Op::Delete:
            list.DeleteLine(c.index);
            break;
        case Op::Replace:
            // at() throws for a Replace row that was written without a line, where operator[]
            // would read past the end.
            list.ReplaceLine(c.index, c.lines.at(0));
            break;
        case Op::SetLines:
            list.SetLines(c.lines);
            break;
    }

    EXPECT_EQ(list.Text(), c.textAfter);
    EXPECT_EQ(list.Caret(), c.caretAfter);
    const std::vector<std::string> linesAfter = CountedLines(c.textAfter);
    EXPECT_EQ(list.Count(), static_cast<int>(linesAfter.size()));
    EXPECT_EQ(Lines(list), linesAfter);
    EXPECT_EQ(list.Line(list.Count()), "");
    // The caret line as a view that never saw the text before finds it.
    MemoryPatternList fresh{list.Text()};
    fresh.SetCaret(list.Caret());
    EXPECT_EQ(list.CaretLine(), fresh.CaretLine());
    if (c.notifies) {
        // Exactly one notification per edit, asserted so that the test stops before seen[0] is
        // read from an empty vector.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, c.textAfter);
        EXPECT_EQ(seen[0].caret, list.Caret());
        EXPECT_EQ(seen[0].lines, linesAfter);
        EXPECT_EQ(seen[0].caretLine, fresh.CaretLine());
    } else {
        EXPECT_TRUE(seen.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, LineEditCase, testing::ValuesIn(kEditCases),
                         named_cases::CaseName{});

struct CaretCase {
    const char* name;
    std::string_view text;
    std::size_t caret;
    // May equal Count(): with the caret after the break of "ab\r\n" the caret line is 1, though
    // just one line is counted.
    int line;
};

constexpr CaretCase kCaretCases[] = {
    {"EmptyField", "", 0, 0},
    {"StartOfText", "ab\r\ncd", 0, 0},
    {"EndOfFirstLine", "ab\r\ncd", 2, 0},
    {"StartOfSecondLine", "ab\r\ncd", 4, 1},
    {"EndOfText", "ab\r\ncd", 6, 1},
    {"FinalEmptyLine", "ab\r\n", 4, 1},
    {"EmptyLineInside", "a\r\n\r\nb", 3, 1},
    {"LineAfterEmptyLine", "a\r\n\r\nb", 5, 2},
    {"CaretClampedToText", "ab\r\ncd", 100, 1},
};

class CaretLineCase : public testing::TestWithParam<CaretCase> {};

TEST_P(CaretLineCase, IsTheLineHoldingTheCaret) {
    MemoryPatternList list{std::string(GetParam().text)};
    list.SetCaret(GetParam().caret);
    EXPECT_EQ(list.CaretLine(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Carets, CaretLineCase, testing::ValuesIn(kCaretCases),
                         named_cases::CaseName{});

// Order-line adoption

// Memo1 and Edit1 wired as the window wires them: every change of the list runs the adoption.
struct Window {
    // The text is there before the wiring, as the memo's initial contents are.
    explicit Window(std::string text = {}) : memo1(std::move(text)) {
        // Captures this, so the callback stays valid only while the window keeps its address; the
        // deleted copy operations below guarantee that.
        memo1.onChange = [this] {
            // Counted before the adoption runs, and each deletion made by the adoption comes
            // through here again, so nested changes are counted too.
            ++changes;
            segments::AdoptOrderLine(memo1, edit1);
        };
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    MemoryPatternList memo1;
    MemoryTextField edit1{Win("Например, abcdefgp")};
    int changes = 0;
};

struct AdoptCase {
    const char* name;
    std::string_view text;  // UTF-8, the pasted text of Memo1
    bool adopted;
    // The adopted line goes in whole, with its label or flags, and replaces the old text. Without
    // an adoption the initial contents remain.
    std::string_view edit1;  // UTF-8
    std::string_view textAfter;
};

// The run of order lines must start at the first line, and its last one wins: "abcdefgp" above
// "pgfedcba" leaves "pgfedcba" in the field. The run ends at the first line that is no order, so
// an order below a pattern or below an empty line stays in the list.
constexpr AdoptCase kAdoptCases[] = {
    {"LabelledOrderAbovePatterns", "Например, abcdefgp\r\nНапример, 11100000\r\nНапример, 01100000",
     true, "Например, abcdefgp", "Например, 11100000\r\nНапример, 01100000"},
    {"RunOfTwoOrders", "abcdefgp\r\npgfedcba\r\n11100000", true, "pgfedcba", "11100000"},
    {"RunUpToTheEnd", "abcdefg\r\ngfedcba\r\na b c d e f g\r\n", true, "a b c d e f g", ""},
    {"RunStopsAtFirstPattern", "abcdefg\r\n0000\r\ngfedcba", true, "abcdefg", "0000\r\ngfedcba"},
    {"FlagsAdoptedWithTheLetters", "11100000 abcdefg\r\n1", true, "11100000 abcdefg", "1"},
    {"OnlyLine", "abcdefg", true, "abcdefg", ""},
    {"InitialContents", "Например, 11100000\r\nНапример, 01100000", false, "Например, abcdefgp",
     "Например, 11100000\r\nНапример, 01100000"},
    {"OrderBelowFirstLineStays", "11100000\r\nabcdefgp", false, "Например, abcdefgp",
     "11100000\r\nabcdefgp"},
    {"EmptyFirstLine", "\r\nabcdefgp", false, "Например, abcdefgp", "\r\nabcdefgp"},
    {"UpperCaseIsNoOrder", "ABCDEFG\r\n1", false, "Например, abcdefgp", "ABCDEFG\r\n1"},
    {"EmptyField", "", false, "Например, abcdefgp", ""},
};

enum class Trigger { DirectCall, ChangeEvent };

class AdoptOrderLineCase : public testing::TestWithParam<std::tuple<AdoptCase, Trigger>> {};

TEST_P(AdoptOrderLineCase, TakesTheRunOfOrderLinesOffTheTop) {
    const auto& [c, trigger] = GetParam();
    const std::string text = Win(c.text);

    // A Window can be neither copied nor moved, so it is built in place, and only for the change
    // event. The two pointers then let both triggers share the checks below.
    std::optional<Window> window;
    MemoryPatternList plainList{text};
    MemoryTextField plainEdit{Win("Например, abcdefgp")};
    MemoryPatternList* list = &plainList;
    MemoryTextField* edit1 = &plainEdit;
    if (trigger == Trigger::DirectCall) {
        // The return value can be checked only on this path, since the window's callback discards
        // it.
        EXPECT_EQ(segments::AdoptOrderLine(plainList, plainEdit), c.adopted);
    } else {
        // A paste: the change event runs the adoption, and each deletion runs it again, nested.
        window.emplace();
        // The window was built empty, so this assignment is its first change and starts the
        // adoption.
        window->memo1.SetText(text);
        list = &window->memo1;
        edit1 = &window->edit1;
    }

    EXPECT_EQ(edit1->Text(), Win(c.edit1));
    EXPECT_EQ(list->Text(), Win(c.textAfter));
    if (c.adopted) {
        EXPECT_EQ(list->Caret(), 0u);
    }
    // Whatever change comes next finds no order line left.
    EXPECT_FALSE(segments::AdoptOrderLine(*list, *edit1));
}

INSTANTIATE_TEST_SUITE_P(
    Pastes, AdoptOrderLineCase,
    testing::Combine(testing::ValuesIn(kAdoptCases),
                     testing::Values(Trigger::DirectCall, Trigger::ChangeEvent)),
    [](const auto& info) {
        // The parameter is a tuple without a name member, so CaseName does not fit here. Each row
        // appears once per trigger, and the suffix keeps the two case names distinct, as
        // GoogleTest requires.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Trigger::DirectCall ? "_Direct" : "_ChangeEvent");
    });

TEST(AdoptOrderLine, TypedOrderIsAdoptedWhenItsLineHoldsAllSeven) {
    Window window;
    for (const char key : std::string_view("abcdefgp")) {
        // Appends to what the list holds now, not to what was typed so far: once the adoption has
        // emptied the list, the next key starts a new line.
        window.memo1.SetText(window.memo1.Text() + key);
        if (key == 'f') {
            EXPECT_EQ(window.memo1.Text(), "abcdef");
        }
    }
    // The letter g completes the seven, so the line is adopted before p arrives. The p then stands
    // alone in the emptied list and is no order.
    EXPECT_EQ(window.edit1.Text(), "abcdefg");
    EXPECT_EQ(window.memo1.Text(), "p");
}

TEST(AdoptOrderLine, DeletingTheLineAboveAdoptsTheOrderBelow) {
    Window window;
    // The paste adopts nothing, because the order is not on the first line. The assertion after it
    // makes sure that the deletion is what triggers the adoption.
    window.memo1.SetText("11100000\r\nabcdefgp\r\n01100000");
    ASSERT_EQ(window.edit1.Text(), Win("Например, abcdefgp"));

    window.memo1.DeleteLine(0);

    EXPECT_EQ(window.edit1.Text(), "abcdefgp");
    EXPECT_EQ(window.memo1.Text(), "01100000");
    EXPECT_EQ(window.memo1.Caret(), 0u);
}

TEST(AdoptOrderLine, NestedRunsAdoptEachLineOnce) {
    // Every adopted line is deleted exactly once, so the change event fires once for the paste
    // and once per order line, however the loop and the nesting share the work.
    Window window;
    window.memo1.SetText("abcdefg\r\nbcdefga\r\ncdefgab\r\n1");
    EXPECT_EQ(window.edit1.Text(), "cdefgab");
    EXPECT_EQ(window.memo1.Text(), "1");
    // One change for the paste and three for the deleted order lines.
    EXPECT_EQ(window.changes, 4);
}

// Reordering the whole list

struct ListCase {
    const char* name;
    std::string_view source;  // all UTF-8
    std::string_view order;
    std::string_view newOrder;
    std::string_view targetBefore;
    std::string_view targetAfter;
};

// From abcdefgp to pgfedcba the flags are mirrored: 11100000 becomes 00000111 and 01100000 becomes
// 00000110. Labels are carried over, and each result line ends with a break even where the source
// has none. If either order is empty, each counted line still gives a line, but an empty one.
constexpr ListCase kListCases[] = {
    {"InitialContents", "Например, 11100000\r\nНапример, 01100000", "Например, abcdefgp",
     "Например, pgfedcba", "", "Например, 00000111\r\nНапример, 00000110\r\n"},
    {"TargetClearedFirst", "11100000", "abcdefgp", "pgfedcba", "old\r\nlines", "00000111\r\n"},
    {"EmptyLineKeptFinalEmptyLineGivesNothing", "11100000\r\n\r\n", "abcdefgp", "pgfedcba", "",
     "00000111\r\n\r\n"},
    {"LastLineWithoutBreak", "11100000\r\n01100000", "abcdefgp", "pgfedcba", "",
     "00000111\r\n00000110\r\n"},
    {"EmptyCurrentOrder", "11100000\r\n01100000", "", "pgfedcba", "", "\r\n\r\n"},
    {"EmptyNewOrder", "11100000\r\n01100000", "abcdefgp", "", "x", "\r\n\r\n"},
    {"OnlyAnEmptyLine", "\r\n", "abcdefgp", "pgfedcba", "", "\r\n"},
    {"EmptySource", "", "abcdefgp", "pgfedcba", "old", ""},
};

// An order field that counts its readings: the reordering reads each order once, not once a
// line (in the window each reading converts the control's text).
class CountingField final : public segments::TextField {
public:
    explicit CountingField(std::string text) : m_text(std::move(text)) {}
    std::string Text() const override {
        // Reading is const in the interface, so the counter has to be mutable to change here.
        ++m_reads;
        return m_text;
    }
    void SetText(std::string_view text) override { m_text = text; }
    int reads() const { return m_reads; }

private:
    std::string m_text;
    mutable int m_reads = 0;
};

class ReorderPatternListCase : public testing::TestWithParam<ListCase> {};

TEST_P(ReorderPatternListCase, WritesOneResultLinePerCountedLine) {
    const auto& c = GetParam();
    const MemoryPatternList source{Win(c.source)};
    const CountingField order{Win(c.order)};
    const CountingField newOrder{Win(c.newOrder)};
    MemoryPatternList target{Win(c.targetBefore)};

    segments::ReorderPatternList(source, order, newOrder, target);
    EXPECT_EQ(target.Text(), Win(c.targetAfter));
    EXPECT_EQ(target.Count(), source.Count());
    // Has to come before the second press, which reads both fields again.
    EXPECT_EQ(order.reads(), 1);
    EXPECT_EQ(newOrder.reads(), 1);

    // A second press gives the same result: nothing of the first one stays behind.
    segments::ReorderPatternList(source, order, newOrder, target);
    EXPECT_EQ(target.Text(), Win(c.targetAfter));
}

INSTANTIATE_TEST_SUITE_P(Lists, ReorderPatternListCase, testing::ValuesIn(kListCases),
                         named_cases::CaseName{});

// The caret line on the segment display

struct ShowCaretCase {
    const char* name;
    std::string_view text;  // UTF-8
    std::size_t caret;      // byte offset into the Windows-1251 text
    std::string_view lit;
};

// The label takes 10 bytes after conversion, so with eight flags the first line ends at offset 18
// and the second starts at 20. In UTF-8 the label alone would take 18 bytes.
constexpr ShowCaretCase kShowCaretCases[] = {
    {"FirstLine", "Например, 11100000\r\nНапример, 01100000", 3, "abc"},
    {"EndOfFirstLine", "Например, 11100000\r\nНапример, 01100000", 18, "abc"},
    {"SecondLine", "Например, 11100000\r\nНапример, 01100000", 20, "bc"},
    {"FinalEmptyLine", "Например, 11111111\r\n", 20, ""},
    {"EmptyField", "", 0, ""},
};

class ShowCaretLineCase : public testing::TestWithParam<ShowCaretCase> {};

TEST_P(ShowCaretLineCase, LightsTheCaretLine) {
    const auto& c = GetParam();
    MemoryPatternList memo1{Win(c.text)};
    memo1.SetCaret(c.caret);
    EXPECT_EQ(Lit(segments::ShowCaretLine(MemoryTextField{Win("Например, abcdefgp")}, memo1)),
              c.lit);
}

INSTANTIATE_TEST_SUITE_P(Carets, ShowCaretLineCase, testing::ValuesIn(kShowCaretCases),
                         named_cases::CaseName{});

struct ToggleCaretCase {
    const char* name;
    std::string_view text;
    std::size_t caret;
    std::string_view order;
    char letter;
    std::string_view textAfter;
    std::size_t caretAfter;
    std::string_view litAfter;
};

// The caret ends up behind the line that was written: in LastLine that is 8 + 2 + 8 = 18. Of a
// repeated letter the first place is flipped. A place that holds neither 0 nor 1 stays as it is,
// yet the caret still moves to the end of the line, from 2 to 8. On the final empty line nothing
// is added.
constexpr ToggleCaretCase kToggleCaretCases[] = {
    {"SwitchOn", "Например, 11100000\r\nНапример, 01100000", 5, "Например, abcdefgp", 'd',
     "Например, 11110000\r\nНапример, 01100000", 18, "abcd"},
    {"SwitchOff", "Например, 11110000\r\nНапример, 01100000", 18, "Например, abcdefgp", 'd',
     "Например, 11100000\r\nНапример, 01100000", 18, "abc"},
    {"LastLine", "11100000\r\n01100000", 12, "abcdefgp", 'p', "11100000\r\n01100001", 18, "bcp"},
    {"FirstOfRepeatedLetter", "01000000", 0, "aabcdefg", 'a', "11000000", 8, "a"},
    {"UnchangedLineIsWrittenBack", "11x00000\r\n1", 2, "abcdefgp", 'c', "11x00000\r\n1", 8, "ab"},
    {"FinalEmptyLine", "11100000\r\n", 10, "abcdefgp", 'a', "11100000\r\n", 10, ""},
    {"EmptyField", "", 0, "abcdefgp", 'a', "", 0, ""},
};

class ToggleCaretLineCase : public testing::TestWithParam<ToggleCaretCase> {};

TEST_P(ToggleCaretLineCase, FlipsTheFlagAndPutsTheCaretAtTheLineEnd) {
    const auto& c = GetParam();
    // The constructor puts the text in before it wires the callback, so changes is still 0 here.
    Window window{Win(c.text)};
    window.memo1.SetCaret(c.caret);
    window.edit1.SetText(Win(c.order));

    segments::ToggleCaretLine(window.edit1, window.memo1, c.letter);

    EXPECT_EQ(window.memo1.Text(), Win(c.textAfter));
    EXPECT_EQ(window.memo1.Caret(), c.caretAfter);
    EXPECT_EQ(window.changes, 1);  // written back even when unchanged
    // Writing the line back runs the adoption through the window's callback; the order must come
    // through it unchanged.
    EXPECT_EQ(window.edit1.Text(), Win(c.order));
    EXPECT_EQ(Lit(segments::ShowCaretLine(window.edit1, window.memo1)), c.litAfter);
}

INSTANTIATE_TEST_SUITE_P(Toggles, ToggleCaretLineCase, testing::ValuesIn(kToggleCaretCases),
                         named_cases::CaseName{});

}  // namespace
