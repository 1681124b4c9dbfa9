/*
 * Registers a subcommand that prints a seven-segment font table and, once the command line is
 * parsed, builds and writes that table. The constructor binds the options to members, and Run
 * reads them back, so parsing has to happen between the two. Run first settles order and layout,
 * then takes its entries from the ASCII table or from the --chars text, prints the collected
 * warnings, and finally formats and writes the lines. Problems found before formatting travel as
 * BadUsage or BadInput exceptions, which Run turns into a message and an exit status.
 */
#include "cli/font_command.h"

#include <cstdio>
#include <map>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/errors.h"
#include "cli/message.h"
#include "cli/platform.h"
#include "cli/text_io.h"
#include "codepage/cp1251.h"
#include "codepage/text_bytes.h"
#include "font/table.h"

namespace cli {

namespace {

// Also returned when the output cannot be written or memory runs out while the table is formatted.
constexpr int kExitBadInput = 1;
constexpr int kExitBadUsage = 2;

// The keys must match the IsMember list of --format: Run looks the name up with at(), which throws
// for a missing key, and Run does not catch that exception.
const std::map<std::string, font::Format> kFormats = {
    {"c", font::Format::kC},   {"arduino", font::Format::kArduino}, {"retlw", font::Format::kRetlw},
    {"dt", font::Format::kDt}, {"db", font::Format::kDb},           {"lines", font::Format::kLines},
};

// The characters that have a glyph, for a message, the space named rather than shown.
std::string GlyphList() {
    std::string cp1251;
    for (const char c : font::GlyphCharacters()) {
        if (c != ' ') cp1251 += c;
    }
    std::string out;
    // The glyph characters are Windows-1251 bytes, so they are converted for the message; the
    // degree sign, byte 0xB0, becomes the two bytes 0xC2 0xB0.
    AppendCp1251AsUtf8(cp1251, out);
    return out + " and the space";
}

// What to say of a character of --chars that has no glyph: `typed` is its UTF-8, `cp1251` its
// byte when Windows-1251 has it.
std::string NoGlyph(std::string_view typed, char32_t code, std::optional<unsigned char> cp1251) {
    // DescribeCharacter takes a Windows-1251 byte, so a character outside that code page is quoted
    // as typed, with its code point beside it.
    std::string text = (cp1251 ? DescribeCharacter(*cp1251)
                               : "\"" + std::string(typed) + "\" (" + CodePointName(code) + ")") +
                       " has no seven-segment glyph";
    // The letter may have a glyph in the other case only: "A" for "a", "b" for "B".
    if (cp1251 && *cp1251 < 0x80) {
        const char c = static_cast<char>(*cp1251);
        // Stays 0 for digits and signs, which have no other case. Both tests below look at c, not
        // at other, so a letter just converted is not turned back.
        char other = 0;
        if (c >= 'a' && c <= 'z') other = static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') other = static_cast<char>(c - 'A' + 'a');
        if (other != 0 && font::GlyphOf(static_cast<unsigned char>(other))) {
            text += std::string(" (\"") + other + "\" has one)";
        }
    }
    return text;
}

// Warnings are gathered instead of printed at once, so a text refused at a later column prints
// none of them.
struct Entries {
    std::vector<font::Entry> entries;
    std::vector<std::string> warnings;
};

// The entries of --chars, as typed (UTF-8). A character without a glyph is refused, or with
// `blank` gets every segment off and a warning.
Entries EntriesOfChars(std::string_view chars, bool blank) {
    if (chars.empty()) throw BadUsage("--chars is empty: give the characters of the table");
    Entries out;
    std::size_t column = 1;
    // `at` counts bytes and `column` characters, from 1: in "°1" the digit is at byte 2 but in
    // column 2 only because the degree sign takes two bytes. The step in the loop header also runs
    // after the continue below.
    for (std::size_t at = 0; at < chars.size(); ++column) {
        const std::optional<Utf8Character> decoded = FirstUtf8Character(chars.substr(at));
        const std::string place = "--chars, column " + std::to_string(column) + ": ";
        if (!decoded) {
            const auto b = static_cast<unsigned char>(chars[at]);
            throw BadInput(place + "not UTF-8 (byte 0x" + codepage::HexDigit(b >> 4) +
                           codepage::HexDigit(b) + ")");
        }
        const std::string_view typed = chars.substr(at, decoded->length);
        // Advanced before the branches, so that each way through the loop body moves on to the
        // next character.
        at += decoded->length;
        const std::optional<unsigned char> cp1251 = codepage::UnicodeToCp1251(decoded->code);
        // Empty in two cases: the character has no Windows-1251 byte, or it has one without a
        // glyph. Both are treated alike until the entry is made.
        const std::optional<font::Segments> glyph = cp1251 ? font::GlyphOf(*cp1251) : std::nullopt;
        if (glyph) {
            // Repeats are kept: "11" gives two entries, so an entry's index is its character's
            // position in the text.
            out.entries.push_back(font::EntryOf(*cp1251));
            continue;
        }
        // The first character without a glyph ends the run, before anything of the table is
        // written.
        if (!blank) {
            throw BadInput(place + NoGlyph(typed, decoded->code, cp1251) +
                           "; the characters with one are " + GlyphList() +
                           ", and --blank gives the others every segment off");
        }
        out.warnings.push_back(place + NoGlyph(typed, decoded->code, cp1251) +
                               ": its entry has every segment off");
        // A character outside Windows-1251 cannot stand in the table's lines, which are in that
        // code page, so its code point names the entry instead.
        out.entries.push_back(cp1251 ? font::EntryOf(*cp1251)
                                     : font::Entry{0, CodePointName(decoded->code)});
    }
    return out;
}

}  // namespace

FontCommand::FontCommand(CLI::App& app) {
    // CLI11 keeps references to the members bound below, so this object must stay at the same
    // address until parsing is over.
    m_command = app.add_subcommand(
        "font",
        "Write a seven-segment font in the display's segment order and polarity: a C or "
        "Arduino array, an MPASM retlw, dt or db table, or pattern lines for the window and "
        "for reorder, one entry a character with a comment naming it. The glyphs are the "
        "digits, the letters A b C c d E F G H h I J L n o P q r S t U u y, the signs - _ = ° ? "
        "and the space; none of them lights the decimal point.");
    m_command
        ->add_option("--order", m_order,
                     "The display's segment order, most significant bit first, as remap reads "
                     "it, e.g. pgfedcba (bit 7 the decimal point, bit 0 segment a) or gfedcba "
                     "for seven bits; it must name a to g")
        ->required()
        ->type_name("ORDER");
    m_command->add_flag("--invert", m_invert,
                        "Write a lit segment as 0, for common-anode displays");
    // The option itself is kept so that Run can tell an empty --chars from one not given; the two
    // get different messages.
    m_charsOption = m_command
                        ->add_option("--chars", m_chars,
                                     "The characters of the table, one entry each, in order, "
                                     "e.g. 0123456789AbCdEF")
                        ->type_name("TEXT");
    m_command
        ->add_flag("--ascii", m_ascii,
                   "Write instead a table of 128 entries indexed by character code, every "
                   "segment off where a character has no glyph")
        ->excludes(m_charsOption);
    // As a transform, IsMember replaces the value with the list's spelling: "RETLW" arrives as
    // "retlw", which the exact comparisons and the lookup in Run need.
    m_command
        ->add_option("--format", m_format,
                     "c (a C array), arduino (B constants), retlw, dt, db (MPASM lines), or "
                     "lines (pattern lines under their order line, for the window and reorder)")
        ->transform(CLI::IsMember({"c", "arduino", "retlw", "dt", "db", "lines"}, CLI::ignore_case))
        ->type_name("FORMAT")
        ->capture_default_str();
    m_radixOption = m_command
                        ->add_option("--radix", m_radix,
                                     "bin (0b00111111, b'00111111') or hex (0x3F), for the c, "
                                     "retlw, dt and db formats")
                        ->transform(CLI::IsMember({"bin", "hex"}, CLI::ignore_case))
                        ->type_name("RADIX")
                        ->capture_default_str();
    m_nameOption =
        m_command
            ->add_option("--name", m_name, "The name of the array, for the c and arduino formats")
            ->type_name("NAME")
            ->capture_default_str();
    m_command->add_flag("--blank", m_blank,
                        "Give a character of --chars that has no glyph every segment off, with "
                        "a warning, instead of refusing it");
    m_command
        ->add_option("--encoding", m_encoding,
                     "Code page of the output, for the comment of the degree sign: utf-8 or "
                     "cp1251")
        ->transform(CLI::IsMember({"utf-8", "cp1251"}, CLI::ignore_case))
        ->type_name("ENC")
        ->capture_default_str();
    m_command->footer(
        "Exit status: 0 done, 1 a character of --chars without a glyph (without --blank) or "
        "an output that cannot be written, 2 bad usage.");
}

// The usage checks come before the characters are read, so a bad option is reported even when
// --chars holds a bad character too.
int FontCommand::Run() {
    remap::Order order;
    font::Layout layout;
    Entries entries;
    try {
        // An empty result means success, with `order` filled in for TableLines below.
        if (auto error = font::ReadFontOrder(m_order, order)) {
            throw BadUsage("--order \"" + m_order + "\": " + *error);
        }
        layout.format = kFormats.at(m_format);
        layout.radix = m_radix == "hex" ? font::Radix::kHex : font::Radix::kBinary;
        layout.invert = m_invert;
        layout.name = m_name;
        const bool array =
            layout.format == font::Format::kC || layout.format == font::Format::kArduino;
        // Arduino's B constants and the window's lines are binary by nature.
        const bool radix =
            layout.format != font::Format::kArduino && layout.format != font::Format::kLines;
        // Tests whether the option was given, not its value, since m_radix always holds at least
        // the default "bin". So --format lines alone passes, while --format lines --radix bin is
        // refused.
        if (*m_radixOption && !radix) {
            throw BadUsage("--radix is for the c, retlw, dt and db formats, not " + m_format);
        }
        if (*m_nameOption && !array) {
            throw BadUsage("--name is for the c and arduino formats, not " + m_format);
        }
        // Runs for every format, but past the check above a format without an array can only have
        // the default name here.
        if (auto error = font::CheckArrayName(m_name)) {
            throw BadUsage("--name \"" + m_name + "\" " + *error);
        }
        // CLI11 already refuses --ascii with --chars through excludes; this pair is left to be
        // checked here.
        if (m_ascii && m_blank) {
            throw BadUsage("--blank is for --chars: --ascii gives every segment off already");
        }
        if (m_ascii) {
            entries.entries = font::AsciiEntries();
        } else if (*m_charsOption) {
            // May throw BadUsage for an empty text as well as BadInput, so both handlers below
            // serve it.
            entries = EntriesOfChars(m_chars, m_blank);
        } else {
            throw BadUsage(
                "give the characters with --chars TEXT, or --ascii for a table of all "
                "of ASCII");
        }
    } catch (const BadUsage& e) {
        Say(e.what());
        std::fprintf(stderr, "Run 'dispcode-cli font --help' for more information.\n");
        return kExitBadUsage;
    } catch (const BadInput& e) {
        Say(e.what());
        return kExitBadInput;
    }
    for (const std::string& warning : entries.warnings) Say("warning: " + warning);

    // The whole table is built in memory before the single write, so a failure while formatting
    // leaves no partial table in the output.
    try {
        const bool utf8 = m_encoding == "utf-8";
        std::string text;
        for (const std::string& line : font::TableLines(entries.entries, order, layout)) {
            if (utf8) {
                // The lines come in Windows-1251 and without a line end. Only UTF-8 output needs
                // converting; for cp1251 the bytes are appended as they are.
                AppendCp1251AsUtf8(line, text);
            } else {
                text += line;
            }
            text += '\n';
        }
        // WriteAll reports failure as a non-empty string, and an empty one means the write
        // succeeded.
        if (const std::string error =
                platform::WriteAll(platform::kStandardOutput, text.data(), text.size());
            !error.empty()) {
            Say("cannot write the output: " + error);
            return kExitBadInput;
        }
    } catch (const std::bad_alloc&) {
        Say("out of memory");
        return kExitBadInput;
    }
    return 0;
}

}  // namespace cli
