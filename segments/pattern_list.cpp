#include "segments/pattern_list.h"

namespace segments {

bool AdoptOrderLine(PatternList& list, TextField& currentOrder) {
    bool adopted = false;
    // Each deletion raises the list's change notification, which may call back in here; the
    // nested call empties the rest of the run, and this loop then finds no order line left.
    for (std::string line = list.Line(0); IsOrderLine(line); line = list.Line(0)) {
        currentOrder.SetText(line);
        list.DeleteLine(0);
        adopted = true;
    }
    return adopted;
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
