// The literal rewriter of remap on arbitrary bytes, orders and options: fed in pieces it gives
// what it gives fed whole; nothing but the digits of a literal changes; and the inverse remap
// gives the input back.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

#include "check.h"
#include "cli/remap.h"

namespace {

bool IsWordByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           c >= 0x80;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsDecimal(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Maximal runs of word bytes and of other bytes, in order.
std::vector<std::string> Runs(const std::string& text) {
    std::vector<std::string> runs;
    for (std::size_t i = 0; i < text.size();) {
        const bool word = IsWordByte(static_cast<unsigned char>(text[i]));
        std::size_t j = i;
        while (j < text.size() && IsWordByte(static_cast<unsigned char>(text[j])) == word) ++j;
        runs.push_back(text.substr(i, j - i));
        i = j;
    }
    return runs;
}

// A word that the rewriting may have turned into `after`: the same length with only digits
// changed, or a decimal or a suffixed hexadecimal byte whose length changed with its value.
bool MayBecome(const std::string& before, const std::string& after, bool numbers) {
    if (before == after) return true;
    if (before.size() == after.size()) {
        for (std::size_t k = 0; k < before.size(); ++k) {
            if (before[k] == after[k]) continue;
            const bool bits =
                (before[k] == '0' || before[k] == '1') && (after[k] == '0' || after[k] == '1');
            if (!bits && !(numbers && IsHexDigit(before[k]) && IsHexDigit(after[k]))) {
                return false;
            }
        }
        return true;
    }
    if (!numbers) return false;
    if (IsDecimal(before) && IsDecimal(after)) return before.size() <= 3 && after.size() <= 3;
    // 07h and 0E0h
    const auto suffixed = [](const std::string& s) {
        return (s.size() == 3 || s.size() == 4) && (s.back() == 'h' || s.back() == 'H') &&
               std::all_of(s.begin(), s.end() - 1, IsHexDigit);
    };
    return suffixed(before) && suffixed(after) && before.back() == after.back();
}

std::string Run(const remap::Settings& settings, const std::string& text,
                const std::vector<std::size_t>& pieces, remap::Counts* counts = nullptr) {
    remap::Rewriter rewriter(settings);
    std::string out;
    std::size_t at = 0;
    for (std::size_t size : pieces) {
        if (at >= text.size()) break;
        size = std::min(size, text.size() - at);
        rewriter.Feed(std::string_view(text).substr(at, size), out);
        at += size;
    }
    rewriter.Feed(std::string_view(text).substr(at), out);
    rewriter.Finish(out);
    if (counts != nullptr) *counts = rewriter.counts();
    return out;
}

std::string UpperHex(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        lines.back() += c;
        if (c == '\n') lines.emplace_back();
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::size_t width = in.ConsumeIntegralInRange<std::size_t>(1, 8);
    std::array<std::uint8_t, 8> segments{};
    std::iota(segments.begin(), segments.end(), std::uint8_t{0});
    for (std::size_t k = 0; k < 8; ++k) {
        std::swap(segments[k], segments[in.ConsumeIntegralInRange<std::size_t>(k, 7)]);
    }
    remap::Order from;
    remap::Order to;
    from.size = to.size = width;
    std::copy_n(segments.begin(), width, from.segments.begin());
    std::copy_n(segments.begin(), width, to.segments.begin());
    for (std::size_t k = 0; k < width; ++k) {
        std::swap(to.segments[k],
                  to.segments[in.ConsumeIntegralInRange<std::size_t>(k, width - 1)]);
    }
    const bool invert = in.ConsumeBool();
    remap::Settings forward;
    forward.hex = in.ConsumeBool();
    forward.dec = in.ConsumeBool();
    // A regular expression, or plain text that is searched for without one.
    const char* pattern = nullptr;
    if (in.ConsumeBool()) {
        pattern = in.ConsumeBool() ? "retlw|\\{" : "retlw";
        forward.match.emplace(pattern);
    }
    std::vector<std::size_t> pieces(in.ConsumeIntegralInRange<std::size_t>(0, 6));
    for (std::size_t& piece : pieces) piece = in.ConsumeIntegralInRange<std::size_t>(1, 300);
    const std::string text = in.ConsumeRemainingBytesAsString();

    forward.map = remap::MakeBitMap(from, to, invert);
    remap::Settings backward = forward;
    backward.map = remap::MakeBitMap(to, from, invert);

    remap::Counts counts;
    const std::string out = Run(forward, text, {}, &counts);
    FUZZ_CHECK(Run(forward, text, pieces) == out);
    FUZZ_CHECK((out == text) == (counts.literals == 0));

    // Outside the words of literals, every byte stays. A byte order mark at the start stays
    // and is no part of the first word.
    const std::string bom = "\xEF\xBB\xBF";
    const std::size_t skip = text.compare(0, 3, bom) == 0 ? 3 : 0;
    FUZZ_CHECK(out.compare(0, skip, bom, 0, skip) == 0);
    const bool numbers = forward.hex || forward.dec;
    const std::vector<std::string> before = Runs(text.substr(skip));
    const std::vector<std::string> after = Runs(out.substr(skip));
    FUZZ_CHECK(before.size() == after.size());
    for (std::size_t k = 0; k < before.size(); ++k) {
        if (!IsWordByte(static_cast<unsigned char>(before[k][0]))) {
            FUZZ_CHECK(before[k] == after[k]);
        } else {
            FUZZ_CHECK(MayBecome(before[k], after[k], numbers));
        }
    }
    // Lines that do not match stay whole.
    if (forward.match) {
        const std::regex regex(pattern);
        const std::vector<std::string> linesBefore = Lines(text);
        const std::vector<std::string> linesAfter = Lines(out);
        FUZZ_CHECK(linesBefore.size() == linesAfter.size());
        for (std::size_t k = 0; k < linesBefore.size(); ++k) {
            if (!std::regex_search(linesBefore[k], regex)) {
                FUZZ_CHECK(linesBefore[k] == linesAfter[k]);
            }
        }
    }

    // Back again. A hexadecimal literal written without letters gets upper-case ones, so
    // the case of a lower-case one may come back different.
    const std::string back = Run(backward, out, pieces);
    if (forward.hex) {
        FUZZ_CHECK(UpperHex(back) == UpperHex(text));
    } else {
        FUZZ_CHECK(back == text);
    }
    return 0;
}
