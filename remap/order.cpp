/*
 * Turns the text of a segment order into a list of segment numbers, and two such lists into a
 * 256-entry lookup table. ParseOrder lowers each letter, maps it to a number and appends it to the
 * order, which Has guards against repeats. MakeBitMap then takes two filled orders of equal size
 * and works out the result for each byte value, so remapping a byte is one table lookup.
 */
#include "remap/order.h"

#include <algorithm>
#include <cassert>

namespace remap {

namespace {

int SegmentOf(char c) {
    if (c >= 'a' && c <= 'g') return c - 'a';
    if (c == 'p' || c == 'h') return 7;
    return -1;
}

bool IsSeparator(char c) {
    return c == '-' || c == '_' || c == ',' || c == ' ' || c == '\t';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The whole UTF-8 character at `at`, for a message that names it.
std::string CharacterAt(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return std::string(text.substr(at, end - at));
}

}  // namespace

char SegmentName(std::uint8_t segment) {
    return segment == 7 ? 'p' : static_cast<char>('a' + segment);
}

// Looks at the first `size` entries only: the unused ones are 0 and would otherwise read as
// segment a.
bool Order::Has(std::uint8_t segment) const {
    return std::find(segments.begin(), segments.begin() + size, segment) != segments.begin() + size;
}

std::optional<std::string> ParseOrder(std::string_view text, Order& out) {
    // Earlier contents are dropped even when parsing fails; after a failure `out` holds the
    // segments read before the bad one.
    out = Order{};
    // "dpgfedcba" names d twice unless its "dp" is the point.
    const bool dTwice =
        std::count_if(text.begin(), text.end(), [](char c) { return Lower(c) == 'd'; }) > 1;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsSeparator(text[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        int segment = -1;
        const bool pair = i + 1 < text.size() && Lower(text[i]) == 'd' && Lower(text[i + 1]) == 'p';
        // In "d-p" the letters are not adjacent, so they stay two segments; so do they in "gfedp",
        // where d occurs once and the pair touches other letters.
        const bool alone =
            (i == 0 || IsSeparator(text[i - 1])) &&
            (i + 2 == text.size() || (i + 2 < text.size() && IsSeparator(text[i + 2])));
        if (pair && (alone || dTwice)) {
            segment = 7;
            i += 2;
        } else {
            segment = SegmentOf(Lower(text[i]));
            ++i;
        }
        if (segment < 0) {
            // Appended piece by piece: GCC 12 at -O3 takes "\"" + a string for an overlapping
            // copy (-Wrestrict).
            std::string message(1, '"');
            message += CharacterAt(text, start);
            message +=
                "\" is no segment; the segments are a to g, and p (or h, or dp) for the "
                "decimal point";
            return message;
        }
        const auto s = static_cast<std::uint8_t>(segment);
        // Refusing repeats also bounds `size`: with eight possible segments, the write below
        // cannot run past the array.
        if (out.Has(s)) return std::string("segment ") + SegmentName(s) + " is named twice";
        out.segments[out.size++] = s;
    }
    if (out.size == 0) return "names no segment";
    return std::nullopt;
}

BitMap MakeBitMap(const Order& from, const Order& to, bool invert) {
    assert(from.size == to.size);
    BitMap map;
    map.width = from.size;
    const unsigned n = static_cast<unsigned>(from.size);
    const unsigned mask = (1u << n) - 1;
    // The first letter of an order is its most significant bit.
    std::array<unsigned, kSegmentCount> toBit{};
    // With `from` "ab" and `to` "ba", a goes to bit 0 and b to bit 1, so 0b10 becomes 0b01, or
    // 0b10 again when inverted.
    for (unsigned k = 0; k < n; ++k) toBit[to.segments[k]] = n - 1 - k;
    for (unsigned v = 0; v < 256; ++v) {
        unsigned result = v & ~mask & 0xFFu;
        for (unsigned k = 0; k < n; ++k) {
            if ((v >> (n - 1 - k)) & 1u) result |= 1u << toBit[from.segments[k]];
        }
        if (invert) result ^= mask;
        map.table[v] = static_cast<std::uint8_t>(result);
    }
    return map;
}

}  // namespace remap
