#include "cli/commands.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include "cli/digit_art.h"
#include "cli/hex_digit.h"
#include "codepage/text_bytes.h"
#include "lcd/lcd.h"
#include "segments/memory_list.h"
#include "segments/pattern_list.h"
#include "segments/segments.h"

namespace cli {

namespace {

// A line of the input, or a text given as an argument; put into words only when a message
// needs it.
struct Place {
    static Place Line(std::string_view file, std::size_t number) { return {file, number, false}; }
    static Place Argument(std::size_t number) { return {{}, number, true}; }

    Where At(std::size_t column) const {
        if (argument) {
            return {
                "argument " + std::to_string(number) + ", column " + std::to_string(column) + ": ",
                false};
        }
        return {Located(file, number, column), true};
    }

    std::string_view file;
    std::size_t number;
    bool argument;
};

[[noreturn]] void Refuse(Place place, std::size_t column, const std::string& reason) {
    const Where where = place.At(column);
    throw BadInput(where.text + reason, where.located);
}

constexpr std::string_view kHex = codepage::kHexDigits;

// What a character of an LCD text needs beyond its code.
enum : unsigned char {
    kShowsBlank = 1,   // the display shows a blank, yet it is not a space
    kControl = 2,      // written as \xNN in a comment, where it would act rather than show
    kLineBreak = 4,    // cannot stand inside one table line
    kCommentEdge = 8,  // '*' or '/': may close or open a C comment
    kBackslash = 16,   // starts an escape
};

struct LcdTables {
    std::array<unsigned char, 256> flags{};
    // ", 0xNN" for each code, padded to eight bytes so that a line of items is copied in
    // whole words.
    std::array<std::array<char, 8>, 256> item{};
    // The same for each Windows-1251 character, through the mapping.
    std::array<std::array<char, 8>, 256> charItem{};
};

// Built before main, so that the per-character paths pay no guard of a function-local static.
const LcdTables kLcdTables = [] {
    LcdTables t;
    for (unsigned b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        unsigned char f = 0;
        if (lcd::WinToLcdChar(c) == 0x20 && c != 0x20) f |= kShowsBlank;
        // 0x98 is the one unassigned byte of the code page, a C1 control once in UTF-8.
        if (c < 0x20 || c == 0x7F || c == 0x98) f |= kControl;
        if (c == '\r' || c == '\n') f |= kLineBreak;
        if (c == '*' || c == '/') f |= kCommentEdge;
        if (c == '\\') f |= kBackslash;
        t.flags[b] = f;
        const std::array<char, 8> item = {',', ' ', '0', 'x', kHex[b >> 4], kHex[b & 0xF], 0, 0};
        t.item[b] = item;
    }
    for (unsigned b = 0; b < 256; ++b) {
        t.charItem[b] = t.item[lcd::WinToLcdChar(static_cast<unsigned char>(b))];
    }
    return t;
}();

const LcdTables& Lcd() {
    return kLcdTables;
}

bool IsCFormat(LcdFormat format) {
    return format == LcdFormat::kC || format == LcdFormat::kCString;
}

// Builds and writes the output for one LCD text at a time; its buffers are reused, so a
// stream of short lines allocates nothing per line.
class LcdWriter {
public:
    LcdWriter(const LcdOptions& options, LineWriter& output, const Warn& warn)
        : m_options(options), m_output(output), m_warn(warn) {}

    // `raw` is the text as read, in `encoding`; `cut` says that it is only the start of a
    // longer line.
    void Put(std::string_view raw, Encoding encoding, bool cut, Place place) {
        const auto error = (encoding == Encoding::kUtf8 ? m_utf8 : m_cp1251).Decode(raw, m_text);
        // A text refused further on gets no warning of its own.
        m_refused = error.has_value() || cut;
        const LcdTables& t = Lcd();
        unsigned char seen = 0;
        for (const char ch : m_text) seen |= t.flags[static_cast<unsigned char>(ch)];
        const bool escaped = m_options.escapes && (seen & kBackslash) != 0;
        if (escaped) {
            Unescape(place);
        } else {
            Check(seen, place);
        }
        // Every problem before the undecodable character has been reported by now.
        if (error) Refuse(place, error->column, error->reason);
        if (cut) Refuse(place, m_text.size() + 1, TooLong());

        const std::string_view codes = escaped ? std::string_view(m_codes) : m_text;
        if (m_options.format == LcdFormat::kRetlw) {
            PutRetlw(codes, escaped);
            return;
        }
        const bool plainComment =
            encoding == m_options.encoding &&
            (seen & (kControl | (IsCFormat(m_options.format) ? kCommentEdge : 0))) == 0;
        std::string_view comment = raw;
        if (!plainComment) {
            BuildComment(m_text, IsCFormat(m_options.format));
            comment = m_comment;
        }
        switch (m_options.format) {
            case LcdFormat::kDt:
            case LcdFormat::kDb:
                m_output.Append(m_options.format == LcdFormat::kDt ? "dt " : "db ");
                PutItems(codes, false);
                m_output.Append("; ");
                m_output.Append(comment);
                break;
            case LcdFormat::kC:
                PutItems(codes, true);
                m_output.Append("/* ");
                m_output.Append(comment);
                m_output.Append(" */");
                break;
            case LcdFormat::kCString:
                m_output.Append('"');
                PutStringCodes(codes);
                m_output.Append("\" /* ");
                m_output.Append(comment);
                m_output.Append(" */");
                break;
            case LcdFormat::kRetlw:
                break;
        }
        m_output.Append('\n');
    }

private:
    std::string TooLong() const {
        const std::string n = std::to_string(*m_options.maxLength);
        return "the text has more than " + n + " characters (--max " + n + ")";
    }

    // Without escapes each character is its own code.
    void Check(unsigned char seen, Place place) {
        const LcdTables& t = Lcd();
        const std::size_t n = m_text.size();
        const bool tooLong = m_options.maxLength && n > *m_options.maxLength;
        // Up to the first character too many, which is where the text is refused.
        const std::size_t limit = tooLong ? *m_options.maxLength + 1 : n;
        if ((seen & (kLineBreak | kShowsBlank)) != 0) {
            std::size_t blanks = 0;
            std::size_t first = 0;
            for (std::size_t i = 0; i < limit; ++i) {
                const auto b = static_cast<unsigned char>(m_text[i]);
                const unsigned char f = t.flags[b];
                if ((f & kLineBreak) != 0) LineBreak(place, i, b);
                if ((f & kShowsBlank) != 0 && blanks++ == 0) {
                    first = i;
                    if (m_options.strict) Blank(place, i, b, 0);
                }
            }
            if (!tooLong && blanks > 0) Blank(place, first, m_text[first], blanks - 1);
        }
        if (tooLong) Refuse(place, limit, TooLong());
    }

    // With escapes the codes come into m_codes, and m_starts keeps where each begins in the
    // text as written, for the columns and for retlw's comments.
    void Unescape(Place place) {
        const LcdTables& t = Lcd();
        m_codes.clear();
        m_starts.clear();
        std::size_t blanks = 0;
        std::size_t first = 0;
        const std::size_t n = m_text.size();
        for (std::size_t i = 0; i < n;) {
            if (m_options.maxLength && m_codes.size() == *m_options.maxLength) {
                Refuse(place, i + 1, TooLong());
            }
            const auto b = static_cast<unsigned char>(m_text[i]);
            m_starts.push_back(i);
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
            if ((t.flags[b] & kLineBreak) != 0) LineBreak(place, m_starts.back(), b);
            if ((t.flags[b] & kShowsBlank) != 0 && blanks++ == 0) {
                first = m_starts.back();
                if (m_options.strict) Blank(place, first, b, 0);
            }
            m_codes += static_cast<char>(lcd::WinToLcdChar(b));
        }
        if (blanks > 0) Blank(place, first, m_text[first], blanks - 1);
        m_starts.push_back(n);
    }

    [[noreturn]] static void LineBreak(Place place, std::size_t i, unsigned char b) {
        // The window's one-line field cannot hold a line break; an argument could, and it
        // would split the table line in two.
        Refuse(place, i + 1,
               std::string("a line break (") + (b == '\r' ? "CR" : "LF") +
                   ") cannot be part of a table line");
    }

    void Blank(Place place, std::size_t i, char ch, std::size_t more) const {
        std::string text = DescribeCharacter(static_cast<unsigned char>(ch)) +
                           " is shown as a blank on the display";
        if (m_options.strict) Refuse(place, i + 1, text + " (--strict)");
        if (more > 0) text += ", and " + std::to_string(more) + " more in this text";
        if (m_warn && !m_refused) m_warn(place.At(i + 1), text);
    }

    // The code of the character at `i` of the text, through the mapping.
    static unsigned char Code(std::string_view codes, std::size_t i, bool escaped) {
        const auto b = static_cast<unsigned char>(codes[i]);
        return escaped ? b : lcd::WinToLcdChar(b);
    }

    // "0xA8, 0x70" (and ", " after the last for C), with the terminator when asked.
    void PutItems(std::string_view codes, bool trailingComma) {
        const LcdTables& t = Lcd();
        const bool escaped = codes.data() == m_codes.data();
        const auto& items = escaped ? t.item : t.charItem;
        const std::size_t n = codes.size();
        constexpr std::size_t kPerChunk = (LineWriter::kChunk - 16) / 6;
        bool first = n == 0;
        for (std::size_t start = 0; start < n; start += kPerChunk) {
            const std::size_t end = std::min(n, start + kPerChunk);
            char* p = m_output.Reserve(LineWriter::kChunk);
            char* const begin = p;
            std::size_t i = start;
            if (i == 0) {
                // The first item has no ", " before it.
                std::memcpy(p, items[static_cast<unsigned char>(codes[0])].data() + 2, 4);
                p += 4;
                i = 1;
            }
            for (; i < end; ++i) {
                std::memcpy(p, items[static_cast<unsigned char>(codes[i])].data(), 8);
                p += 6;
            }
            m_output.Commit(static_cast<std::size_t>(p - begin));
        }
        if (m_options.nul) {
            m_output.Append(first ? "0x00" : ", 0x00");
            first = false;
        }
        if (trailingComma && !first) m_output.Append(", ");
    }

    // "\xA8\x70": every code escaped, so no byte of the literal depends on the compiler's
    // character set and no code runs into a following hexadecimal digit.
    void PutStringCodes(std::string_view codes) {
        const bool escaped = codes.data() == m_codes.data();
        const std::size_t n = codes.size();
        constexpr std::size_t kPerChunk = LineWriter::kChunk / 4;
        for (std::size_t start = 0; start < n; start += kPerChunk) {
            const std::size_t end = std::min(n, start + kPerChunk);
            char* p = m_output.Reserve(LineWriter::kChunk);
            char* const begin = p;
            for (std::size_t i = start; i < end; ++i) {
                const unsigned char code = Code(codes, i, escaped);
                p[0] = '\\';
                p[1] = 'x';
                p[2] = kHex[code >> 4];
                p[3] = kHex[code & 0xF];
                p += 4;
            }
            m_output.Commit(static_cast<std::size_t>(p - begin));
        }
        if (m_options.nul) m_output.Append("\\x00");
    }

    void PutRetlw(std::string_view codes, bool escaped) {
        const std::size_t n = codes.size();
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char code = Code(codes, i, escaped);
            // The comment is the character, or the escape, as written.
            const std::string_view source =
                escaped ? m_text.substr(m_starts[i], m_starts[i + 1] - m_starts[i])
                        : m_text.substr(i, 1);
            BuildComment(source, false);
            char* p = m_output.Reserve(16);
            std::memcpy(p, "retlw 0x", 8);
            p[8] = kHex[code >> 4];
            p[9] = kHex[code & 0xF];
            std::memcpy(p + 10, " ; ", 3);
            m_output.Commit(13);
            m_output.Append(m_comment);
            m_output.Append('\n');
        }
        if (m_options.nul) m_output.Append("retlw 0x00\n");
    }

    // The comment from the text as written, in the output's code page: control characters as
    // \xNN, and in C no "*/" that would end the comment early nor "/*" that compilers warn of.
    void BuildComment(std::string_view text, bool c) {
        const LcdTables& t = Lcd();
        m_comment.clear();
        const bool utf8 = m_options.encoding == Encoding::kUtf8;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            const unsigned char f = t.flags[b];
            if ((f & kControl) != 0) {
                m_comment += "\\x";
                m_comment += kHex[b >> 4];
                m_comment += kHex[b & 0xF];
                continue;
            }
            if (c && (f & kCommentEdge) != 0 && i + 1 < text.size() &&
                (t.flags[static_cast<unsigned char>(text[i + 1])] & kCommentEdge) != 0 &&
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

    const LcdOptions& m_options;
    LineWriter& m_output;
    const Warn& m_warn;
    Decoder m_utf8{Encoding::kUtf8};
    Decoder m_cp1251{Encoding::kCp1251};
    std::string_view m_text;  // the text being put, in Windows-1251
    std::string m_codes;
    std::vector<std::size_t> m_starts;
    std::string m_comment;
    bool m_refused = false;
};

// The head of the input as the core's line view, so that the order lines at the top are
// taken off by the same adoption as in the window. Only the first line is ever looked at: it
// is read on demand and deleting it brings up the next.
class StreamHead final : public segments::PatternList {
public:
    StreamHead(LineReader& input, Encoding encoding, std::string_view name)
        : m_input(input), m_encoding(encoding), m_name(name) {}

    int Count() const override { return Load() ? 1 : 0; }
    std::string Line(int i) const override { return i == 0 && Load() ? m_head : std::string(); }
    // Lines from the top only, each dropped as it comes.
    void DeleteLines(int first, int count) override {
        if (first != 0) return;
        for (int k = 0; k < count && Load(); ++k) m_loaded = false;
    }
    void ReplaceLine(int, std::string_view) override { Unsupported(); }
    int CaretLine() const override { return 0; }

    // The first line that was not taken off, decoded, with its number; false at the end of
    // the input.
    bool Head(std::string& line, std::size_t& number) {
        if (!Load()) return false;
        line = m_head;
        number = m_number;
        return true;
    }

private:
    [[noreturn]] static void Unsupported() {
        throw std::logic_error("the head of a stream is read and deleted only");
    }

    bool Load() const {
        if (m_loaded) return true;
        if (m_done) return false;
        std::string_view raw;
        if (!m_input.Next(raw)) {
            m_done = true;
            return false;
        }
        m_number = m_input.LineNumber();
        if (auto error = DecodeText(raw, m_encoding, m_head)) {
            Refuse(Place::Line(m_name, m_number), error->column, error->reason);
        }
        m_loaded = true;
        return true;
    }

    LineReader& m_input;
    Encoding m_encoding;
    std::string_view m_name;
    mutable std::string m_head;
    mutable std::size_t m_number = 0;
    mutable bool m_loaded = false;
    mutable bool m_done = false;
};

// The segment letters at the written positions of the new order (the first `width`) that the
// current order lacks: each such position has no flag to copy and shows "?" in every line
// that reaches it, which looks like a pattern character gone wrong rather than a mistyped
// order, so the order is named once, before any line.
void WarnMissingSegments(std::string_view order, std::string_view newOrder, std::size_t width,
                         const Warn& warn) {
    std::string missing;
    for (const char c : newOrder.substr(0, width)) {
        const bool letter = c >= 'a' && c <= 'z';
        if (letter && order.find(c) == std::string_view::npos &&
            missing.find(c) == std::string::npos) {
            missing += c;
        }
    }
    if (missing.empty()) return;
    std::string names;
    for (std::size_t k = 0; k < missing.size(); ++k) {
        if (k > 0) names += k + 1 == missing.size() ? " and " : ", ";
        names += missing[k];
    }
    const auto quoted = [](std::string_view cp1251) {
        std::string utf8;
        AppendCp1251AsUtf8(cp1251, utf8);
        return "\"" + Printable(utf8) + "\"";
    };
    const bool one = missing.size() == 1;
    warn({}, "--to " + quoted(newOrder) + ": " + (one ? "segment " : "segments ") + names +
                 (one ? " is" : " are") + " not in the current order " + quoted(order) + "; " +
                 (one ? "its flag is" : "their flags are") + " written as \"?\"");
}

// Writes a line and its LF in the output's code page.
void PutLine(std::string_view cp1251, Encoding encoding, LineWriter& output) {
    if (encoding == Encoding::kCp1251) {
        output.Write(cp1251);
        return;
    }
    // At most three bytes a character, and PutCp1251AsUtf8 may write one past the last. A
    // result is never wider than the new order, which came from the command line, so it is
    // written in pieces only when that order is huge.
    if (cp1251.size() < LineWriter::kChunk / 4) {
        char* const begin = output.Reserve(3 * cp1251.size() + 2);
        char* const end = PutCp1251AsUtf8(cp1251, begin);
        *end = '\n';
        output.Commit(static_cast<std::size_t>(end + 1 - begin));
        return;
    }
    while (!cp1251.empty()) {
        const std::size_t part = std::min(cp1251.size(), LineWriter::kChunk / 4);
        char* const begin = output.Reserve(LineWriter::kChunk);
        char* const end = PutCp1251AsUtf8(cp1251.substr(0, part), begin);
        output.Commit(static_cast<std::size_t>(end - begin));
        cp1251.remove_prefix(part);
    }
    output.Append('\n');
}

}  // namespace

void RunLcd(const LcdOptions& options, LineReader& input, Encoding inputEncoding,
            LineWriter& output, const Warn& warn) {
    LcdWriter writer(options, output, warn);
    if (!options.texts.empty()) {
        for (std::size_t i = 0; i < options.texts.size(); ++i) {
            writer.Put(options.texts[i], Encoding::kUtf8, false, Place::Argument(i + 1));
        }
        return;
    }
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

void RunReorder(const ReorderOptions& options, LineReader& input, LineWriter& output,
                const Warn& warn) {
    std::string order;
    std::string head;  // the first line after the order lines, read while looking for them
    std::size_t number = 0;
    bool pending = false;  // `head` is line `number` and still to be written
    if (options.startOrder) {
        order = *options.startOrder;
    } else {
        StreamHead top(input, options.inputEncoding, options.inputName);
        segments::MemoryTextField current;
        const bool adopted = segments::AdoptOrderLine(top, current);
        pending = top.Head(head, number);
        if (!adopted) {
            if (!pending) return;
            Refuse(Place::Line(options.inputName, number), 1,
                   "no current order: the input does not start with an order line and --from "
                   "is not given");
        }
        order = current.Text();
    }

    const segments::ReorderPlan plan(order, options.newOrder);
    const std::size_t width = plan.Width();
    if (warn) WarnMissingSegments(order, options.newOrder, width, warn);
    // Only real flags flip; anything else at a letter position (the "?" of a letter the
    // current order lacks, a stray character) is left for the reader to see.
    std::vector<std::size_t> letters;
    for (std::size_t j = 0; j < width; ++j) {
        const auto c = static_cast<unsigned char>(options.newOrder[j]);
        if (c >= 'a' && c <= 'z') letters.push_back(j);
    }
    std::string result(width, '\0');
    Decoder decoder(options.inputEncoding);
    bool warned = false;
    std::string_view raw;
    std::string_view text;
    for (;;) {
        if (pending) {
            text = head;
            pending = false;
        } else {
            if (!input.Next(raw)) break;
            number = input.LineNumber();
            if (auto error = decoder.Decode(raw, text)) {
                Refuse(Place::Line(options.inputName, number), error->column, error->reason);
            }
        }
        const std::size_t n = plan.ApplyInto(text, result.data());
        if (text.size() > width && !warned) {
            warned = true;
            if (warn) {
                warn(Place::Line(options.inputName, number).At(width + 1),
                     "the line is longer than the orders (" + std::to_string(width) +
                         " characters): the rest is dropped, here and in any later line "
                         "(dispcode-cli remap rewrites the segment bits and keeps the rest of a "
                         "line)");
            }
        }
        if (options.invert) {
            for (const std::size_t j : letters) {
                if (j >= n) break;
                if (result[j] == '0') {
                    result[j] = '1';
                } else if (result[j] == '1') {
                    result[j] = '0';
                }
            }
        }
        PutLine(std::string_view(result.data(), n), options.encoding, output);
    }
}

void RunShow(const std::string& order, const std::string& line, bool terminal, LineWriter& output) {
    output.WriteRaw(DrawDigit(segments::ShowPatternOnSegments(order, line), terminal));
}

}  // namespace cli
