#pragma once

// The commands over the core operations. Texts that reach them from the command line are
// already Windows-1251; lines read from the input are decoded here, one at a time, so that an
// error can name its line and nothing of that line is written.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/message.h"
#include "cli/place.h"
#include "cli/text_io.h"

namespace cli {

struct ReorderOptions {
    std::string newOrder;                   // Windows-1251
    std::optional<std::string> startOrder;  // Windows-1251; when given, no line is adopted
    // Flip "0" and "1" at the letter positions of the new order: a common-anode display lights a
    // segment on a low level.
    bool invert = false;
    Encoding inputEncoding = Encoding::kUtf8;
    Encoding encoding = Encoding::kUtf8;
    std::string inputName{kStandardInputName};  // in messages: the file as given, or "<stdin>"
};

// Every pattern line of the input in the new order, one output line per input line. Without a
// start order, the order lines at the top of the input set it, as in the window. A letter of
// the new order that the current order lacks draws one warning, before any line is written.
void RunReorder(const ReorderOptions& options, LineReader& input, LineWriter& output,
                const Warn& warn);

// The digit that `line` lights under `order`, both Windows-1251.
void RunShow(const std::string& order, const std::string& line, bool terminal, LineWriter& output);

}  // namespace cli
