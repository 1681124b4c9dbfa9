#pragma once

// The characters that seven segments show legibly, each as the segments it lights.

#include <cstdint>
#include <optional>
#include <string_view>

namespace font {

// Segment flags in remap's numbering: bit 0 for segment a up to bit 6 for g. No glyph lights
// the decimal point, which stays free for the firmware to add to a digit.
using Segments = std::uint8_t;

// The glyph of a Windows-1251 character, or nothing when seven segments cannot show it.
std::optional<Segments> GlyphOf(unsigned char c);

// Every character with a glyph, Windows-1251, in the order the documentation draws them.
std::string_view GlyphCharacters();

}  // namespace font
