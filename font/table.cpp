/*
 * Turns characters into the source lines of a seven-segment font table. Each character becomes an
 * entry of lit segments and a printable name; TableLines then has Pattern rearrange the segments
 * into the bit order of the wiring and writes the value in the syntax of the chosen format. The
 * order and the array name come from outside, and ReadFontOrder and CheckArrayName return a
 * message when one is unfit, or nothing when it will do.
 */
#include "font/table.h"

#include "codepage/text_bytes.h"

namespace font {

namespace {

// Wide enough for the widest name, '\x1F', and a space.
constexpr std::size_t kLabelWidth = 7;

// Exactly `width` digits, highest bit first, with leading zeros kept: 5 in width 7 is "0000101".
// Bits above the width are dropped.
std::string Binary(std::uint8_t value, std::size_t width) {
    std::string digits(width, '0');
    for (std::size_t k = 0; k < width; ++k) {
        if ((value >> (width - 1 - k)) & 1u) digits[k] = '1';
    }
    return digits;
}

std::string Hex(std::uint8_t value) {
    return {codepage::HexDigit(value >> 4), codepage::HexDigit(value)};
}

// A pattern in the syntax of the assembler formats.
std::string AsmLiteral(std::uint8_t value, std::size_t width, Radix radix) {
    if (radix == Radix::kHex) return "0x" + Hex(value);
    return "b'" + Binary(value, width) + "'";
}

std::string Label(const std::string& name) {
    return name.size() < kLabelWidth ? name + std::string(kLabelWidth - name.size(), ' ') : name;
}

}  // namespace

// Segment numbers 0 to 6 must all be present; number 7 is not asked for, so an order may have it
// or not. When a segment is missing, `out` has already been through ParseOrder, so use it only
// when nothing is returned.
std::optional<std::string> ReadFontOrder(std::string_view text, remap::Order& out) {
    if (auto error = remap::ParseOrder(text, out)) return error;
    for (std::uint8_t s = 0; s < 7; ++s) {
        if (!out.Has(s)) {
            return std::string("segment ") + remap::SegmentName(s) +
                   " is missing; the glyphs need all of a to g";
        }
    }
    return std::nullopt;
}

std::optional<std::string> CheckArrayName(std::string_view name) {
    const auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    // Must come before the look at name[0]. The messages are predicates, for the caller to put a
    // subject in front.
    if (name.empty()) return "is empty";
    if (!letter(name[0])) return "must start with a letter or \"_\"";
    for (const char c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9')) {
            return "may hold only letters, digits and \"_\"";
        }
    }
    return std::nullopt;
}

std::uint8_t Pattern(Segments segments, const remap::Order& order, bool invert) {
    const std::size_t n = order.size;
    unsigned value = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // The first segment of the order takes the highest of the n bits, so Binary prints the
        // digits in the order's own sequence. With the order abcdefg, the glyph of '1' (b and c,
        // 0x06) sets bits 5 and 4: 0x30, or 0110000.
        if ((segments >> order.segments[k]) & 1u) value |= 1u << (n - 1 - k);
    }
    // Flips only the n bits in use: 0x30 with n = 7 becomes 0x4F. A position whose segment the
    // glyph leaves dark, the decimal point included, turns to 1.
    if (invert) value ^= (1u << n) - 1;
    return static_cast<std::uint8_t>(value);
}

std::string CharacterName(unsigned char c) {
    // A backslash or quote is escaped as in a C character literal; a raw line feed, if not caught
    // below, would split a table line in two.
    if (c == '\\') return "'\\\\'";
    if (c == '\'') return "'\\''";
    // The controls, and in Windows-1251 the unassigned 0x98, the no-break space and the soft
    // hyphen, which would not show in an editor.
    const bool hidden = c < 0x20 || c == 0x7F || c == 0x98 || c == 0xA0 || c == 0xAD;
    if (hidden) return std::string("'\\x") + Hex(c) + "'";
    return std::string("'") + static_cast<char>(c) + "'";
}

Entry EntryOf(unsigned char c) {
    // A character without a glyph gets a blank pattern, the same as a space, so it still takes up
    // its place in the table.
    return {GlyphOf(c).value_or(0), CharacterName(c)};
}

// One entry for each code from 0 to 127, in order, so that the index of an entry equals its
// character code.
std::vector<Entry> AsciiEntries() {
    std::vector<Entry> entries;
    entries.reserve(128);
    for (unsigned c = 0; c < 128; ++c) entries.push_back(EntryOf(static_cast<unsigned char>(c)));
    return entries;
}

std::vector<std::string> TableLines(const std::vector<Entry>& entries, const remap::Order& order,
                                    const Layout& layout) {
    const std::size_t width = order.size;
    std::vector<std::string> lines;
    // Two more than the entries, for the opening and closing lines that the array formats add.
    lines.reserve(entries.size() + 2);
    switch (layout.format) {
        case Format::kC:
            lines.push_back("const unsigned char " + layout.name + "[] = {");
            break;
        case Format::kArduino:
            lines.push_back("const byte " + layout.name + "[] = {");
            break;
        case Format::kLines: {
            // The label's columns hold no letter, so the window and reorder read the line as
            // the order and leave the names in place.
            std::string line(kLabelWidth, ' ');
            for (std::size_t k = 0; k < width; ++k) line += remap::SegmentName(order.segments[k]);
            lines.push_back(std::move(line));
            break;
        }
        case Format::kRetlw:
        case Format::kDt:
        case Format::kDb:
            break;
    }
    // The radix counts only for C and the three assembler formats; Arduino and plain lines are
    // always binary. For '1' in the order abcdefg, C gives 0x30 or 0b0110000, and Arduino
    // B0110000.
    for (const Entry& entry : entries) {
        const std::uint8_t value = Pattern(entry.segments, order, layout.invert);
        switch (layout.format) {
            case Format::kC:
                lines.push_back("    " +
                                (layout.radix == Radix::kHex ? "0x" + Hex(value)
                                                             : "0b" + Binary(value, width)) +
                                ", /* " + entry.name + " */");
                break;
            case Format::kArduino:
                lines.push_back("    B" + Binary(value, width) + ", // " + entry.name);
                break;
            case Format::kRetlw:
                // Indented: in column 1 an assembler takes a mnemonic for a label.
                lines.push_back("\tretlw " + AsmLiteral(value, width, layout.radix) + " ; " +
                                entry.name);
                break;
            case Format::kDt:
                lines.push_back("\tdt " + AsmLiteral(value, width, layout.radix) + " ; " +
                                entry.name);
                break;
            case Format::kDb:
                lines.push_back("\tdb " + AsmLiteral(value, width, layout.radix) + " ; " +
                                entry.name);
                break;
            case Format::kLines:
                // Label pads a short name to the same width as the blanks before the order's
                // letters, so each digit stands under the letter of its segment.
                lines.push_back(Label(entry.name) + Binary(value, width));
                break;
        }
    }
    if (layout.format == Format::kC || layout.format == Format::kArduino) lines.push_back("};");
    return lines;
}

}  // namespace font
