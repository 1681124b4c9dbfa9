#include "segments/pattern_list.h"

#include <utility>

namespace segments {

bool AdoptOrderLine(PatternList& list, TextField& currentOrder) {
    // The run is found first and taken out in one deletion: one line at a time, each deletion
    // an edit of the memo's document, a long pasted run of order lines froze the window. Only the
    // field's final text can be seen, so only the last line of the run is written to it. A view
    // that shows fewer lines than there are (the head of a stream) gives its run in pieces, so the
    // search starts again after each deletion until the top holds no order line. The deletion's
    // change notification may call back in here; it finds none.
    bool adopted = false;
    for (;;) {
        int run = 0;
        std::string last;
        for (std::string line = list.Line(0); IsOrderLine(line); line = list.Line(++run)) {
            last = std::move(line);
        }
        if (run == 0) return adopted;
        currentOrder.SetText(last);
        list.DeleteLines(0, run);
        adopted = true;
    }
}

void ReorderPatternList(const PatternList& source, const TextField& order,
                        const TextField& newOrder, ResultList& target) {
    const ReorderPlan plan(order.Text(), newOrder.Text());
    const int count = source.Count();
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) lines.push_back(plan.Apply(source.Line(i)));
    target.SetLines(lines);
}

LitSet ShowCaretLine(const TextField& order, const PatternList& list) {
    return ShowPatternOnSegments(order.Text(), list.Line(list.CaretLine()));
}

void ToggleCaretLine(const TextField& order, PatternList& list, SegmentLetter letter) {
    const int i = list.CaretLine();
    list.ReplaceLine(i, ToggleSegmentBit(order.Text(), list.Line(i), letter));
}

}  // namespace segments
