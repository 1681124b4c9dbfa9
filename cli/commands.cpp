#include "cli/commands.h"

#include "cli/digit_art.h"
#include "lcd/lcd.h"
#include "segments/segments.h"

namespace cli {

namespace {

// "line 3", "argument 2"; built only when an error needs it.
struct Place {
    std::string_view kind;
    std::size_t number;
    std::string Text() const { return std::string(kind) + " " + std::to_string(number); }
};

// Reused across lines so that a stream of short lines does not allocate per line.
struct Scratch {
    std::string raw;
    std::string text;
    std::string encoded;
};

void WriteLcdLine(const LcdOptions& options, Place place, Scratch& s, LineWriter& output) {
    if (auto error = Utf8ToCp1251(s.raw, s.text)) {
        throw BadInput(DescribeAt(place.Text(), *error));
    }
    // The window's one-line field cannot hold a line break; here an argument or a lone CR in
    // a line could, and it would split the table line in two.
    if (const auto cut = s.text.find_first_of("\r\n"); cut != std::string::npos) {
        throw BadInput(DescribeAt(place.Text(), {cut + 1, std::string("a line break (") +
                                                              (s.text[cut] == '\r' ? "CR" : "LF") +
                                                              ") cannot be part of a table line"}));
    }
    if (options.maxLength && s.text.size() > *options.maxLength) {
        throw BadInput(DescribeAt(
            place.Text(), {*options.maxLength + 1, "the text has " + std::to_string(s.text.size()) +
                                                       " characters, more than --max " +
                                                       std::to_string(*options.maxLength)}));
    }
    const std::string line = lcd::BuildLcdTableLine(s.text);
    if (options.encoding == Encoding::kCp1251) {
        output.Write(line);
        return;
    }
    s.encoded.clear();
    AppendCp1251AsUtf8(line, s.encoded);
    output.Write(s.encoded);
}

}  // namespace

void RunLcd(const LcdOptions& options, LineReader& input, LineWriter& output) {
    Scratch s;
    if (!options.texts.empty()) {
        for (std::size_t i = 0; i < options.texts.size(); ++i) {
            s.raw = options.texts[i];
            WriteLcdLine(options, {"argument", i + 1}, s, output);
        }
        return;
    }
    while (input.Next(s.raw)) WriteLcdLine(options, {"line", input.LineNumber()}, s, output);
}

void RunReorder(const ReorderOptions& options, LineReader& input, LineWriter& output) {
    std::optional<std::string> order = options.startOrder;
    const std::string& newOrder = options.newOrder;
    // The window takes order lines off the top of its list only: once a pattern line has
    // been seen, a later order line is a pattern like any other.
    bool atTop = true;
    Scratch s;
    while (input.Next(s.raw)) {
        const Place place{"line", input.LineNumber()};
        if (auto error = Utf8ToCp1251(s.raw, s.text)) {
            throw BadInput(DescribeAt(place.Text(), *error));
        }
        if (atTop && segments::IsOrderLine(s.text)) {
            order = s.text;
            continue;
        }
        atTop = false;
        if (!order) {
            throw BadInput(DescribeAt(
                place.Text(), {1,
                               "no current order: the input does not start with an order line "
                               "and --from is not given"}));
        }
        std::string result = segments::ReorderPatternLine(s.text, *order, newOrder);
        if (options.invert) {
            // Only real flags flip; anything else at a letter position (the "?" of a letter
            // the current order lacks, a stray character) is left for the reader to see.
            for (std::size_t j = 0; j < result.size(); ++j) {
                const auto letter = static_cast<unsigned char>(newOrder[j]);
                if (letter < 'a' || letter > 'z') continue;
                if (result[j] == '0') {
                    result[j] = '1';
                } else if (result[j] == '1') {
                    result[j] = '0';
                }
            }
        }
        s.encoded.clear();
        AppendCp1251AsUtf8(result, s.encoded);
        output.Write(s.encoded);
    }
}

void RunShow(const std::string& order, const std::string& line, bool terminal, LineWriter& output) {
    output.WriteRaw(DrawDigit(segments::ShowPatternOnSegments(order, line), terminal));
}

}  // namespace cli
