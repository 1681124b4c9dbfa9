#include "cli/text_io.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "cli/platform.h"
#include "codepage/cp1251.h"

namespace cli {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::string Hex(unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) {
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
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
    std::array<std::array<char, 3>, 256> bytes{};
    std::array<unsigned char, 256> size{};
};

// Built once: the per-byte conversion is on the path of every output line.
const Utf8Table& Cp1251Utf8Table() {
    static const Utf8Table table = [] {
        Utf8Table t;
        for (unsigned b = 0; b < 256; ++b) {
            std::string s;
            AppendUtf8(codepage::Cp1251ToUnicode(static_cast<unsigned char>(b)), s);
            std::memcpy(t.bytes[b].data(), s.data(), s.size());
            t.size[b] = static_cast<unsigned char>(s.size());
        }
        return t;
    }();
    return table;
}

}  // namespace

std::optional<TextError> Utf8ToCp1251(std::string_view utf8, std::string& out) {
    // Never longer than the input; written through a pointer because this runs for every
    // byte of a streamed file.
    out.resize(utf8.size());
    char* dest = out.data();
    const std::size_t n = utf8.size();
    std::size_t column = 0;
    for (std::size_t i = 0; i < n;) {
        ++column;
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            *dest++ = static_cast<char>(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t c = 0;
        char32_t least = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, c = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, c = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, c = lead & 0x07, least = 0x10000;
        } else {
            return TextError{column, BadByte(lead)};
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= n) return TextError{column, "not UTF-8 (sequence cut short)"};
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return TextError{column, BadByte(lead)};
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms and surrogates are not UTF-8 either; letting them through would give
        // two spellings of one character.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return TextError{column, BadByte(lead)};
        }
        const auto b = codepage::UnicodeToCp1251(c);
        if (!b) {
            return TextError{column, "character \"" + std::string(utf8.substr(i, length)) +
                                         "\" (U+" + Hex(c, c > 0xFFFF ? 6 : 4) +
                                         ") is not in Windows-1251"};
        }
        *dest++ = static_cast<char>(*b);
        i += length;
    }
    out.resize(static_cast<std::size_t>(dest - out.data()));
    return std::nullopt;
}

void AppendCp1251AsUtf8(std::string_view cp1251, std::string& out) {
    const Utf8Table& table = Cp1251Utf8Table();
    const std::size_t start = out.size();
    out.resize(start + 3 * cp1251.size());
    char* dest = out.data() + start;
    for (const char ch : cp1251) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            *dest++ = ch;
        } else {
            std::memcpy(dest, table.bytes[b].data(), 3);  // the unused bytes are overwritten
            dest += table.size[b];
        }
    }
    out.resize(static_cast<std::size_t>(dest - out.data()));
}

std::string DescribeAt(std::string_view place, const TextError& error) {
    return std::string(place) + ", column " + std::to_string(error.column) + ": " + error.reason;
}

LineReader::LineReader(std::FILE* file, std::string name)
    : m_file(file), m_name(std::move(name)), m_buffer(kBufferSize) {}

bool LineReader::Fill() {
    if (m_eof) return false;
    m_pos = 0;
    if (!platform::ReadBytes(m_file, m_buffer.data(), m_buffer.size(), m_end)) {
        throw IoError("cannot read " + m_name + ": " + std::strerror(errno));
    }
    if (m_end > 0) return true;
    m_eof = true;
    return false;
}

bool LineReader::Next(std::string& line) {
    line.clear();
    bool started = false;
    for (;;) {
        if (m_pos == m_end && !Fill()) {
            if (!started) return false;
            break;
        }
        started = true;
        const char* begin = m_buffer.data() + m_pos;
        const std::size_t available = m_end - m_pos;
        const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', available));
        if (lf != nullptr) {
            line.append(begin, static_cast<std::size_t>(lf - begin));
            m_pos += static_cast<std::size_t>(lf - begin) + 1;
            break;
        }
        line.append(begin, available);
        m_pos = m_end;
    }
    ++m_lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (m_lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    return true;
}

LineWriter::LineWriter(std::FILE* file) : m_file(file) {
    m_buffer.reserve(kBufferSize);
}

void LineWriter::Write(std::string_view line) {
    m_buffer += line;
    m_buffer += '\n';
    if (m_buffer.size() >= kBufferSize) Flush();
}

void LineWriter::WriteRaw(std::string_view text) {
    m_buffer += text;
    if (m_buffer.size() >= kBufferSize) Flush();
}

void LineWriter::Flush() {
    const std::size_t size = m_buffer.size();
    const bool written = size == 0 || platform::WriteBytes(m_file, m_buffer.data(), size);
    m_buffer.clear();
    if (!written || std::fflush(m_file) != 0) {
        throw IoError(std::string("cannot write the output: ") + std::strerror(errno));
    }
}

}  // namespace cli
