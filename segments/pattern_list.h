#pragma once

// The pattern lists as lines, and the operations of the tool that work on whole lists.
//
// The window's memos and order fields are reached only through the small interfaces below, so
// the same code runs against the Qt controls and against the in-memory text that the tests,
// fuzz targets and benchmarks use (tests/support).

#include <string>
#include <string_view>
#include <vector>

#include "segments/segments.h"

namespace segments {

// A multi-line text seen as logical lines (a long line is one line, however a view wraps it),
// as the tools read and edit the pattern list in place (Memo1).
// Lines count from 0. A final empty line, the one after a line break that ends the text, or
// the single empty line of an empty text, is not counted.
class PatternList {
public:
    virtual ~PatternList() = default;

    virtual int Count() const = 0;
    // The characters of line i without its line break; a line that does not exist reads "".
    virtual std::string Line(int i) const = 0;
    // Removes line i with the line break after it; the last line loses its characters only.
    // The caret then stands where the line began. A line that does not exist changes nothing.
    void DeleteLine(int i) { DeleteLines(i, 1); }
    // Removes `count` lines from line `first` on as one change, with the same result as
    // deleting line `first` that many times: lines beyond the last are no part of the run.
    virtual void DeleteLines(int first, int count) = 0;
    // Replaces the characters of line i and keeps its line break; the caret then stands right
    // after them. Works on the final empty line too; an index beyond it changes nothing.
    virtual void ReplaceLine(int i, std::string_view line) = 0;
    // The line that holds the later end of the selection (the caret when nothing is selected).
    virtual int CaretLine() const = 0;
};

// The list that the reordering writes (Memo2): never edited line by line, only filled anew.
class ResultList {
public:
    virtual ~ResultList() = default;
    // The whole text becomes `lines`, each followed by a line break: what clearing the list and
    // appending the lines one by one leaves.
    virtual void SetLines(const std::vector<std::string>& lines) = 0;
};

// A single-line text field, such as the order fields.
class TextField {
public:
    virtual ~TextField() = default;
    virtual std::string Text() const = 0;
    // Setting the text the field already holds does nothing.
    virtual void SetText(std::string_view text) = 0;
};

// Takes order lines off the top of the list: while line 0 is an order line it becomes the
// text of `currentOrder` and is deleted. A run of order lines goes in one call, and in one
// deletion where the list shows the whole run, the last one staying in the field. Safe to call
// again from inside the list's own change notification. True when at least one line was adopted.
bool AdoptOrderLine(PatternList& list, TextField& currentOrder);

// Rewrites every counted line of `source` from one order into the other and writes the results,
// line for line, into `target` in place of what it held. The orders are read once.
void ReorderPatternList(const PatternList& source, const TextField& order,
                        const TextField& newOrder, ResultList& target);

// The segments lit by the caret line of `list` under the order in `order`.
LitSet ShowCaretLine(const TextField& order, const PatternList& list);

// Toggles `letter` in the caret line and writes the line back (also when it is unchanged, so the
// caret moves to its end).
void ToggleCaretLine(const TextField& order, PatternList& list, SegmentLetter letter);

}  // namespace segments
