// The job of `dispcode-cli remap` on a font table as a user would write it for speed in plain
// C++: each binary literal of eight digits outside a comment gets its bits moved from one
// segment order to the other; every other byte is copied.
//
//   plain_remap asm|c FROM TO < SOURCE
//
// asm finds b'01011011' and ends a line's code at ';'; c finds 0b01011011 and B01011011 and
// leaves out // and /* */ comments.

#include "plain_io.h"

namespace {

bool IsWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Eight binary digits at `at`, rewritten through `move` in place; false if they are not.
bool Rewrite(char* at, const char* end, const std::array<unsigned char, 256>& move) {
    if (end - at < 8) return false;
    unsigned value = 0;
    for (int k = 0; k < 8; ++k) {
        if (at[k] != '0' && at[k] != '1') return false;
        value = value << 1 | static_cast<unsigned>(at[k] - '0');
    }
    if (end - at > 8 && (at[8] == '0' || at[8] == '1')) return false;
    const unsigned moved = move[value];
    for (int k = 0; k < 8; ++k) at[k] = static_cast<char>('0' + (moved >> (7 - k) & 1));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) plain::Usage("plain_remap asm|c FROM TO");
    const bool assembler = std::string(argv[1]) == "asm";
    const std::string from = argv[2], to = argv[3];
    if (from.size() != 8 || to.size() != 8) plain::Usage("plain_remap: orders of 8 letters");
    // The letter at bit 7 comes first.
    std::array<unsigned char, 256> move{};
    for (unsigned value = 0; value < 256; ++value) {
        unsigned moved = 0;
        for (int k = 0; k < 8; ++k) {
            if ((value >> (7 - k) & 1) == 0) continue;
            const auto place = to.find(from[static_cast<std::size_t>(k)]);
            if (place == std::string::npos) plain::Usage("plain_remap: orders differ");
            moved |= 1u << (7 - place);
        }
        move[value] = static_cast<unsigned char>(moved);
    }

    plain::Output out;
    std::string line;
    bool inComment = false;  // inside a C block comment
    plain::ForEachLine([&](std::string_view text) {
        line.assign(text);
        char* p = line.data();
        char* end = p + line.size();
        while (p < end) {
            if (inComment) {
                if (p + 1 < end && p[0] == '*' && p[1] == '/') {
                    inComment = false;
                    p += 2;
                } else {
                    ++p;
                }
                continue;
            }
            const char c = *p;
            if (assembler) {
                if (c == ';') break;
                if ((c == 'b' || c == 'B') && end - p >= 11 && p[1] == '\'' && p[10] == '\'' &&
                    (p == line.data() || !IsWordByte(p[-1]))) {
                    Rewrite(p + 2, p + 10, move);
                    p += 11;
                    continue;
                }
            } else {
                if (c == '/' && p + 1 < end && p[1] == '/') break;
                if (c == '/' && p + 1 < end && p[1] == '*') {
                    inComment = true;
                    p += 2;
                    continue;
                }
                const bool start = p == line.data() || !IsWordByte(p[-1]);
                if (start && c == '0' && p + 1 < end && (p[1] == 'b' || p[1] == 'B') &&
                    Rewrite(p + 2, end, move)) {
                    p += 10;
                    continue;
                }
                if (start && c == 'B' && Rewrite(p + 1, end, move)) {
                    p += 9;
                    continue;
                }
            }
            ++p;
        }
        line.push_back('\n');
        out.Append(line);
    });
    return 0;
}
