#pragma once

// Test literals are written in UTF-8 for the reader and turned into the Windows-1251 bytes the
// core works on. Deliberately tiny and independent of codepage/cp1251: ASCII and the Russian
// alphabet are all the tests need, and a converter under test must not write its own inputs.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace testing_win1251 {

inline std::string Win(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Two-byte sequences cover U+0080..U+07FF, which holds every letter used here.
        if ((lead & 0xE0) != 0xC0 || i + 1 >= utf8.size()) {
            ADD_FAILURE() << "unsupported UTF-8 in test literal at byte " << i;
            return out;
        }
        const char32_t c = (char32_t{lead & 0x1Fu} << 6) | (utf8[i + 1] & 0x3F);
        i += 2;
        if (c >= 0x0410 && c <= 0x044F) {
            out += static_cast<char>(0xC0 + (c - 0x0410));
        } else if (c == 0x0401) {
            out += static_cast<char>(0xA8);  // Ё
        } else if (c == 0x0451) {
            out += static_cast<char>(0xB8);  // ё
        } else {
            ADD_FAILURE() << "character U+" << std::hex << static_cast<unsigned>(c)
                          << " not supported in test literals";
        }
    }
    return out;
}

}  // namespace testing_win1251
