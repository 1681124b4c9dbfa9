#include "cli/text_io.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "cli/message.h"
#include "codepage/cp1251.h"

namespace cli {

namespace {

constexpr std::size_t kOutputSize = 1 << 17;
using codepage::kUtf8ByteOrderMark;

std::string Hex(unsigned value, int digits) {
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) {
        text[static_cast<std::size_t>(i)] = codepage::HexDigit(value);
    }
    return text;
}

std::string BadByte(unsigned char b) {
    return "not UTF-8 (byte 0x" + Hex(b, 2) + ")";
}

void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Windows-1251 holds nothing beyond the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

struct Utf8Table {
    // The UTF-8 bytes, and in the fourth byte (never needed: Windows-1251 lies within the
    // first 64K characters) their number, so a character is written with one copy and no
    // branch.
    std::array<std::array<char, 4>, 256> bytes{};
};

// Built once, before main: the per-byte conversions are on the path of every line, where even
// the guard of a function-local static shows.
const Utf8Table kTables = [] {
    Utf8Table t;
    for (unsigned b = 0; b < 256; ++b) {
        std::string s;
        AppendUtf8(codepage::Cp1251ToUnicode(static_cast<unsigned char>(b)), s);
        std::memcpy(t.bytes[b].data(), s.data(), s.size());
        t.bytes[b][3] = static_cast<char>(s.size());
    }
    return t;
}();

const Utf8Table& Tables() {
    return kTables;
}

// How many bytes a character that starts with `lead` takes, or 0 for a byte no character
// starts with.
std::size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// The general decoder for one character at `i`: its Windows-1251 byte and length, or an error.
std::optional<TextError> DecodeOne(std::string_view utf8, std::size_t i, std::size_t column,
                                   unsigned char& result, std::size_t& length) {
    const std::optional<Utf8Character> character = FirstUtf8Character(utf8.substr(i));
    if (!character) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Cut short: the line ends where the character's continuation bytes should follow.
        const std::size_t expected = Utf8Length(lead);
        if (expected > 1 && i + expected > utf8.size() &&
            std::all_of(
                utf8.begin() + static_cast<std::ptrdiff_t>(i + 1), utf8.end(),
                [](char next) { return (static_cast<unsigned char>(next) & 0xC0) == 0x80; })) {
            return TextError{column, "not UTF-8 (sequence cut short)"};
        }
        return TextError{column, BadByte(lead)};
    }
    const char32_t c = character->code;
    length = character->length;
    const auto b = codepage::UnicodeToCp1251(c);
    if (!b) {
        // Printable: a C1 control (U+0085, say) would act on the terminal rather than show.
        return TextError{column, "character \"" + Printable(utf8.substr(i, length)) + "\" (" +
                                     CodePointName(c) + ") is not in Windows-1251"};
    }
    result = *b;
    return std::nullopt;
}

}  // namespace

std::optional<Utf8Character> FirstUtf8Character(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = Utf8Length(lead);
    if (length == 1) return Utf8Character{lead, 1};
    if (length == 0 || text.size() < length) return std::nullopt;
    static constexpr unsigned char kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    char32_t c = lead & kLeadBits[length];
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not UTF-8 either; letting them through would give
    // two spellings of one character.
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    return Utf8Character{c, length};
}

std::string CodePointName(char32_t c) {
    return "U+" + Hex(c, c > 0xFFFF ? 6 : 4);
}

const std::array<std::int16_t, 30 * 64> kTwoByteCp1251 = [] {
    std::array<std::int16_t, 30 * 64> table{};
    for (unsigned k = 0; k < table.size(); ++k) {
        const char32_t c = (((k / 64) + 0xC2) & 0x1F) << 6 | (k % 64);
        const auto b = codepage::UnicodeToCp1251(c);
        table[k] = b ? static_cast<std::int16_t>(*b) : std::int16_t{-1};
    }
    return table;
}();

std::optional<TextError> Utf8ToCp1251(std::string_view utf8, char* out, std::size_t& size) {
    char* const start = out;
    char* dest = start;
    const char* const src = utf8.data();
    const std::size_t n = utf8.size();
    std::optional<TextError> error;
    for (std::size_t i = 0; i < n;) {
        auto lead = static_cast<unsigned char>(src[i]);
        if (lead < 0x80) {
            // ASCII eight bytes at a time: most of a pattern file, and all of its flags.
            while (i + 8 <= n) {
                std::uint64_t word;
                std::memcpy(&word, src + i, 8);
                if ((word & 0x8080808080808080u) != 0) break;
                std::memcpy(dest, src + i, 8);
                i += 8;
                dest += 8;
            }
            while (i < n && static_cast<unsigned char>(src[i]) < 0x80) *dest++ = src[i++];
            continue;
        }
        // Russian letters (U+0410..U+044F, leads 0xD0 and 0xD1) by arithmetic, in a run.
        while ((lead == 0xD0 || lead == 0xD1) && i + 1 < n) {
            const auto next = static_cast<unsigned char>(src[i + 1]);
            const unsigned c = ((lead & 0x1Fu) << 6 | (next & 0x3Fu)) - 0x410u;
            if ((next & 0xC0) != 0x80 || c > 0x3F) break;
            *dest++ = static_cast<char>(0xC0 + c);
            i += 2;
            if (i >= n) break;
            lead = static_cast<unsigned char>(src[i]);
        }
        if (i >= n || lead < 0x80) continue;
        const char* at = src + i;
        if (const int b = DecodeCommonCharacter(at, src + n); b >= 0) {
            *dest++ = static_cast<char>(b);
            i = static_cast<std::size_t>(at - src);
            continue;
        }
        // One character per byte of output, so the column is the output's length so far.
        unsigned char b = 0;
        std::size_t length = 0;
        error = DecodeOne(utf8, i, static_cast<std::size_t>(dest - start) + 1, b, length);
        if (error) break;
        *dest++ = static_cast<char>(b);
        i += length;
    }
    size = static_cast<std::size_t>(dest - start);
    return error;
}

std::optional<TextError> Utf8ToCp1251(std::string_view utf8, std::string& out) {
    out.resize(utf8.size());  // never longer than the input
    std::size_t size = 0;
    auto error = Utf8ToCp1251(utf8, out.data(), size);
    out.resize(size);
    return error;
}

std::optional<TextError> DecodeText(std::string_view raw, Encoding encoding, std::string& out) {
    if (encoding == Encoding::kUtf8) return Utf8ToCp1251(raw, out);
    out.assign(raw);
    return std::nullopt;
}

void Decoder::Grow(std::size_t size) {
    m_capacity = std::max(size, 2 * m_capacity);
    m_buffer.reset(new char[m_capacity]);
}

void AppendCp1251AsUtf8(std::string_view cp1251, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + 3 * cp1251.size() + 1);
    const char* const end = PutCp1251AsUtf8(cp1251, out.data() + start);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

char* PutCp1251AsUtf8(std::string_view cp1251, char* out) {
    const Utf8Table& table = Tables();
    const char* const src = cp1251.data();
    const std::size_t n = cp1251.size();
    for (std::size_t i = 0; i < n;) {
        // A table look-up per character makes each write wait for the length before it, so
        // the two kinds of character that pattern lines and texts are made of go without: the
        // Russian letters (0xC0..0xFF, U+0410..U+044F), always two bytes, and ASCII, eight
        // bytes at a time where it can.
        const auto b = static_cast<unsigned char>(src[i]);
        if (b >= 0xC0) {
            const unsigned c = 0x410u + (b - 0xC0u);
            out[0] = static_cast<char>(0xC0u | (c >> 6));
            out[1] = static_cast<char>(0x80u | (c & 0x3Fu));
            out += 2;
            ++i;
        } else if (b < 0x80) {
            std::uint64_t word;
            if (i + 8 <= n && (std::memcpy(&word, src + i, 8), (word & 0x8080808080808080u) == 0)) {
                std::memcpy(out, &word, 8);
                out += 8;
                i += 8;
            } else {
                *out++ = static_cast<char>(b);
                ++i;
            }
        } else {
            const auto& bytes = table.bytes[b];
            std::memcpy(out, bytes.data(), 4);  // the bytes past the character are overwritten
            out += static_cast<unsigned char>(bytes[3]);
            ++i;
        }
    }
    return out;
}

std::string_view Cp1251CharAsUtf8(unsigned char b) {
    const auto& bytes = Tables().bytes[b];
    return {bytes.data(), static_cast<unsigned char>(bytes[3])};
}

std::string DescribeAt(std::string_view place, const TextError& error) {
    return std::string(place) + ", column " + std::to_string(error.column) + ": " + error.reason;
}

std::string DescribeCharacter(unsigned char cp1251) {
    const char32_t c = codepage::Cp1251ToUnicode(cp1251);
    const std::string code = CodePointName(c);
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return code;
    std::string text = "\"";
    text += Cp1251CharAsUtf8(cp1251);
    text += "\" (";
    text += code;
    text += ')';
    return text;
}

void TypedInput::Take(std::string_view typed, std::string& out) {
    for (const char c : typed) {
        if (m_ended) return;
        const bool lineEnd = c == '\r' || c == '\n';
        if (m_heldEnd) {
            m_heldEnd = false;
            if (lineEnd) {
                m_ended = true;  // the rest of what was typed ahead goes with it
                return;
            }
            out += '\x1A';
            m_lineStart = false;
        }
        if (m_lineStart && c == '\x1A') {
            m_heldEnd = true;
            continue;
        }
        out += c;
        m_lineStart = lineEnd;
    }
}

LineWriter::LineWriter(platform::Handle handle)
    : m_handle(handle), m_data(new char[kOutputSize]), m_capacity(kOutputSize) {}

void LineWriter::AppendInParts(std::string_view text) {
    while (!text.empty()) {
        if (m_size == m_capacity) Drain();
        const std::size_t part = std::min(text.size(), m_capacity - m_size);
        std::memcpy(m_data.get() + m_size, text.data(), part);
        m_size += part;
        text.remove_prefix(part);
    }
}

void LineWriter::Drain() {
    const std::size_t size = m_size;
    m_size = 0;
    if (const std::string reason = platform::WriteAll(m_handle, m_data.get(), size);
        !reason.empty()) {
        throw IoError("cannot write the output: " + reason);
    }
}

void LineWriter::Flush() {
    if (m_size > 0) Drain();
}

LineReader::LineReader(platform::Handle handle, std::string name, bool skipByteOrderMark,
                       LineWriter* output, std::size_t bufferSize)
    : m_handle(handle),
      m_name(std::move(name)),
      m_skipByteOrderMark(skipByteOrderMark),
      m_output(output),
      m_buffer(new char[bufferSize]),
      m_bufferSize(bufferSize) {}

bool LineReader::Fill() {
    if (m_eof) return false;
    // Whatever waits for this read may be the reader of our output.
    if (m_output != nullptr) m_output->Flush();
    m_pos = 0;
    m_end = platform::ReadSome(m_handle, m_buffer.get(), m_bufferSize, m_name);
    if (m_end == 0) m_eof = true;
    m_ends = codepage::LineEnds(m_buffer.get(), m_buffer.get() + m_end);
    return m_end > 0;
}

bool LineReader::Next(std::string_view& line, std::size_t asked, bool& cut) {
    cut = false;
    // The mark counts towards no limit: it is not part of the text. Whether the first line has
    // one is known only once it is read, so that line may take the mark's size more, and
    // Counted holds it to the limit when it has none.
    std::size_t limit = asked;
    if (m_lineNumber == 0 && m_skipByteOrderMark && limit != std::string_view::npos) {
        limit += kUtf8ByteOrderMark.size();
    }
    m_long.clear();
    bool started = false;
    bool crossed = false;  // the line is in m_long
    const char* buffer = m_buffer.get();
    for (;;) {
        if (m_pos == m_end && !Fill()) {
            if (!started) return false;
            break;
        }
        if (m_afterCr) {
            m_afterCr = false;
            if (buffer[m_pos] == '\n' && !started) {
                ++m_pos;
                continue;
            }
        }
        started = true;
        const std::size_t stop = static_cast<std::size_t>(m_ends.Next(buffer + m_pos) - buffer);
        const std::size_t length = stop - m_pos;
        const std::size_t room = limit - m_long.size();  // limit >= m_long.size() here
        if (length > room) {
            m_long.append(buffer + m_pos, room);
            m_pos += room;
            cut = true;
            line = m_long;
            return Counted(line, asked, cut);
        }
        if (stop < m_end) {
            if (!crossed) {
                line = std::string_view(buffer + m_pos, length);
            } else {
                m_long.append(buffer + m_pos, length);
            }
            m_afterCr = buffer[stop] == '\r';
            m_pos = stop + 1;
            if (crossed) line = m_long;
            return Counted(line, asked, cut);
        }
        m_long.append(buffer + m_pos, length);
        crossed = true;
        m_pos = m_end;
    }
    line = m_long;
    return Counted(line, asked, cut);
}

bool LineReader::Counted(std::string_view& line, std::size_t limit, bool& cut) {
    ++m_lineNumber;
    if (m_lineNumber == 1 && m_skipByteOrderMark) {
        if (line.starts_with(kUtf8ByteOrderMark)) {
            line.remove_prefix(kUtf8ByteOrderMark.size());
        } else if (line.size() > limit) {
            line = line.substr(0, limit);
            cut = true;
        }
    }
    return true;
}

void RefuseInputThatIsOutput(platform::Handle input, const std::string& name) {
    if (platform::SameRegularFile(input, platform::kStandardOutput)) {
        throw IoError(name + " is also the standard output; nothing was written (write the " +
                      "result to another file)");
    }
}

}  // namespace cli
