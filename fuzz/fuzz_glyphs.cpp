// The glyph files of lcd --cgram and the CGRAM allocation on arbitrary bytes: the file is read
// or refused at a line that exists, never read past its end, and the run's texts get codes
// that the ROM or CGRAM really holds.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "lcd/glyphs.h"
#include "lcd/rom.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }

    lcd::GlyphTable table = lcd::BuiltInGlyphs();
    if (const auto error = lcd::ReadGlyphs(lines, table)) {
        FUZZ_CHECK(error->line >= 1 && error->line <= lines.size());
        FUZZ_CHECK(error->column >= 1 && error->column <= lines[error->line - 1].size() + 1);
        FUZZ_CHECK(!error->reason.empty());
    }
    for (const auto& glyph : table) {
        if (!glyph) continue;
        for (const unsigned char row : *glyph) FUZZ_CHECK(row < 0x20);
    }

    // The same bytes as the texts of one run, on each ROM.
    for (const lcd::Rom rom : {lcd::Rom::kCyrillic, lcd::Rom::kA00, lcd::Rom::kA02}) {
        const unsigned char first = size % 2 == 0 ? 0 : lcd::kCgramSize;
        lcd::CharacterCodes codes(rom, &table, first);
        for (const std::string& line : lines) {
            for (const char c : line) {
                const auto b = static_cast<unsigned char>(c);
                const std::int16_t code = codes.Code(b);
                const std::int16_t inRom = lcd::RomCodes(rom)[b];
                if (inRom != lcd::kNoCode) {
                    FUZZ_CHECK(code == inRom);
                } else if (code != lcd::kNoCode) {
                    FUZZ_CHECK(table[b].has_value());
                    FUZZ_CHECK(code >= first &&
                               static_cast<std::size_t>(code) < first + lcd::kCgramSize);
                    FUZZ_CHECK(codes.Allocated()[code - first] == b);
                }
            }
        }
        const auto& allocated = codes.Allocated();
        for (std::size_t k = 0; k < allocated.size(); ++k) {
            FUZZ_CHECK(lcd::RomCodes(rom)[allocated[k]] == lcd::kNoCode);
            FUZZ_CHECK(std::count(allocated.begin(), allocated.end(), allocated[k]) == 1);
        }
    }
    return 0;
}
