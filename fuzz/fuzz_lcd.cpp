// The LCD table line and the Windows-1251 code page on arbitrary bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "codepage/cp1251.h"
#include "lcd/lcd.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower case is wrong here too
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string line = lcd::BuildLcdTableLine(text);

    FUZZ_CHECK(line.size() == (text.empty() ? 5 : 7 * text.size() + 3));
    FUZZ_CHECK(line.starts_with("dt "));
    FUZZ_CHECK(line.ends_with(text));
    const std::size_t comment = line.size() - text.size() - 2;
    FUZZ_CHECK(line.compare(comment, 2, "; ") == 0);

    std::size_t at = 3;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view sep = i == 0 ? "0x" : ", 0x";
        FUZZ_CHECK(line.compare(at, sep.size(), sep) == 0);
        at += sep.size();
        const int hi = HexDigit(line[at]);
        const int lo = HexDigit(line[at + 1]);
        FUZZ_CHECK(hi >= 0 && lo >= 0);
        FUZZ_CHECK(hi * 16 + lo == lcd::WinToLcdChar(static_cast<unsigned char>(text[i])));
        at += 2;
    }
    FUZZ_CHECK(at == comment);

    // Every byte has a character and comes back from it.
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        FUZZ_CHECK(codepage::UnicodeToCp1251(codepage::Cp1251ToUnicode(b)) == b);
    }
    // Text taken as code points: only those the code page holds map, and they map back.
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        const char32_t c = static_cast<char32_t>(data[i]) |
                           static_cast<char32_t>(data[i + 1]) << 8 |
                           static_cast<char32_t>(data[i + 2]) << 16 |
                           static_cast<char32_t>(data[i + 3] & 0x1F) << 24;
        if (const auto b = codepage::UnicodeToCp1251(c))
            FUZZ_CHECK(codepage::Cp1251ToUnicode(*b) == c);
    }
    return 0;
}
