/*
 * Converts single bytes to Unicode characters and back by splitting the byte range in three: ASCII
 * passes unchanged, 0xC0 and up is plain arithmetic, and the 64 bytes between go through one table
 * that both directions share.
 */
#include "codepage/cp1251.h"

#include <array>

namespace codepage {

namespace {

// From the code page's published mapping (the Unicode Consortium's CP1251.TXT), by byte:
// 0x80..0xBF; below that is ASCII and above it U+0410..U+044F in alphabetical order.
constexpr std::array<char16_t, 64> kHighHalf = {
    u'\u0402', u'\u0403', u'\u201A', u'\u0453', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u20AC', u'\u2030', u'\u0409', u'\u2039', u'\u040A', u'\u040C', u'\u040B', u'\u040F',
    u'\u0452', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u0098', u'\u2122', u'\u0459', u'\u203A', u'\u045A', u'\u045C', u'\u045B', u'\u045F',
    u'\u00A0', u'\u040E', u'\u045E', u'\u0408', u'\u00A4', u'\u0490', u'\u00A6', u'\u00A7',
    u'\u0401', u'\u00A9', u'\u0404', u'\u00AB', u'\u00AC', u'\u00AD', u'\u00AE', u'\u0407',
    u'\u00B0', u'\u00B1', u'\u0406', u'\u0456', u'\u0491', u'\u00B5', u'\u00B6', u'\u00B7',
    u'\u0451', u'\u2116', u'\u0454', u'\u00BB', u'\u0458', u'\u0405', u'\u0455', u'\u0457',
};

}  // namespace

char32_t Cp1251ToUnicode(unsigned char b) {
    if (b < 0x80) return b;
    // 0xE6, for example, becomes 0x0410 + 0x26 = U+0436.
    if (b >= 0xC0) return char32_t{0x0410} + (b - 0xC0);
    return kHighHalf[b - 0x80];
}

std::optional<unsigned char> UnicodeToCp1251(char32_t c) {
    if (c < 0x80) return static_cast<unsigned char>(c);
    if (c >= 0x0410 && c <= 0x044F) return static_cast<unsigned char>(0xC0 + (c - 0x0410));
    // The table is ordered by byte, not by character, so the search is linear: U+0401 sits at
    // index 40 and gives 0x80 + 40 = 0xA8. A character such as U+0080, in no range and not in the
    // table, ends as nothing.
    for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
        if (kHighHalf[i] == c) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

}  // namespace codepage
