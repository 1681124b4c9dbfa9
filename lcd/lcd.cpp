#include "lcd/lcd.h"

#include "codepage/text_bytes.h"

namespace lcd {

std::string BuildLcdTableLine(std::string_view text) {
    std::string line;
    line.reserve(3 + 7 * text.size() + 2);
    line += "dt ";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char code = WinToLcdChar(static_cast<unsigned char>(text[i]));
        line += i == 0 ? "0x" : ", 0x";
        line += codepage::HexDigit(code >> 4);
        line += codepage::HexDigit(code);
    }
    line += "; ";
    line += text;
    return line;
}

}  // namespace lcd
