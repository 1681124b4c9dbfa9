// The font's options on arbitrary values: an order, the characters, the array's name, the
// format, the radix and the polarity. Each run gives a table or a message, never a crash, and:
// - a refused order or name comes with a message; a taken order names a to g, a taken name is
//   a C identifier;
// - the table has one line an entry, and the lines of its format around them, none with a line
//   break, and no comment that a character can end early;
// - every entry reads back as its character's glyph in the order and polarity asked for;
// - remapping a C or assembler table into another order of the same segments gives the table
//   for that order, as the command's pipes into remap promise.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "font/glyphs.h"
#include "font/table.h"
#include "remap/order.h"
#include "remap/rewriter.h"

namespace {

constexpr std::size_t kLabelWidth = 7;

bool IsIdentifierChar(char c, bool first) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           (!first && c >= '0' && c <= '9');
}

// The pattern that an entry line holds, read back from its text.
unsigned PatternOf(const std::string& line, font::Format format, font::Radix radix,
                   std::size_t width) {
    std::string digits;
    int base = 2;
    if (format == font::Format::kLines) {
        FUZZ_CHECK(line.size() == kLabelWidth + width);
        digits = line.substr(kLabelWidth);
    } else if (format == font::Format::kArduino) {
        FUZZ_CHECK(line.rfind("    B", 0) == 0);
        digits = line.substr(5, width);
    } else if (format == font::Format::kC) {
        FUZZ_CHECK(line.rfind(radix == font::Radix::kHex ? "    0x" : "    0b", 0) == 0);
        digits = line.substr(6, radix == font::Radix::kHex ? 2 : width);
        base = radix == font::Radix::kHex ? 16 : 2;
    } else {
        FUZZ_CHECK(line[0] == '\t');
        const std::size_t space = line.find(' ');
        FUZZ_CHECK(space != std::string::npos);
        const std::string operand = line.substr(space + 1);
        if (radix == font::Radix::kHex) {
            FUZZ_CHECK(operand.rfind("0x", 0) == 0);
            digits = operand.substr(2, 2);
            base = 16;
        } else {
            FUZZ_CHECK(operand.rfind("b'", 0) == 0 && operand[2 + width] == '\'');
            digits = operand.substr(2, width);
        }
    }
    unsigned value = 0;
    for (const char d : digits) {
        const bool hexDigit = (d >= '0' && d <= '9') || (d >= 'A' && d <= 'F');
        FUZZ_CHECK(base == 16 ? hexDigit : (d == '0' || d == '1'));
        value = value * base + static_cast<unsigned>(d <= '9' ? d - '0' : d - 'A' + 10);
    }
    return value;
}

// What the segments of `order` light in `value`, written most significant bit first.
font::Segments SegmentsOf(unsigned value, const remap::Order& order, bool invert) {
    const std::size_t n = order.size;
    if (invert) value ^= (1u << n) - 1;
    FUZZ_CHECK(value < (1u << n));
    font::Segments segments = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if ((value >> (n - 1 - k)) & 1u) segments |= 1u << order.segments[k];
    }
    return segments;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fuzz(data, size);
    const auto format = static_cast<font::Format>(fuzz.ConsumeIntegralInRange<int>(0, 5));
    const auto radix = fuzz.ConsumeBool() ? font::Radix::kHex : font::Radix::kBinary;
    const bool invert = fuzz.ConsumeBool();
    const bool ascii = fuzz.ConsumeBool();
    const std::string orderText = fuzz.ConsumeRandomLengthString(24);
    const std::string name = fuzz.ConsumeRandomLengthString(16);
    std::vector<std::uint8_t> shuffle = fuzz.ConsumeBytes<std::uint8_t>(8);
    const std::string chars = fuzz.ConsumeRemainingBytesAsString();

    font::Layout layout;
    layout.format = format;
    layout.radix = radix;
    layout.invert = invert;
    if (const auto error = font::CheckArrayName(name)) {
        FUZZ_CHECK(!error->empty());
    } else {
        FUZZ_CHECK(!name.empty());
        for (std::size_t k = 0; k < name.size(); ++k) FUZZ_CHECK(IsIdentifierChar(name[k], k == 0));
        layout.name = name;
    }

    remap::Order order;
    if (const auto error = font::ReadFontOrder(orderText, order)) {
        FUZZ_CHECK(!error->empty());
        return 0;
    }
    FUZZ_CHECK(order.size == 7 || order.size == 8);
    for (std::uint8_t s = 0; s < 7; ++s) FUZZ_CHECK(order.Has(s));

    std::vector<font::Entry> entries;
    if (ascii) {
        entries = font::AsciiEntries();
    } else {
        for (const char c : chars) entries.push_back(font::EntryOf(static_cast<unsigned char>(c)));
    }
    const std::string_view shown = ascii ? std::string_view() : std::string_view(chars);
    const std::vector<std::string> lines = font::TableLines(entries, order, layout);

    const bool array = format == font::Format::kC || format == font::Format::kArduino;
    const std::size_t head = array || format == font::Format::kLines ? 1 : 0;
    FUZZ_CHECK(lines.size() == entries.size() + head + (array ? 1 : 0));
    if (array) FUZZ_CHECK(lines.back() == "};");
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::string& line = lines[head + k];
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
        if (format == font::Format::kC) {
            const std::size_t open = line.find("/* ");
            FUZZ_CHECK(open != std::string::npos && line.ends_with(" */"));
            FUZZ_CHECK(line.find("*/", open + 2) == line.size() - 2);
        }
        if (format == font::Format::kArduino) FUZZ_CHECK(line.back() != '\\');
        const unsigned char c =
            ascii ? static_cast<unsigned char>(k) : static_cast<unsigned char>(shown[k]);
        const auto glyph = font::GlyphOf(c);
        FUZZ_CHECK(entries[k].name == font::CharacterName(c));
        FUZZ_CHECK(SegmentsOf(PatternOf(line, format, radix, order.size), order, invert) ==
                   glyph.value_or(0));
    }

    // Into another order of the same segments, through remap.
    if (format == font::Format::kArduino || format == font::Format::kLines) return 0;
    remap::Order target = order;
    for (std::size_t k = 0; k + 1 < target.size && k < shuffle.size(); ++k) {
        std::swap(target.segments[k], target.segments[k + shuffle[k] % (target.size - k)]);
    }
    remap::Settings settings;
    settings.map = remap::MakeBitMap(order, target, false);
    settings.language = format == font::Format::kC ? remap::Language::kC : remap::Language::kAsm;
    settings.hex = radix == font::Radix::kHex;
    std::string remapped;
    remap::Rewriter rewriter(settings);
    rewriter.Feed(Joined(lines), remapped);
    rewriter.Finish(remapped);
    FUZZ_CHECK(remapped == Joined(font::TableLines(entries, target, layout)));
    return 0;
}
