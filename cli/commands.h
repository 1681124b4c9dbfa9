#pragma once

// The commands over the core operations. Texts that reach them from the command line are
// already Windows-1251; lines read from the input are decoded here, one at a time, so that an
// error can name its line and nothing of that line is written.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/message.h"
#include "cli/text_io.h"

namespace cli {

// Where a message about the texts points, in the words that lead it.
struct Where {
    // "font.txt:3:2: " for a line of an input, in the form that editors and build logs
    // follow; "argument 2, column 2: " for a text on the command line, which has no file to
    // name and goes after the program's name.
    std::string text;
    bool located = false;  // the first form
};

// Receives each warning, for standard error.
using Warn = std::function<void(const Where& where, const std::string& message)>;

enum class LcdFormat {
    kDt,       // dt 0xA8, 0x70; text
    kDb,       // db 0xA8, 0x70; text
    kRetlw,    // retlw 0xA8 ; c, one line per character
    kC,        // 0xA8, 0x70, /* text */
    kCString,  // "\xA8\x70" /* text */
};

struct LcdOptions {
    // UTF-8, as given on the command line; when empty, each input line is one text.
    std::vector<std::string> texts;
    // The input's name in messages: the file as given, or "<stdin>".
    std::string inputName{kStandardInputName};
    LcdFormat format = LcdFormat::kDt;
    // Of the output; the code items are ASCII either way, so this is the comment's.
    Encoding encoding = Encoding::kUtf8;
    std::optional<std::size_t> maxLength;
    // A 0x00 after the codes of each text, for firmware that walks a table up to it.
    bool nul = false;
    // "\xNN" stands for the display code NN itself, "\\" for a backslash.
    bool escapes = false;
    // A character the display shows as a blank (other than the space) is an error, not a
    // warning.
    bool strict = false;
};

// One table line (or, for retlw, one line per character) per text: the arguments, or else
// each line of `input`, which is read in `inputEncoding`.
void RunLcd(const LcdOptions& options, LineReader& input, Encoding inputEncoding,
            LineWriter& output, const Warn& warn);

struct ReorderOptions {
    std::string newOrder;                   // Windows-1251
    std::optional<std::string> startOrder;  // Windows-1251; when given, no line is adopted
    // Flip "0" and "1" at the letter positions of the new order: a common-anode display lights a
    // segment on a low level.
    bool invert = false;
    Encoding inputEncoding = Encoding::kUtf8;
    Encoding encoding = Encoding::kUtf8;
    std::string inputName{kStandardInputName};  // as for LcdOptions
};

// Every pattern line of the input in the new order, one output line per input line. Without a
// start order, the order lines at the top of the input set it, as in the window. A letter of
// the new order that the current order lacks draws one warning, before any line is written.
void RunReorder(const ReorderOptions& options, LineReader& input, LineWriter& output,
                const Warn& warn);

// The digit that `line` lights under `order`, both Windows-1251.
void RunShow(const std::string& order, const std::string& line, bool terminal, LineWriter& output);

}  // namespace cli
