/*
 * Turns text into a form that can be shown on a terminal and builds error messages from it. Say
 * escapes the whole message again, which leaves a file name already escaped by Located as it was,
 * since backslashes and hex digits are printable.
 */
#include "cli/message.h"

#include <cstdio>

#include "codepage/text_bytes.h"

namespace cli {

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                out += "\\u00";
                out += codepage::HexDigit(next >> 4, true);
                out += codepage::HexDigit(next, true);
                ++i;
                continue;
            }
        }
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default: {
                out += "\\x";
                out += codepage::HexDigit(byte >> 4, true);
                out += codepage::HexDigit(byte, true);
                break;
            }
        }
    }
    return out;
}

std::string Located(std::string_view file, std::uint64_t line, std::uint64_t column) {
    std::string out = Printable(file);
    if (line > 0) out += ":" + std::to_string(line);
    if (line > 0 && column > 0) out += ":" + std::to_string(column);
    return out + ": ";
}

void Say(const std::string& message) {
    std::fprintf(stderr, "dispcode-cli: %s\n", Printable(message).c_str());
}

}  // namespace cli
