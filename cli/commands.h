#pragma once

// The three commands over the core operations. Texts that reach them from the command line are
// already Windows-1251; lines read from the input are UTF-8 and converted here, one at a time,
// so that an error can name its line and nothing of that line is written.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/text_io.h"

namespace cli {

enum class Encoding { kUtf8, kCp1251 };

struct LcdOptions {
    // UTF-8, as given on the command line; when empty, each input line is one text.
    std::vector<std::string> texts;
    // Of the comment; the code items are ASCII either way.
    Encoding encoding = Encoding::kUtf8;
    std::optional<std::size_t> maxLength;
};

// One table line per text.
void RunLcd(const LcdOptions& options, LineReader& input, LineWriter& output);

struct ReorderOptions {
    std::string newOrder;                   // Windows-1251
    std::optional<std::string> startOrder;  // Windows-1251; order lines at the top replace it
    // Flip "0" and "1" at the letter positions of the new order: a common-anode display lights a
    // segment on a low level.
    bool invert = false;
};

// Every pattern line of the input in the new order, one output line per input line.
void RunReorder(const ReorderOptions& options, LineReader& input, LineWriter& output);

// The digit that `line` lights under `order`, both Windows-1251.
void RunShow(const std::string& order, const std::string& line, bool terminal, LineWriter& output);

}  // namespace cli
