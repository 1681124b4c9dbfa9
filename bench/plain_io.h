// What the plain reference programs share: whole-buffer reading of standard input line by line
// and buffered writing to standard output, with nothing but read(2) and write(2), as a user
// writing the job for speed in plain C++ would do it.

#pragma once

#include <iconv.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace plain {

class Output {
public:
    Output() : m_buffer(kSize) {}
    ~Output() { Flush(); }

    void Append(const char* data, std::size_t size) {
        if (m_used + size > m_buffer.size()) {
            Flush();
            if (size > m_buffer.size()) m_buffer.resize(size);
        }
        std::memcpy(m_buffer.data() + m_used, data, size);
        m_used += size;
    }
    void Append(std::string_view text) { Append(text.data(), text.size()); }

    void Flush() {
        const char* at = m_buffer.data();
        std::size_t left = m_used;
        while (left > 0) {
            const ssize_t n = write(1, at, left);
            if (n <= 0) {
                std::perror("write");
                std::exit(1);
            }
            at += n;
            left -= static_cast<std::size_t>(n);
        }
        m_used = 0;
    }

private:
    static constexpr std::size_t kSize = 1 << 16;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
};

// Calls `line(text)` for each line of standard input, without its LF; a last line without
// one counts too.
template <typename Line>
void ForEachLine(Line line) {
    std::vector<char> buffer(1 << 20);
    std::size_t kept = 0;
    for (;;) {
        if (kept == buffer.size()) buffer.resize(buffer.size() * 2);
        const ssize_t n = read(0, buffer.data() + kept, buffer.size() - kept);
        if (n < 0) {
            std::perror("read");
            std::exit(1);
        }
        if (n == 0) break;
        const char* start = buffer.data();
        const char* end = buffer.data() + kept + n;
        while (const auto* newline =
                   static_cast<const char*>(std::memchr(start, '\n', end - start))) {
            line(std::string_view(start, newline - start));
            start = newline + 1;
        }
        kept = static_cast<std::size_t>(end - start);
        std::memmove(buffer.data(), start, kept);
    }
    if (kept > 0) line(std::string_view(buffer.data(), kept));
}

// The UTF-8 of each Windows-1251 byte, from the C library's own code page tables.
inline std::array<std::string, 256> Cp1251ToUtf8() {
    std::array<std::string, 256> utf8;
    iconv_t convert = iconv_open("UTF-8", "CP1251");
    if (convert == reinterpret_cast<iconv_t>(-1)) {
        std::perror("iconv_open");
        std::exit(1);
    }
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b), out[8];
        char* inAt = &in;
        char* outAt = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        if (iconv(convert, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1)) {
            utf8[b].assign(out, outAt);
        }
    }
    iconv_close(convert);
    return utf8;
}

// The Windows-1251 byte of each code point of the Basic Multilingual Plane, or -1.
inline std::vector<short> Utf8ToCp1251Table() {
    std::vector<short> byte(0x10000, -1);
    const auto utf8 = Cp1251ToUtf8();
    for (int b = 0; b < 256; ++b) {
        const std::string& u = utf8[b];
        unsigned cp = 0;
        if (u.size() == 1) cp = static_cast<unsigned char>(u[0]);
        if (u.size() == 2) cp = (u[0] & 0x1Fu) << 6 | (u[1] & 0x3Fu);
        if (u.size() == 3) cp = (u[0] & 0x0Fu) << 12 | (u[1] & 0x3Fu) << 6 | (u[2] & 0x3Fu);
        if (!u.empty()) byte[cp] = static_cast<short>(b);
    }
    return byte;
}

// Windows-1251 bytes of a UTF-8 line; false if a character has no byte.
inline bool ToCp1251(std::string_view line, const std::vector<short>& table, std::string& out) {
    out.resize(line.size());
    char* to = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const auto* end = p + line.size();
    while (p < end) {
        unsigned cp = *p;
        if (cp < 0x80) {
            *to++ = static_cast<char>(cp);
            ++p;
            continue;
        }
        if ((cp & 0xE0) == 0xC0 && end - p >= 2) {
            cp = (cp & 0x1F) << 6 | (p[1] & 0x3F);
            p += 2;
        } else if ((cp & 0xF0) == 0xE0 && end - p >= 3) {
            cp = (cp & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            p += 3;
        } else {
            return false;
        }
        const short byte = table[cp];
        if (byte < 0) return false;
        *to++ = static_cast<char>(byte);
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return true;
}

[[noreturn]] inline void Usage(const char* text) {
    std::fprintf(stderr, "usage: %s\n", text);
    std::exit(2);
}

}  // namespace plain
