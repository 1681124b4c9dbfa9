#pragma once

// Segment orders as a firmware author writes them, and the table that moves the bits of a
// byte from one order into another.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace remap {

// Segments are numbered a = 0 .. g = 6, and 7 for the decimal point.
constexpr std::size_t kSegmentCount = 8;

// "a" .. "g", "p".
char SegmentName(std::uint8_t segment);

// An order as a literal is written, most significant bit first: "pgfedcba" puts the decimal
// point in bit 7 and segment a in bit 0.
struct Order {
    std::array<std::uint8_t, kSegmentCount> segments{};
    std::size_t size = 0;

    bool Has(std::uint8_t segment) const;
};

// Reads an order such as "pgfedcba", "ABCDEFGH" or "DP-G-F-E-D-C-B-A": letters a to g and p in
// either case, h for p, and "dp" for p where it stands alone between separators or where the
// order names d elsewhere too. "-", "_", ",", spaces and tabs between letters are ignored. On
// failure, returns what is wrong: a character that is no segment, a segment named twice, none.
std::optional<std::string> ParseOrder(std::string_view text, Order& out);

// What remapping does to every byte. The bits above the orders' width stay as they are, so a
// seven-letter order keeps bit 7, and inverting flips the segment bits only.
struct BitMap {
    std::array<std::uint8_t, 256> table{};
    std::size_t width = 0;  // the number of segments
};

// `from` and `to` must name the same segments.
BitMap MakeBitMap(const Order& from, const Order& to, bool invert);

}  // namespace remap
