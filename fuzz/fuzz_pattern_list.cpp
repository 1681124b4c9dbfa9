// The in-memory line view under a random sequence of edits, with the order-line adoption and
// the caret-line toggle that the window's handlers run on it.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "check.h"
#include "segments/memory_list.h"
#include "segments/pattern_list.h"
#include "segments/segments.h"
#include "tests/support/memory_pattern_list.h"

namespace {

using segments::MemoryTextField;
using segments_testing::MemoryPatternList;

// Drives one list and one order field through up to 64 random edits decoded from the input,
// checking the list after each step. Each helper snapshots the list, works out the expected lines
// on a plain vector, runs the edit, then compares lines and usually the caret. State carries over
// from step to step, so an edit meets whatever text, caret and order the earlier ones left.
constexpr std::string_view kBreak = "\r\n";

// Leaves out the empty line after a closing break, so "a" and "a\r\n" both give one line here.
// Checks that must tell them apart compare Text() instead.
std::vector<std::string> Lines(const MemoryPatternList& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Line(i));
    return lines;
}

// A line that the view can hold as one line.
std::string OneLine(FuzzedDataProvider& in) {
    std::string line = in.ConsumeRandomLengthString(40);
    // Dropping the '\r' can join an earlier '\r' to the same '\n', so the search starts over:
    // "a\r\r\nb" becomes "a\r\nb", then "a\nb". A lone '\r' or '\n' may stay, as only the pair
    // breaks a line.
    for (std::size_t pos; (pos = line.find(kBreak)) != std::string::npos;) line.erase(pos, 1);
    return line;
}

void Delete(MemoryPatternList& list, int i) {
    const std::vector<std::string> before = Lines(list);
    const int count = list.Count();
    const std::string text = list.Text();
    list.DeleteLine(i);
    if (i < 0 || i >= count) {
        FUZZ_CHECK(list.Text() == text);
        return;
    }
    std::vector<std::string> expected = before;
    expected.erase(expected.begin() + i);
    FUZZ_CHECK(list.Count() == count - 1);
    FUZZ_CHECK(Lines(list) == expected);
    // After the last line goes, i equals the new count, which puts the caret on the final empty
    // line.
    FUZZ_CHECK(list.CaretLine() == i);
}

// The whole list replaced: each line followed by a break, every one of them counted.
void SetLines(MemoryPatternList& list, const std::vector<std::string>& lines) {
    list.SetLines(lines);
    std::string text;
    for (const auto& line : lines) text += line + std::string(kBreak);
    FUZZ_CHECK(list.Text() == text);
    // Empty lines count too: two of them give "\r\n\r\n" and a count of 2.
    FUZZ_CHECK(Lines(list) == lines);
    FUZZ_CHECK(list.CaretLine() == 0);
}

void Replace(MemoryPatternList& list, int i, const std::string& line) {
    std::vector<std::string> expected = Lines(list);
    const int count = list.Count();
    const bool finalEmpty = list.Text().empty() || list.Text().ends_with(kBreak);
    const std::string text = list.Text();
    list.ReplaceLine(i, line);
    // Index count is writable only while the text is empty or ends with a break; after an
    // unfinished last line no such line exists, and the text must stay as it was.
    if (i < 0 || i > count || (i == count && !finalEmpty)) {
        FUZZ_CHECK(list.Text() == text);
        return;
    }
    if (i == count) {
        if (!line.empty()) expected.push_back(line);
    } else if (i == count - 1 && !finalEmpty && line.empty()) {
        expected.pop_back();  // an emptied unfinished last line is the final empty line now
    } else {
        expected[static_cast<std::size_t>(i)] = line;
    }
    FUZZ_CHECK(Lines(list) == expected);
    FUZZ_CHECK(list.CaretLine() == i);
}

// The adoption removes a prefix of order lines and nothing else; the field ends with the last
// of them. With `nested` it also runs from the list's change notification, as in the window.
void Adopt(MemoryPatternList& list, MemoryTextField& field, bool nested) {
    const std::vector<std::string> before = Lines(list);
    const std::string fieldBefore = field.Text();
    if (nested) list.onChange = [&] { segments::AdoptOrderLine(list, field); };
    const bool adopted = segments::AdoptOrderLine(list, field);
    // Cleared at once, or later edits would adopt order lines on their own and no longer match
    // what the other helpers expect.
    list.onChange = nullptr;

    const std::vector<std::string> after = Lines(list);
    FUZZ_CHECK(after.size() <= before.size());
    const std::size_t removed = before.size() - after.size();
    // The outer call must report true even if the nested one did the removing.
    FUZZ_CHECK(adopted == (removed > 0));
    for (std::size_t k = 0; k < removed; ++k) FUZZ_CHECK(segments::IsOrderLine(before[k]));
    for (std::size_t k = 0; k < after.size(); ++k) FUZZ_CHECK(after[k] == before[removed + k]);
    // Holds for an emptied list too: Line(0) is then empty, which must not pass for an order line.
    FUZZ_CHECK(!segments::IsOrderLine(list.Line(0)));
    FUZZ_CHECK(field.Text() == (removed > 0 ? before[removed - 1] : fieldBefore));
    if (removed > 0) FUZZ_CHECK(list.CaretLine() == 0);
}

void ToggleCaret(MemoryPatternList& list, const MemoryTextField& order, char letter) {
    std::vector<std::string> expected = Lines(list);
    const int i = list.CaretLine();
    const std::string line = list.Line(i);
    // Computed before the list changes. On the final empty line the result must itself be empty,
    // since the last check compares it with a line that stayed empty.
    const std::string toggled = segments::ToggleSegmentBit(order.Text(), line, letter);
    segments::ToggleCaretLine(order, list, letter);
    // On the final empty line there is nothing to flip and nothing to write.
    if (i < static_cast<int>(expected.size())) expected[static_cast<std::size_t>(i)] = toggled;
    FUZZ_CHECK(Lines(list) == expected);
    FUZZ_CHECK(list.CaretLine() == i);
    FUZZ_CHECK(list.Line(i) == toggled);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    MemoryPatternList list(in.ConsumeRandomLengthString(512));
    MemoryTextField order(in.ConsumeRandomLengthString(32));

    // Once the bytes run out the provider returns the lowest value of each range, so further steps
    // would only repeat a deletion at -1.
    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        const int count = list.Count();
        switch (in.ConsumeIntegralInRange<int>(0, 6)) {
            case 0:
                // The range reaches one below the first line and one past the final empty line, so
                // refused indexes get exercised as well.
                Delete(list, in.ConsumeIntegralInRange<int>(-1, count + 1));
                break;
            case 1: {
                std::vector<std::string> lines;
                for (int k = in.ConsumeIntegralInRange<int>(0, 4); k > 0; --k) {
                    lines.push_back(OneLine(in));
                }
                SetLines(list, lines);
                break;
            }
            case 2: {
                // Drawn in its own statement because the evaluation order of arguments is
                // unspecified, and the same input must replay the same way.
                const int i = in.ConsumeIntegralInRange<int>(-1, count + 1);
                Replace(list, i, OneLine(in));
                break;
            }
            case 3:
                Adopt(list, order, in.ConsumeBool());
                break;
            case 4:
                // Offsets may run up to two past the end of the text; the caret must still land on
                // a line that the toggle can handle.
                list.SetCaret(in.ConsumeIntegralInRange<std::size_t>(0, list.Text().size() + 2));
                ToggleCaret(list, order,
                            segments::kDisplayLetters[in.ConsumeIntegralInRange<int>(0, 7)]);
                break;
            case 5: {
                const std::string text = list.Text();
                list.SetLines({});
                FUZZ_CHECK(list.Count() == 0 && list.Text().empty());
                // Unlike a non-empty SetLines, this can restore an unfinished last line, so the
                // text must come back byte for byte.
                list.SetText(text);
                FUZZ_CHECK(list.Text() == text);
                break;
            }
            default:
                FUZZ_CHECK(list.Line(count).empty() && list.Line(-1).empty());
                break;
        }
    }
    return 0;
}
