#pragma once

// Text at the edges of the command-line tool. The core works on Windows-1251 bytes; files,
// pipes and arguments carry UTF-8 or Windows-1251. Input is read and output written through
// fixed buffers, so a long font table costs no more memory than its longest line, and a line
// that fits the read buffer is never copied before it is decoded.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/errors.h"
#include "cli/platform.h"
#include "codepage/text_bytes.h"

namespace cli {

enum class Encoding { kUtf8, kCp1251 };

struct TextError {
    std::size_t column;  // 1-based, in characters
    std::string reason;
};

// One character at the start of UTF-8 text: its code point and how many bytes it takes.
struct Utf8Character {
    char32_t code;
    std::size_t length;
};

// The character that `text` (not empty) starts with, or nothing when its first bytes are no
// well-formed UTF-8: a stray or cut-short sequence, an overlong form, a surrogate.
std::optional<Utf8Character> FirstUtf8Character(std::string_view text);

// A code point as "U+0416", with six digits beyond the Basic Multilingual Plane.
std::string CodePointName(char32_t c);

// Converts UTF-8 into Windows-1251, replacing the contents of `out`. Fails at the first byte
// that is not UTF-8 and at the first character the code page lacks; `out` then holds the
// characters before it.
std::optional<TextError> Utf8ToCp1251(std::string_view utf8, std::string& out);

// Utf8ToCp1251 into `out`, which has room for utf8.size() bytes; `size` receives the number
// of bytes written.
std::optional<TextError> Utf8ToCp1251(std::string_view utf8, char* out, std::size_t& size);

// The Windows-1251 byte of each two-byte UTF-8 sequence (lead 0xC2..0xDF, then the low six
// bits of the second byte), or -1 for a character the code page lacks. Built before main.
extern const std::array<std::int16_t, 30 * 64> kTwoByteCp1251;

// The Windows-1251 byte of the UTF-8 character at `p` when it is ASCII or a two-byte sequence
// of a character the code page holds, which is what Russian and English texts are made of,
// with `p` moved past it; else -1, with `p` unmoved, for Utf8ToCp1251 to tell apart.
inline int DecodeCommonCharacter(const char*& p, const char* end) {
    const auto lead = static_cast<unsigned char>(*p);
    if (lead < 0x80) {
        ++p;
        return lead;
    }
    if (lead < 0xC2 || lead > 0xDF || end - p < 2) return -1;
    const auto next = static_cast<unsigned char>(p[1]);
    if ((next & 0xC0) != 0x80) return -1;
    const int b = kTwoByteCp1251[(lead - 0xC2) * 64u + (next & 0x3Fu)];
    // A branch, not a conditional move: the next character's address must not wait for this
    // table lookup, or a line is decoded one lookup after the other.
    if (b < 0) [[unlikely]]
        return -1;
    p += 2;
    return b;
}

// Utf8ToCp1251, or a plain copy for text that is Windows-1251 already (every byte is a
// character of it).
std::optional<TextError> DecodeText(std::string_view raw, Encoding encoding, std::string& out);

// DecodeText for a stream of lines: into a buffer that only grows, so that a line costs no
// allocation and no clearing, and no copy at all when the input is Windows-1251 already.
class Decoder {
public:
    explicit Decoder(Encoding encoding) : m_encoding(encoding) {}

    // The text of `raw` in Windows-1251 (on an error, the characters before it), valid until
    // the next call and, for Windows-1251 input, as long as `raw` itself.
    std::optional<TextError> Decode(std::string_view raw, std::string_view& text) {
        if (m_encoding == Encoding::kCp1251) {
            text = raw;
            return std::nullopt;
        }
        if (m_capacity < raw.size()) Grow(raw.size());
        std::size_t size = 0;
        auto error = Utf8ToCp1251(raw, m_buffer.get(), size);
        text = std::string_view(m_buffer.get(), size);
        return error;
    }

private:
    void Grow(std::size_t size);

    Encoding m_encoding;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0;
};

// Appends the UTF-8 form of Windows-1251 text to `out`.
void AppendCp1251AsUtf8(std::string_view cp1251, std::string& out);

// Writes the UTF-8 form of Windows-1251 text to `out`, which has room for 3 bytes a
// character and one more; returns the end of what was written.
char* PutCp1251AsUtf8(std::string_view cp1251, char* out);

// The UTF-8 bytes of one Windows-1251 character: 1 to 3 of them.
std::string_view Cp1251CharAsUtf8(unsigned char b);

// "--to, column 5: reason", for a text from the command line.
std::string DescribeAt(std::string_view place, const TextError& error);

// "\"{\" (U+007B)", or "U+001B" alone for a control character, which would act rather than
// show in a message.
std::string DescribeCharacter(unsigned char cp1251);

// What is typed at a Windows console, as the console hands it over, made into the input: a
// line that is only Ctrl+Z (0x1A) ends it, as cmd's tools take it, and a Ctrl+Z anywhere else
// is a character like any other. Files and pipes never pass through here: there 0x1A is data.
// Apart from the console calls, so that it is built and can be tried on every system.
class TypedInput {
public:
    // Appends to `out` what of `typed` is input. A Ctrl+Z at the start of a line that ends
    // `typed` waits for the next piece, which tells whether the line holds more.
    void Take(std::string_view typed, std::string& out);
    // The console gives nothing more; a Ctrl+Z still waiting was a line of its own.
    void Finish() {
        m_heldEnd = false;
        m_ended = true;
    }
    bool Ended() const { return m_ended; }

private:
    bool m_lineStart = true;
    bool m_heldEnd = false;
    bool m_ended = false;
};

// Output through one buffer, written out when it fills, when Flush is called, and before the
// program waits for more input. Callers hand over whole lines (or, for a line larger than the
// buffer, a line whose every check has passed), so that a run stopped by bad input leaves
// complete lines only.
class LineWriter {
public:
    explicit LineWriter(platform::Handle handle);

    void Append(std::string_view text) {
        // The short pieces of a table line are copied here, where the compiler sees their size.
        if (text.empty()) return;
        if (text.size() <= m_capacity - m_size) {
            std::memcpy(m_data.get() + m_size, text.data(), text.size());
            m_size += text.size();
        } else {
            AppendInParts(text);
        }
    }
    void Append(char c) {
        if (m_size == m_capacity) Drain();
        m_data[m_size++] = c;
    }
    // Room for `count` more bytes (at most kChunk): write them through the pointer, then
    // call Commit with the number written.
    char* Reserve(std::size_t count) {
        if (m_capacity - m_size < count) Drain();
        return m_data.get() + m_size;
    }
    void Commit(std::size_t count) { m_size += count; }

    // A whole line and its LF.
    void Write(std::string_view line) {
        Append(line);
        Append('\n');
    }
    // Writes any text as it is (the digit drawing, which brings its own line ends).
    void WriteRaw(std::string_view text) { Append(text); }
    void Flush();

    static constexpr std::size_t kChunk = 1 << 15;

private:
    void AppendInParts(std::string_view text);
    // Writes the buffer out once it holds enough to be worth a system call, else grows it.
    void Drain();

    platform::Handle m_handle;
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity;
};

// Splits the input into lines. LF, CR LF and a lone CR (old Mac files) each end a line, and
// a UTF-8 byte order mark at the very start of the input is skipped when asked. As in the
// window's line view, text after the last line end is a line only when it is not empty.
class LineReader {
public:
    // `name` is used in read errors only. `output`, when given, is flushed each time the
    // reader is about to wait for input, so that at a terminal or at the end of a pipe each
    // line's result shows as soon as the line is complete.
    // `bufferSize` is the most that one read takes in; smaller sizes serve to test lines that
    // cross reads.
    LineReader(platform::Handle handle, std::string name, bool skipByteOrderMark,
               LineWriter* output = nullptr, std::size_t bufferSize = kBufferSize);

    // The next line without its line end, valid until the next call; false once the input is
    // exhausted. A line longer than `limit` bytes (a skipped byte order mark not counted)
    // comes back cut to `limit` bytes with `cut` set, and the rest of it is not read: the
    // caller refuses such a line and stops.
    bool Next(std::string_view& line, std::size_t limit, bool& cut);
    bool Next(std::string_view& line) {
        bool cut = false;
        return Next(line, std::string_view::npos, cut);
    }
    // The 1-based number of the line that Next returned last.
    std::size_t LineNumber() const { return m_lineNumber; }

    static constexpr std::size_t kBufferSize = 1 << 16;

private:
    bool Fill();
    // Numbers a line that Next found and takes the byte order mark off the first, or holds a
    // first line without one to `limit`.
    bool Counted(std::string_view& line, std::size_t limit, bool& cut);

    platform::Handle m_handle;
    std::string m_name;
    bool m_skipByteOrderMark;
    LineWriter* m_output;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_bufferSize;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    codepage::LineEnds m_ends;  // of the bytes in the buffer
    // The last line ended in CR: an LF right after it belongs to the same line end.
    bool m_afterCr = false;
    std::string m_long;  // a line that crosses the end of the buffer
    std::size_t m_lineNumber = 0;
};

// Reading a file while appending the output to it would never end, as `cat` knows: throws
// IoError when `input` is the very file standard output writes to.
void RefuseInputThatIsOutput(platform::Handle input, const std::string& name);

}  // namespace cli
