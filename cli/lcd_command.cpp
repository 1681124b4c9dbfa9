#include "cli/lcd_command.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>

#include "cli/hex_digit.h"
#include "cli/message.h"
#include "cli/platform.h"
#include "codepage/text_bytes.h"

namespace cli {

namespace {

constexpr std::string_view kHex = codepage::kHexDigits;

// What a character of an LCD text needs in the comment that repeats the text.
enum : unsigned char {
    kControl = 1,      // written as \xNN, where it would act rather than show
    kLineBreak = 2,    // cannot stand inside one table line
    kCommentEdge = 4,  // '*' or '/': may close or open a C comment
    kMissing = 8,      // the ROM lacks it: the text's report names it (never in kFlags)
};

constexpr std::array<unsigned char, 256> kFlags = [] {
    std::array<unsigned char, 256> flags{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned char f = 0;
        // 0x98 is the one unassigned byte of the code page, a C1 control once in UTF-8.
        if (b < 0x20 || b == 0x7F || b == 0x98) f |= kControl;
        if (b == '\r' || b == '\n') f |= kLineBreak;
        if (b == '*' || b == '/') f |= kCommentEdge;
        flags[b] = f;
    }
    return flags;
}();

// ", 0xNN" for a code, padded to eight bytes: an item is copied as one word and the next
// overwrites the padding. The last byte of the padding is kUnknown in the item of a
// character whose code is not known yet.
using Item = std::array<char, 8>;
using Items = std::array<Item, 256>;
constexpr char kUnknown = 1;

// The item of each code.
constexpr Items kItems = [] {
    Items items{};
    for (unsigned b = 0; b < 256; ++b) {
        items[b] = {',', ' ', '0', 'x', kHex[b >> 4], kHex[b & 0xF], 0, 0};
    }
    return items;
}();

bool IsCFormat(LcdFormat format) {
    return format == LcdFormat::kC || format == LcdFormat::kCString;
}

// "\"Б\", \"Г\" and \"Д\"", for a message.
std::string Listed(const std::vector<unsigned char>& characters) {
    std::string out;
    for (std::size_t k = 0; k < characters.size(); ++k) {
        if (k > 0) out += k + 1 == characters.size() ? " and " : ", ";
        out += DescribeCharacter(characters[k]);
    }
    return out;
}

// Writes the output of the texts one at a time; its buffers are reused, so a stream of short
// lines allocates nothing per line. With CGRAM glyphs the lines are held back until the last
// text has told which glyphs the load table, written first, must hold.
class LcdWriter {
public:
    LcdWriter(const LcdOptions& options, LineWriter& output, const Warn& warn)
        : m_options(options),
          m_output(output),
          m_warn(warn),
          m_map(options.rom, options.glyphs, options.nul ? lcd::kCgramSize : 0),
          m_hold(options.glyphs != nullptr) {
        // Only C comments care about '*' and '/'.
        m_flags = kFlags;
        if (!IsCFormat(options.format)) {
            for (unsigned char& f : m_flags) f &= static_cast<unsigned char>(~kCommentEdge);
        }
        const lcd::RomTable& rom = lcd::RomCodes(options.rom);
        for (unsigned b = 0; b < 256; ++b) {
            m_code[b] = m_flags[b] != 0 ? lcd::kNoCode : rom[b];
            if (m_code[b] >= 0) {
                m_items[b] = kItems[static_cast<unsigned char>(m_code[b])];
            } else {
                m_items[b][7] = kUnknown;
            }
        }
    }

    // `raw` is the text as read, in `encoding`; `cut` says that it is only the start of a
    // longer line.
    void Put(std::string_view raw, Encoding encoding, bool cut, Place place) {
        // Nearly every text is made of characters whose codes are known and of which nothing
        // is to be reported, and its comment is the text as read: its line is written
        // straight from the bytes as read, in one pass that decodes each character and writes
        // its item. A text that needs more takes the way below, and so does one that does not
        // fit one piece, as only a line written at once can be given up.
        if (!cut && raw.size() <= kPiece && encoding == m_options.encoding &&
            !(m_options.escapes && raw.find('\\') != std::string_view::npos) &&
            m_options.format != LcdFormat::kRetlw && m_options.format != LcdFormat::kCString &&
            PutLine(raw, encoding, m_items, m_options.nul, raw,
                    m_options.maxLength.value_or(std::string_view::npos))) {
            return;
        }
        const auto error = (encoding == Encoding::kUtf8 ? m_utf8 : m_cp1251).Decode(raw, m_text);
        // A text refused further on gets no warning of its own.
        m_refused = error.has_value() || cut;
        m_escaped = m_options.escapes && m_text.find('\\') != std::string_view::npos;
        const unsigned char seen = m_escaped ? Unescape(place) : Map(place);
        // Every problem before the undecodable character has been reported by now.
        if (error) Refuse(place, error->column, error->reason);
        if (cut) Refuse(place, m_text.size() + 1, TooLong());

        if (m_options.format == LcdFormat::kRetlw) {
            PutRetlw();
            return;
        }
        const bool c = IsCFormat(m_options.format);
        std::string_view comment = raw;
        if (encoding != m_options.encoding || seen != 0) {
            BuildComment(m_text, c);
            comment = m_comment;
        }
        PutLine(m_codes, Encoding::kCp1251, kItems, m_options.nul, comment);
    }

    // After the last text: with CGRAM, the load table and then the lines held back.
    void Finish(const std::function<void(const std::string&)>& preview) {
        if (!m_hold) return;
        const std::vector<unsigned char>& glyphs = m_map.Allocated();
        if (glyphs.size() > lcd::kCgramSize) {
            throw BadInput("the texts need glyphs for " + std::to_string(glyphs.size()) +
                           " characters, and CGRAM holds " + std::to_string(lcd::kCgramSize) +
                           ": " + Listed(glyphs));
        }
        std::string held;
        held.swap(m_held);
        m_hold = false;
        for (std::size_t slot = 0; slot < glyphs.size(); ++slot) {
            PutGlyph(slot, glyphs[slot]);
            if (preview) Preview(slot, glyphs[slot], preview);
        }
        m_output.Append(held);
    }

private:
    std::string TooLong() const {
        const std::string n = std::to_string(*m_options.maxLength);
        return "the text has more than " + n + " characters (--max " + n + ")";
    }

    // The characters of one text that show as blanks, and the Russian letters that the ROM
    // lacks, reported once the text is read.
    struct Missing {
        std::size_t blanks = 0;
        std::size_t first = 0;  // of the blanks
        std::vector<unsigned char> letters;
        std::size_t firstLetter = 0;
    };

    // The code of the character at `i` of the text.
    unsigned char CodeAt(std::size_t i, unsigned char b, Place place) {
        const std::int16_t code = m_code[b];
        return code >= 0 ? static_cast<unsigned char>(code) : Special(i, b, place);
    }

    // A character that the comment must show otherwise, a line break, a character given a
    // CGRAM code on its first use, or one that the ROM lacks, which is a blank that the text's
    // report names.
    unsigned char Special(std::size_t i, unsigned char b, Place place) {
        m_seen |= m_flags[b];
        if ((m_flags[b] & kLineBreak) != 0) LineBreak(place, i, b);
        const std::int16_t code = m_map.Code(b);
        if (code >= 0) {
            if (m_flags[b] == 0) {
                m_code[b] = code;
                m_items[b] = kItems[static_cast<unsigned char>(code)];
            }
            return static_cast<unsigned char>(code);
        }
        Missing& missing = m_missing;
        if ((m_seen & kMissing) == 0) {
            m_seen |= kMissing;
            missing.blanks = 0;
            missing.letters.clear();
        }
        if (lcd::IsRussianLetter(b) && !m_hold) {
            if (missing.letters.empty()) missing.firstLetter = i;
            if (std::find(missing.letters.begin(), missing.letters.end(), b) ==
                missing.letters.end()) {
                missing.letters.push_back(b);
            }
        } else if (!(m_hold && m_map.HasGlyph(b))) {
            // A character with a glyph beyond CGRAM's eighth fails the whole run instead.
            if (missing.blanks++ == 0) missing.first = i;
            if (m_options.strict) Blank(place, i, b, 0);
        }
        return 0x20;
    }

    void Report(const Missing& missing, Place place) const {
        if (!missing.letters.empty()) {
            const bool one = missing.letters.size() == 1;
            Refuse(place, missing.firstLetter + 1,
                   "the " + std::string(lcd::RomName(m_options.rom)) + " ROM lacks " +
                       Listed(missing.letters) + "; --cgram shows " +
                       (one ? "it from a glyph of its own" : "them from glyphs of their own"));
        }
        if (missing.blanks > 0) {
            Blank(place, missing.first, static_cast<unsigned char>(m_text[missing.first]),
                  missing.blanks - 1);
        }
    }

    // Without escapes each character is its own code; returns the comment's flags.
    unsigned char Map(Place place) {
        const std::size_t n = m_text.size();
        const bool tooLong = m_options.maxLength && n > *m_options.maxLength;
        // Up to the first character too many, which is where the text is refused.
        const std::size_t limit = tooLong ? *m_options.maxLength + 1 : n;
        m_codes.resize(limit);
        m_seen = 0;
        // Locals, which the stores through `codes` cannot be taken to change.
        char* const codes = m_codes.data();
        const char* const text = m_text.data();
        const std::int16_t* const known = m_code.data();
        // Most texts hold no character that needs more than its code: one pass tells.
        std::int16_t all = 0;
        for (std::size_t i = 0; i < limit; ++i) {
            const std::int16_t code = known[static_cast<unsigned char>(text[i])];
            all |= code;
            codes[i] = static_cast<char>(code);
        }
        if (all < 0) {
            for (std::size_t i = 0; i < limit; ++i) {
                const auto b = static_cast<unsigned char>(text[i]);
                const std::int16_t code = known[b];
                codes[i] = static_cast<char>(code >= 0 ? code : Special(i, b, place));
            }
        }
        if (tooLong) Refuse(place, limit, TooLong());
        if ((m_seen & kMissing) != 0) Report(m_missing, place);
        return m_seen & static_cast<unsigned char>(~kMissing);
    }

    // With escapes the codes come into m_codes, and m_starts keeps where each begins in the
    // text as written, for the columns and for retlw's comments.
    unsigned char Unescape(Place place) {
        m_codes.clear();
        m_starts.clear();
        m_seen = 0;
        unsigned char seen = 0;
        const std::size_t n = m_text.size();
        for (std::size_t i = 0; i < n;) {
            if (m_options.maxLength && m_codes.size() == *m_options.maxLength) {
                Refuse(place, i + 1, TooLong());
            }
            const auto b = static_cast<unsigned char>(m_text[i]);
            seen |= m_flags[b];
            const std::size_t start = i;
            m_starts.push_back(start);
            if (b == '\\') {
                if (i + 1 < n && m_text[i + 1] == '\\') {
                    i += 2;  // the backslash as a character, with the same blank as unescaped
                } else if (i + 3 < n && m_text[i + 1] == 'x' && HexDigitValue(m_text[i + 2]) >= 0 &&
                           HexDigitValue(m_text[i + 3]) >= 0) {
                    m_codes += static_cast<char>(HexDigitValue(m_text[i + 2]) * 16 +
                                                 HexDigitValue(m_text[i + 3]));
                    i += 4;
                    continue;
                } else {
                    Refuse(place, i + 1,
                           "\\ starts no escape here: \\xNN (two hexadecimal digits) gives the "
                           "code NN and \\\\ a backslash");
                }
            } else {
                ++i;
            }
            m_codes += static_cast<char>(CodeAt(start, b, place));
        }
        m_starts.push_back(n);
        if ((m_seen & kMissing) != 0) Report(m_missing, place);
        return (seen | m_seen) & static_cast<unsigned char>(~kMissing);
    }

    [[noreturn]] static void LineBreak(Place place, std::size_t i, unsigned char b) {
        // The window's one-line field cannot hold a line break; an argument could, and it
        // would split the table line in two.
        Refuse(place, i + 1,
               std::string("a line break (") + (b == '\r' ? "CR" : "LF") +
                   ") cannot be part of a table line");
    }

    void Blank(Place place, std::size_t i, unsigned char b, std::size_t more) const {
        std::string text = DescribeCharacter(b) + " is shown as a blank on the display";
        if (m_options.strict) Refuse(place, i + 1, text + " (--strict)");
        if (!m_hold && lcd::BuiltInGlyphs()[b]) {
            text += " (--cgram shows it from a glyph of its own)";
        }
        if (more > 0) text += ", and " + std::to_string(more) + " more in this text";
        if (m_warn && !m_refused) m_warn(place.At(i + 1), text);
    }

    void Emit(std::string_view text) {
        if (m_hold) {
            Hold(text);
        } else {
            m_output.Append(text);
        }
    }
    void Hold(std::string_view text) { m_held += text; }

    // Room for `count` more bytes (at most LineWriter::kChunk), for Commit to take the first
    // `used` of.
    char* Reserve(std::size_t count) {
        if (!m_hold) return m_output.Reserve(count);
        m_heldSize = m_held.size();
        m_held.resize(m_heldSize + count);
        return m_held.data() + m_heldSize;
    }
    void Commit(std::size_t used) {
        if (m_hold) {
            m_held.resize(m_heldSize + used);
        } else {
            m_output.Commit(used);
        }
    }

    // One line of the table in the chosen format, for codes other than retlw's, each
    // character of `codes` written as its item. `codes` is UTF-8 text or has one byte a
    // character (codes, or Windows-1251 text). False, with nothing written, at a character
    // whose item is unknown or that takes the general decoder, or at more than `most`
    // characters. Codes written through kItems, and cstring, never give up.
    bool PutLine(std::string_view codes, Encoding encoding, const Items& items, bool nul,
                 std::string_view comment, std::size_t most = std::string_view::npos) {
        const bool utf8 = encoding == Encoding::kUtf8;
        switch (m_options.format) {
            case LcdFormat::kDt:
                return PutLine("dt ", codes, utf8, items, nul, "; ", comment, "\n", most);
            case LcdFormat::kDb:
                return PutLine("db ", codes, utf8, items, nul, "; ", comment, "\n", most);
            case LcdFormat::kC:
                if (!codes.empty() || nul) {
                    return PutLine("", codes, utf8, items, nul, ", /* ", comment, " */\n", most);
                }
                return PutLine("", codes, utf8, items, nul, "/* ", comment, " */\n", most);
            case LcdFormat::kCString:
                Emit("\"");
                PutStringCodes(codes, nul);
                Emit("\" /* ");
                Emit(comment);
                Emit(" */\n");
                return true;
            case LcdFormat::kRetlw:
                break;
        }
        return true;
    }

    template <std::size_t N>
    static char* Put(char* p, const char (&text)[N]) {
        std::memcpy(p, text, N - 1);
        return p + N - 1;
    }

    // `prefix`, the items "0xA8, 0x70" (with the terminator when asked), `suffix`, the comment
    // and `tail`. The parts of known size are copied where the compiler sees it; a very long
    // text goes in pieces, so that it costs no output line of its size. An unknown item is
    // told apart only in a line that comes in one piece.
    template <std::size_t P, std::size_t S, std::size_t T>
    bool PutLine(const char (&prefix)[P], std::string_view codes, bool utf8, const Items& items,
                 bool nul, const char (&suffix)[S], std::string_view comment, const char (&tail)[T],
                 std::size_t most) {
        const bool whole = codes.size() <= kPiece && comment.size() <= kPiece;
        const std::size_t end = whole ? comment.size() + T : 0;
        std::size_t start = 0;
        do {
            const std::string_view piece = codes.substr(start, kPiece);
            const bool last = start + piece.size() == codes.size();
            char* const begin = Reserve(P + 6 * (piece.size() + 1) + S + end);
            char* p = begin;
            const char* at = piece.data();
            const char* const stop = at + piece.size();
            // The Windows-1251 byte of the next character, or -1.
            const auto next = [&]() -> int {
                return utf8 ? DecodeCommonCharacter(at, stop) : static_cast<unsigned char>(*at++);
            };
            std::size_t count = 0;
            char unknown = 0;
            if (start == 0) {
                p = Put(p, prefix);
                // The first item has no ", " before it.
                if (at < stop) {
                    const int b = next();
                    const Item& item = items[static_cast<unsigned char>(b)];
                    std::memcpy(p, item.data() + 2, 4);
                    unknown = static_cast<char>(item[7] | (b < 0));
                    p += 4;
                    count = 1;
                } else if (nul) {
                    p = Put(p, "0x00");
                    nul = false;
                }
            }
            while (at < stop && unknown == 0) {
                const int b = next();
                const Item& item = items[static_cast<unsigned char>(b)];
                std::memcpy(p, item.data(), 8);
                unknown = static_cast<char>(item[7] | (b < 0));
                p += 6;
                ++count;
            }
            if (unknown != 0 || count > most) {
                Commit(0);  // gives back the room that was taken
                return false;
            }
            if (last) {
                if (nul) p = Put(p, ", 0x00");
                p = Put(p, suffix);
                if (whole) {
                    std::memcpy(p, comment.data(), comment.size());
                    p = Put(p + comment.size(), tail);
                }
            }
            Commit(static_cast<std::size_t>(p - begin));
            start += piece.size();
        } while (start < codes.size());
        if (!whole) {
            Emit(comment);
            Emit(tail);
        }
        return true;
    }

    // "\xA8\x70": every code escaped, so no byte of the literal depends on the compiler's
    // character set and no code runs into a following hexadecimal digit.
    void PutStringCodes(std::string_view codes, bool nul) {
        for (std::size_t start = 0; start < codes.size(); start += kPiece) {
            const std::string_view piece = codes.substr(start, kPiece);
            char* p = Reserve(4 * piece.size());
            for (const char ch : piece) {
                const auto code = static_cast<unsigned char>(ch);
                p[0] = '\\';
                p[1] = 'x';
                p[2] = kHex[code >> 4];
                p[3] = kHex[code & 0xF];
                p += 4;
            }
            Commit(4 * piece.size());
        }
        if (nul) Emit("\\x00");
    }

    void PutRetlwLine(unsigned char code, std::string_view comment) {
        const char item[] = {
            'r', 'e', 't', 'l', 'w', ' ', '0', 'x', kHex[code >> 4], kHex[code & 0xF],
            ' ', ';', ' '};
        Emit(std::string_view(item, sizeof item));
        Emit(comment);
        Emit("\n");
    }

    void PutRetlw() {
        for (std::size_t i = 0; i < m_codes.size(); ++i) {
            // The comment is the character, or the escape, as written.
            const std::string_view source =
                m_escaped ? m_text.substr(m_starts[i], m_starts[i + 1] - m_starts[i])
                          : m_text.substr(i, 1);
            BuildComment(source, false);
            PutRetlwLine(static_cast<unsigned char>(m_codes[i]), m_comment);
        }
        if (m_options.nul) Emit("retlw 0x00\n");
    }

    // One glyph of the load table: its eight rows, named in the comment.
    void PutGlyph(std::size_t slot, unsigned char character) {
        const lcd::Glyph& glyph = m_map.GlyphOf(character);
        BuildComment("CGRAM " + std::to_string(slot) + ": " + static_cast<char>(character),
                     IsCFormat(m_options.format));
        if (m_options.format != LcdFormat::kRetlw) {
            PutLine(std::string_view(reinterpret_cast<const char*>(glyph.data()), glyph.size()),
                    Encoding::kCp1251, kItems, false, m_comment);
            return;
        }
        Emit("; ");
        Emit(m_comment);
        Emit("\n");
        // Each row drawn beside its byte, as the glyph file has it.
        for (const unsigned char row : glyph) PutRetlwLine(row, lcd::DrawRow(row, "#", "."));
    }

    void Preview(std::size_t slot, unsigned char character,
                 const std::function<void(const std::string&)>& preview) const {
        std::string name;
        AppendCp1251AsUtf8(std::string_view(reinterpret_cast<const char*>(&character), 1), name);
        preview("CGRAM " + std::to_string(slot) + ": " + name);
        for (const unsigned char row : m_map.GlyphOf(character)) {
            preview(lcd::DrawRow(row, m_options.previewOn, m_options.previewOff));
        }
    }

    // The comment from the text as written, in the output's code page: control characters as
    // \xNN, and in C no "*/" that would end the comment early nor "/*" that compilers warn of.
    void BuildComment(std::string_view text, bool c) {
        m_comment.clear();
        const bool utf8 = m_options.encoding == Encoding::kUtf8;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            const unsigned char f = kFlags[b];
            if ((f & kControl) != 0) {
                m_comment += "\\x";
                m_comment += kHex[b >> 4];
                m_comment += kHex[b & 0xF];
                continue;
            }
            if (c && (f & kCommentEdge) != 0 && i + 1 < text.size() &&
                (kFlags[static_cast<unsigned char>(text[i + 1])] & kCommentEdge) != 0 &&
                text[i + 1] != text[i]) {
                m_comment += text[i];
                m_comment += '\\';
                continue;
            }
            if (utf8) {
                m_comment += Cp1251CharAsUtf8(b);
            } else {
                m_comment += static_cast<char>(b);
            }
        }
    }

    static constexpr std::size_t kPiece = 1024;  // codes written at a time

    const LcdOptions& m_options;
    LineWriter& m_output;
    const Warn& m_warn;
    lcd::CharacterCodes m_map;
    // The code of each character as far as it is known: negative for a line break, for a
    // character that the ROM lacks and for one whose CGRAM code is still to be given.
    std::array<std::int16_t, 256> m_code;
    Missing m_missing;
    std::array<unsigned char, 256> m_flags;
    unsigned char m_seen = 0;  // the flags of the characters met in the text
    Decoder m_utf8{Encoding::kUtf8};
    Decoder m_cp1251{Encoding::kCp1251};
    std::string_view m_text;  // the text being put, in Windows-1251
    bool m_escaped = false;   // m_text holds escapes, and m_starts where its characters start
    std::string m_codes;
    Items m_items{};  // of each character, as far as m_code knows its code
    std::vector<std::size_t> m_starts;
    std::string m_comment;
    bool m_refused = false;
    bool m_hold;
    std::string m_held;
    std::size_t m_heldSize = 0;
};

LcdFormat FormatNamed(const std::string& name) {
    static const std::map<std::string, LcdFormat> kFormats = {{"dt", LcdFormat::kDt},
                                                              {"db", LcdFormat::kDb},
                                                              {"retlw", LcdFormat::kRetlw},
                                                              {"c", LcdFormat::kC},
                                                              {"cstring", LcdFormat::kCString}};
    return kFormats.at(name);
}

// A length limit; CLI11's own range check would quote the limits of a double in its message.
const CLI::Validator kCharacterCount(
    [](std::string& value) -> std::string {
        const bool digits = !value.empty() && value.size() <= 9 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        if (digits && value.find_first_not_of('0') != std::string::npos) return {};
        return "a number of characters from 1 is needed, not \"" + value + "\"";
    },
    "", "CharacterCount");

// The user's glyph file, read in the input's code page, over the built-in glyphs.
void ReadGlyphFile(const std::string& path, Encoding encoding, lcd::GlyphTable& glyphs) {
    struct Opened {
        platform::Handle handle;
        ~Opened() { platform::Close(handle); }
    } file{platform::OpenForReading(path)};
    LineReader reader(file.handle, Printable(path), encoding == Encoding::kUtf8);
    std::vector<std::string> lines;
    std::string_view raw;
    while (reader.Next(raw)) {
        std::string& line = lines.emplace_back();
        if (auto error = DecodeText(raw, encoding, line)) {
            throw BadInput(Located(path, reader.LineNumber(), error->column) + error->reason, true);
        }
    }
    if (auto error = lcd::ReadGlyphs(lines, glyphs)) {
        throw BadInput(Located(path, error->line, error->column) + error->reason, true);
    }
}

}  // namespace

void RunLcd(const LcdOptions& options, LineReader& input, Encoding inputEncoding,
            LineWriter& output, const Warn& warn,
            const std::function<void(const std::string&)>& preview) {
    LcdWriter writer(options, output, warn);
    if (!options.texts.empty()) {
        for (std::size_t i = 0; i < options.texts.size(); ++i) {
            writer.Put(options.texts[i], Encoding::kUtf8, false, Place::Argument(i + 1));
        }
    } else {
        // No character takes more than four bytes as written ("\xNN", or UTF-8), so the first
        // N + 2 of them lie within 4 (N + 2) bytes: enough to tell that a text is too long,
        // without reading the rest of what may be a very long line.
        const std::size_t limit =
            options.maxLength ? 4 * (*options.maxLength + 2) : std::string_view::npos;
        std::string_view raw;
        bool cut = false;
        while (input.Next(raw, limit, cut)) {
            writer.Put(raw, inputEncoding, cut, Place::Line(options.inputName, input.LineNumber()));
        }
    }
    writer.Finish(preview);
}

LcdCommand::LcdCommand(CLI::App& app) {
    m_command = app.add_subcommand(
        "lcd",
        "One assembler table line \"dt 0x.., ...; text\" per TEXT, or per line of standard "
        "input when no TEXT is given, in the codes of the module's character generator.");
    m_command->add_option("TEXT", m_options.texts, "Texts to convert, UTF-8")->type_name("");
    m_command
        ->add_option("--format", m_format,
                     "dt (dt 0x.., ...; text), db, retlw (one retlw 0x.. ; c line per "
                     "character), c (0x.., ..., /* text */) or cstring (\"\\x..\\x..\" /* text "
                     "*/)")
        ->transform(CLI::IsMember({"dt", "db", "retlw", "c", "cstring"}, CLI::ignore_case))
        ->type_name("FORMAT")
        ->capture_default_str();
    m_command
        ->add_option("--rom", m_rom,
                     "The module's character generator: cyrillic, a00 (the standard ROM of most "
                     "1602/2004 modules: ASCII and katakana) or a02 (European, with Cyrillic "
                     "capitals)")
        ->transform(CLI::IsMember({"cyrillic", "a00", "a02"}, CLI::ignore_case))
        ->type_name("ROM")
        ->capture_default_str();
    m_maxOption =
        m_command
            ->add_option("--max", m_maxLength,
                         "Refuse a text longer than N characters (16 or 20 for a display line)")
            ->check(kCharacterCount)
            ->type_name("N");
    m_command->add_flag("--nul", m_options.nul, "Append the code 0x00 after each text");
    m_command->add_flag("--escapes", m_options.escapes,
                        "Read \\xNN in a text as the display code NN (0x00-0x07 are the "
                        "user-defined characters) and \\\\ as a backslash");
    m_command->add_flag("--strict", m_options.strict,
                        "Refuse a character that the display shows as a blank although it is no "
                        "space, instead of warning");
    CLI::Option* cgram = m_command->add_flag(
        "--cgram", m_cgram,
        "Show the characters that the ROM lacks from CGRAM glyphs, at most 8 for all the texts: "
        "the load table of 8 bytes a glyph comes first, then the texts, which use the codes 0-7 "
        "(8-15 with --nul)");
    m_command
        ->add_option("--glyphs", m_glyphsPath,
                     "Glyphs of your own, added to the built-in ones or replacing them: a line "
                     "with the character, then 8 lines of 5 # (dot) or . (none)")
        ->type_name("FILE")
        ->needs(cgram);
    CLI::Option* preview =
        m_command->add_flag("--preview", m_preview, "Draw each glyph on standard error")
            ->needs(cgram);
    m_command->add_flag("--ascii-art", m_asciiArt, "Draw the preview in # and . characters")
        ->needs(preview);
    m_encodings.Add(m_command);
}

void LcdCommand::Run(LineWriter& output, const Warn& warn) {
    m_options.format = FormatNamed(m_format);
    m_options.encoding = m_encodings.Output();
    if (*m_maxOption) m_options.maxLength = m_maxLength;
    m_options.rom = *lcd::RomNamed(m_rom);
    const Encoding input = m_encodings.Input();
    lcd::GlyphTable glyphs;
    if (m_cgram) {
        glyphs = lcd::BuiltInGlyphs();
        if (!m_glyphsPath.empty()) ReadGlyphFile(m_glyphsPath, input, glyphs);
        m_options.glyphs = &glyphs;
    }
    if (m_preview) {
        m_options.previewOn = m_asciiArt ? "#" : "\u2588";
        m_options.previewOff = m_asciiArt ? "." : "\u00B7";
    }
    const auto drawn = [](const std::string& line) {
        std::fprintf(stderr, "%s\n", Printable(line).c_str());
    };
    if (m_options.texts.empty())
        RefuseInputThatIsOutput(platform::kStandardInput, "standard input");
    LineReader lines(platform::kStandardInput, "standard input", input == Encoding::kUtf8, &output);
    RunLcd(m_options, lines, input, output, warn,
           m_preview ? std::function<void(const std::string&)>(drawn) : nullptr);
}

}  // namespace cli
