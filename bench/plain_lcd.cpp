// The job of `dispcode-cli lcd` as a user would write it for speed in plain C++: for each line,
// one pass that decodes a character, looks up its display code and writes its item.
//
//   plain_lcd TABLE [--format dt|c] [--input-encoding cp1251] < TEXTS
//
// TABLE holds the 256 display codes in hexadecimal, one for each Windows-1251 byte. The
// comment repeats the line in the input's encoding.

#include <fstream>

#include "plain_io.h"

int main(int argc, char** argv) {
    if (argc < 2) plain::Usage("plain_lcd TABLE [--format dt|c] [--input-encoding cp1251]");
    bool c = false, cp1251 = false;
    for (int k = 2; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--format" && k + 1 < argc) {
            c = std::string(argv[++k]) == "c";
        } else if (a == "--input-encoding" && k + 1 < argc) {
            cp1251 = std::string(argv[++k]) == "cp1251";
        } else {
            plain::Usage("plain_lcd TABLE [--format dt|c] [--input-encoding cp1251]");
        }
    }
    // "0xNN, " for each byte.
    std::array<std::array<char, 6>, 256> item{};
    std::ifstream table(argv[1]);
    for (auto& i : item) {
        unsigned code = 0;
        if (!(table >> std::hex >> code)) plain::Usage("plain_lcd: TABLE needs 256 codes");
        std::snprintf(i.data(), i.size(), "0x%02X,", code);
        i[5] = ' ';
    }
    const std::vector<short> fromUtf8 = plain::Utf8ToCp1251Table();

    plain::Output out;
    std::string line;
    line.reserve(1 << 12);
    const auto put = [&](unsigned byte) { line.append(item[byte].data(), 6); };
    plain::ForEachLine([&](std::string_view text) {
        line.assign(c ? "" : "dt ");
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        const auto* end = p + text.size();
        while (p < end) {
            unsigned cp = *p;
            if (cp < 0x80 || cp1251) {
                put(cp);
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
                std::fprintf(stderr, "plain_lcd: bad UTF-8\n");
                return;
            }
            if (fromUtf8[cp] < 0) {
                std::fprintf(stderr, "plain_lcd: a character outside Windows-1251\n");
                return;
            }
            put(static_cast<unsigned>(fromUtf8[cp]));
        }
        if (c) {
            line.append("/* ");
            line.append(text);
            line.append(" */\n");
        } else {
            if (!text.empty()) line.resize(line.size() - 2);
            line.append("; ");
            line.append(text);
            line.push_back('\n');
        }
        out.Append(line);
    });
    return 0;
}
