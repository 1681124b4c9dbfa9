#pragma once

// Pattern lists of the size users paste: lines of 18 characters, a label and eight flags, as
// under the window's example order, shared by the benchmarks (bench/make_inputs.py writes the
// same lines for the window on X and for dispcode-cli).

#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

// "Например, " in Windows-1251.
inline constexpr std::string_view kLabel = "\xCD\xE0\xEF\xF0\xE8\xEC\xE5\xF0, ";

inline std::string Order(std::string_view letters) {
    return std::string(kLabel) + std::string(letters);
}

// Line k: the label and the eight bits of k, most significant first.
inline std::string PatternLine(int k) {
    std::string line(kLabel);
    for (int bit = 7; bit >= 0; --bit) line += ((k >> bit) & 1) ? '1' : '0';
    return line;
}

// `count` pattern lines, each followed by CR LF.
inline std::string PatternText(int count) {
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * 20);
    for (int k = 0; k < count; ++k) {
        text += PatternLine(k);
        text += "\r\n";
    }
    return text;
}

// FNV-1a, so that a run can show it produced the same bytes as the Python script.
inline std::uint32_t Fnv1a(std::string_view bytes) {
    std::uint32_t h = 2166136261u;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

}  // namespace bench
