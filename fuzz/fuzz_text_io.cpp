// dispcode-cli's text reading on arbitrary bytes: the code-page conversions against the C
// library's iconv, and the line splitting against a plain splitter written here, read through
// small buffers so that lines, CR LF pairs and byte order marks cross reads.
//
// The first two bytes choose how the rest is read: the read buffer size, the line length limit
// and whether a byte order mark is skipped.

#include <errno.h>
#include <iconv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "cli/text_io.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The one deliberate difference from iconv: the byte 0x98, unassigned in Windows-1251, which
// glibc refuses, is taken as the C1 control U+0098 (UTF-8 C2 98) both ways, so that every byte
// has a character.
constexpr std::string_view kUnassignedUtf8 = "\xC2\x98";
constexpr char kUnassigned = '\x98';

class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        FUZZ_CHECK(m_cd != reinterpret_cast<iconv_t>(-1));
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can; returns the number of input bytes taken, which is less than
    // the input's size when iconv stopped at a byte it could not convert.
    std::size_t Convert(std::string_view in, std::string& out) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::vector<char> buffer(4 * in.size() + 16);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char* dst = buffer.data();
        std::size_t dstLeft = buffer.size();
        const std::size_t done = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
        FUZZ_CHECK(done != static_cast<std::size_t>(-1) || errno == EILSEQ || errno == EINVAL);
        out.append(buffer.data(), static_cast<std::size_t>(dst - buffer.data()));
        return in.size() - srcLeft;
    }

    // True when `in` starts with one well-formed character (UTF-8 to UTF-32 only).
    bool StartsWithCharacter(std::string_view in) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[4];
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        // Whatever stopped it next (no room, a bad byte after the character), one came out.
        iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
        return dst != buffer;
    }

private:
    iconv_t m_cd;
};

Converter& Utf8ToCp1251Ref() {
    static Converter c("CP1251", "UTF-8");
    return c;
}
Converter& Cp1251ToUtf8Ref() {
    static Converter c("UTF-8", "CP1251");
    return c;
}
Converter& Utf8ToUtf32() {
    static Converter c("UTF-32LE", "UTF-8");
    return c;
}

void CheckUtf8Decoding(std::string_view utf8) {
    std::string expected;
    std::size_t at = 0;
    for (;;) {
        at += Utf8ToCp1251Ref().Convert(utf8.substr(at), expected);
        if (at < utf8.size() && utf8.substr(at).starts_with(kUnassignedUtf8)) {
            expected += kUnassigned;
            at += kUnassignedUtf8.size();
            continue;
        }
        break;
    }
    std::string got = "left over";
    const auto error = cli::Utf8ToCp1251(utf8, got);
    FUZZ_CHECK(got == expected);
    FUZZ_CHECK(error.has_value() == (at < utf8.size()));
    if (error) {
        // One character a byte of output: the column is that of the character iconv stopped at.
        FUZZ_CHECK(error->column == expected.size() + 1);
        const bool character = Utf8ToUtf32().StartsWithCharacter(utf8.substr(at));
        FUZZ_CHECK(error->reason.find(character ? "is not in Windows-1251" : "not UTF-8") !=
                   std::string::npos);
    }
}

void CheckUtf8Encoding(std::string_view cp1251) {
    std::string expected;
    std::size_t at = 0;
    for (;;) {
        at += Cp1251ToUtf8Ref().Convert(cp1251.substr(at), expected);
        if (at < cp1251.size() && cp1251[at] == kUnassigned) {
            expected += kUnassignedUtf8;
            ++at;
            continue;
        }
        break;
    }
    FUZZ_CHECK(at == cp1251.size());  // every byte is a character

    std::string got = "prefix ";
    cli::AppendCp1251AsUtf8(cp1251, got);
    FUZZ_CHECK(got == "prefix " + expected);
    std::vector<char> buffer(3 * cp1251.size() + 1);
    const char* end = cli::PutCp1251AsUtf8(cp1251, buffer.data());
    FUZZ_CHECK(std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())) ==
               expected);
    std::string back;
    FUZZ_CHECK(!cli::Utf8ToCp1251(expected, back) && back == cp1251);
}

// The input in memory, read back through a descriptor as a file would be.
int MemoryFile(std::string_view data) {
    const int fd = memfd_create("fuzz_text_io", 0);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(cli::platform::WriteAll(fd, data.data(), data.size()).empty());
    FUZZ_CHECK(lseek(fd, 0, SEEK_SET) == 0);
    return fd;
}

std::string ReadBack(int fd) {
    std::string data;
    FUZZ_CHECK(lseek(fd, 0, SEEK_SET) == 0);
    char buffer[4096];
    while (const std::size_t got = cli::platform::ReadSome(fd, buffer, sizeof buffer, "out")) {
        data.append(buffer, got);
    }
    return data;
}

struct Line {
    std::string text;
    bool cut;
};

// LF, CR LF and a lone CR end a line; text after the last line end is a line when not empty.
// The mark is taken off the first line when asked, and counts towards no limit.
std::vector<Line> SplitLines(std::string_view data, bool skipMark, std::size_t limit) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t stop = data.find_first_of("\r\n", start);
        const bool ended = stop != std::string_view::npos;
        if (!ended) stop = data.size();
        std::string_view raw = data.substr(start, stop - start);
        const bool marked = lines.empty() && skipMark && raw.starts_with(kByteOrderMark);
        if (marked) raw.remove_prefix(kByteOrderMark.size());
        const bool cut = limit != std::string_view::npos && raw.size() > limit;
        if (cut) raw = raw.substr(0, limit);
        lines.push_back({std::string(raw), cut});
        if (cut || !ended) break;
        start = stop + (data.substr(stop, 2) == "\r\n" ? 2 : 1);
    }
    return lines;
}

void CheckLines(std::string_view data, bool skipMark, std::size_t limit, std::size_t bufferSize) {
    const int in = MemoryFile(data);
    const int out = MemoryFile({});
    std::string written;
    {
        cli::LineWriter writer(out);
        cli::LineReader reader(in, "in", skipMark, &writer, bufferSize);
        const std::vector<Line> expected = SplitLines(data, skipMark, limit);
        std::size_t k = 0;
        std::string_view line;
        bool cut = false;
        while (reader.Next(line, limit, cut)) {
            FUZZ_CHECK(k < expected.size());
            FUZZ_CHECK(line == expected[k].text);
            FUZZ_CHECK(cut == expected[k].cut);
            FUZZ_CHECK(reader.LineNumber() == k + 1);
            writer.Write(line);
            written += line;
            written += '\n';
            ++k;
            if (cut) break;  // the caller refuses a cut line and reads no further
        }
        FUZZ_CHECK(k == expected.size());
        writer.Flush();
    }
    FUZZ_CHECK(ReadBack(out) == written);
    close(in);
    close(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t bufferSize = 1 + (data[0] & 0x3F);
    const bool skipMark = (data[0] & 0x40) != 0;
    const std::size_t limit = (data[0] & 0x80) != 0 ? data[1] : std::string_view::npos;
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);

    CheckUtf8Decoding(text);
    CheckUtf8Encoding(text);
    std::string copy;
    FUZZ_CHECK(!cli::DecodeText(text, cli::Encoding::kCp1251, copy) && copy == text);
    CheckLines(text, skipMark, limit, bufferSize);
    return 0;
}
