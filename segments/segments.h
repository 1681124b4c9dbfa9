#pragma once

// Seven-segment pattern lines.
//
// A segment order ("abcdefgp", "Например, abcdefgp") says, position by position, what the
// characters of a pattern line mean: a lower-case Latin letter names the segment whose flag
// stands there, anything else marks free text (a label, a separator). A pattern line holds
// "1"/"0" at the letter positions. Everything here works on Windows-1251 bytes; positions in
// the comments count from 1, as a firmware author reads them.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace segments {

// One character naming a segment: 'a'..'g' for the bars and 'p' for the decimal point.
// When a line is shown, 'h' is taken as another name for the decimal point.
using SegmentLetter = char;
// Text whose position k tells what position k of a pattern line holds.
using SegmentOrder = std::string_view;
// Flags laid out by a SegmentOrder, free text elsewhere.
using PatternLine = std::string_view;

// The eight letters the display knows, in the order of the buttons SegA..SegH.
inline constexpr std::string_view kDisplayLetters = "abcdefgp";

// True when the line holds each of 'a'..'g' somewhere; 'p', 'h' and upper case play no part.
bool IsOrderLine(std::string_view line);

// Rewrites `line` from `order` into `newOrder`. The result is as long as the shortest of the
// three. Where the new order has a letter 'a'..'z' the character comes from the position of
// that letter's first occurrence in `order`; elsewhere the line's own character stays.
// A letter that `order` lacks, or that points past the end of the line, gives '?', so that a
// typo in an order shows in the result instead of passing as a plausible flag.
std::string ReorderPatternLine(PatternLine line, SegmentOrder order, SegmentOrder newOrder);

// ReorderPatternLine with the two orders worked out once, for a whole list under the same
// orders: each line then costs one copy per character, whatever the orders hold.
class ReorderPlan {
public:
    // Lines longer than `maxLength` are never given to Apply (ReorderPatternLine passes the
    // line's length, so a single line does not pay for a plan wider than itself).
    ReorderPlan(SegmentOrder order, SegmentOrder newOrder,
                std::size_t maxLength = std::string_view::npos);
    std::string Apply(PatternLine line) const;
    // Apply into `out`, which has room for Width() characters; returns the result's length.
    // For a caller that rewrites a stream of lines without a heap allocation per line.
    std::size_t ApplyInto(PatternLine line, char* out) const {
        const std::size_t n = std::min(line.size(), m_from.size());
        // A letter that the current order lacks, or whose position lies past the end of the
        // line, has nothing to copy and shows as '?'. Positions of free text copy themselves
        // (j < n).
        if (line.size() >= m_reach) {
            for (std::size_t j = 0; j < n; ++j) out[j] = line[m_from[j]];
        } else {
            for (std::size_t j = 0; j < n; ++j) {
                const std::size_t from = m_from[j];
                out[j] = from < line.size() ? line[from] : '?';
            }
        }
        return n;
    }
    // The longest result: the lesser length of the two orders (or `maxLength`).
    std::size_t Width() const { return m_from.size(); }

private:
    // For each position of the result, the position of the line it copies, or npos for '?'.
    std::vector<std::size_t> m_from;
    // A line at least this long has a character for every position of the plan.
    std::size_t m_reach = 0;
};

// The segments a line lights: at most the eight letters of kDisplayLetters.
class LitSet {
public:
    constexpr LitSet() = default;

    // Membership of 'a'..'g' or 'p'; any other letter, 'h' included, is never a member.
    constexpr bool contains(SegmentLetter letter) const {
        const int bit = BitOf(letter);
        return bit >= 0 && (m_bits & (1u << bit)) != 0;
    }
    constexpr void insert(SegmentLetter letter) {
        const int bit = BitOf(letter);
        if (bit >= 0) m_bits = static_cast<std::uint8_t>(m_bits | (1u << bit));
    }
    constexpr bool empty() const { return m_bits == 0; }
    friend constexpr bool operator==(LitSet, LitSet) = default;

private:
    static constexpr int BitOf(SegmentLetter letter) {
        const auto pos = kDisplayLetters.find(letter);
        return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
    }
    std::uint8_t m_bits = 0;
};

// The segments that `line` lights under `order`: a "1" under 'a'..'g', or under 'h' or 'p'
// (both count as 'p'). Only positions that both strings have are looked at.
LitSet ShowPatternOnSegments(SegmentOrder order, PatternLine line);

// Flips the flag of `letter` ('a'..'g' or 'p') at its first position in `order`. Anything but
// a "0" or "1" there, or no byte at all (letter absent, line too short), leaves the line as it
// is. The decimal point is looked up as 'p' only.
std::string ToggleSegmentBit(SegmentOrder order, PatternLine line, SegmentLetter letter);

}  // namespace segments
