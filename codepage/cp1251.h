#pragma once

// The Windows-1251 code page, for the places where text leaves or enters the tools (the
// window's controls, the command line). Byte 0x98, unassigned in the code page, is taken as
// U+0098, so every byte has a character and every text round-trips.

#include <optional>

namespace codepage {

char32_t Cp1251ToUnicode(unsigned char b);

// The byte for a character, or nothing when Windows-1251 cannot hold it.
std::optional<unsigned char> UnicodeToCp1251(char32_t c);

}  // namespace codepage
