/*
 * Converts pattern lines between segment orders, and reads or flips single flags in them. A
 * reordering is first worked out as a table of source positions, which then serves any number of
 * lines; showing and toggling look straight into the order instead. Length mismatches are cut off
 * or answered with '?', never read past the end.
 */
#include "segments/segments.h"

#include <algorithm>
#include <array>

namespace segments {

namespace {

bool IsLookupLetter(unsigned char c) {
    return c >= 'a' && c <= 'z';
}

}  // namespace

bool IsOrderLine(std::string_view line) {
    for (const char letter : std::string_view("abcdefg")) {
        if (line.find(letter) == std::string_view::npos) return false;
    }
    return true;
}

ReorderPlan::ReorderPlan(SegmentOrder order, SegmentOrder newOrder, std::size_t maxLength) {
    // First position of each letter in the current order, so that the plan costs one pass
    // over each order and not a scan of the order for every letter.
    std::array<std::size_t, 'z' - 'a' + 1> first;
    first.fill(std::string_view::npos);
    // Going backwards lets the earliest occurrence write last and win: for "aba" the entry of 'a'
    // is first 2, then 0.
    for (std::size_t k = order.size(); k-- > 0;) {
        const auto c = static_cast<unsigned char>(order[k]);
        if (IsLookupLetter(c)) first[c - 'a'] = k;
    }
    m_from.resize(std::min({order.size(), newOrder.size(), maxLength}));
    for (std::size_t j = 0; j < m_from.size(); ++j) {
        const auto c = static_cast<unsigned char>(newOrder[j]);
        m_from[j] = IsLookupLetter(c) ? first[c - 'a'] : j;
        // From "abc" to "cab", m_from is {2, 0, 1} and m_reach 3. A missing letter makes m_reach
        // npos, which max then keeps, so ApplyInto takes its checked path for every line.
        m_reach =
            m_from[j] == std::string_view::npos ? m_from[j] : std::max(m_reach, m_from[j] + 1);
    }
}

std::string ReorderPlan::Apply(PatternLine line) const {
    // The size must equal the count ApplyInto writes, as it fills this buffer without a bounds
    // check of its own.
    std::string result(std::min(line.size(), m_from.size()), '?');
    ApplyInto(line, result.data());
    return result;
}

std::string ReorderPatternLine(PatternLine line, SegmentOrder order, SegmentOrder newOrder) {
    return ReorderPlan(order, newOrder, line.size()).Apply(line);
}

LitSet ShowPatternOnSegments(SegmentOrder order, PatternLine line) {
    LitSet lit;
    const std::size_t n = std::min(order.size(), line.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (line[i] != '1') continue;
        const char c = order[i];
        if (c >= 'a' && c <= 'g') {
            lit.insert(c);
        } else if (c == 'h' || c == 'p') {
            lit.insert('p');
        }
    }
    return lit;
}

std::string ToggleSegmentBit(SegmentOrder order, PatternLine line, SegmentLetter letter) {
    std::string result(line);
    const std::size_t pos = order.find(letter);
    // An absent letter gives npos, which is never below the size, so this one test covers it and a
    // short line.
    if (pos >= result.size()) return result;  // npos included
    if (result[pos] == '0') {
        result[pos] = '1';
    } else if (result[pos] == '1') {
        result[pos] = '0';
    }
    return result;
}

}  // namespace segments
