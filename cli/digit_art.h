#pragma once

#include <string>

#include "segments/segments.h"

namespace cli {

// A seven-segment digit with its decimal point as seven rows of text, each ending in LF, and a
// last row naming the lit segments ("lit: a b c", "lit: none"). On a terminal the dark
// segments are drawn dim with an ANSI attribute; anywhere else, where escapes would only
// garble a file, they are dotted.
std::string DrawDigit(segments::LitSet lit, bool terminal);

}  // namespace cli
