#include "segments/segments.h"

#include <algorithm>
#include <array>

namespace segments {

namespace {

bool IsLookupLetter(unsigned char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

bool IsOrderLine(std::string_view line) {
    for (const char letter : std::string_view("abcdefg")) {
        if (line.find(letter) == std::string_view::npos) return false;
    }
    return true;
}

std::string ReorderPatternLine(std::string_view line, std::string_view order,
                               std::string_view newOrder) {
    const std::size_t n = std::min({line.size(), order.size(), newOrder.size()});
    // First position of each letter in the current order, so that a line costs O(n) and not
    // O(n * |order|): a font table of a few thousand lines would otherwise rescan the order
    // for every flag.
    std::array<std::size_t, 'z' - 'a' + 1> first;
    first.fill(std::string_view::npos);
    for (std::size_t k = order.size(); k-- > 0;) {
        const auto c = static_cast<unsigned char>(order[k]);
        if (IsLookupLetter(c)) first[c - 'a'] = k;
    }

    std::string result(n, '\0');
    for (std::size_t j = 0; j < n; ++j) {
        const auto c = static_cast<unsigned char>(newOrder[j]);
        if (!IsLookupLetter(c)) {
            result[j] = line[j];
            continue;
        }
        const std::size_t from = first[c - 'a'];
        result[j] = from < line.size() ? line[from] : '?';
    }
    return result;
}

LitSet ShowPatternOnSegments(std::string_view order, std::string_view line) {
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

std::string ToggleSegmentBit(std::string_view order, std::string_view line, SegmentLetter letter) {
    std::string result(line);
    const std::size_t pos = order.find(letter);
    if (pos >= result.size()) return result;  // npos included
    if (result[pos] == '0') {
        result[pos] = '1';
    } else if (result[pos] == '1') {
        result[pos] = '0';
    }
    return result;
}

}  // namespace segments
