// The segment display and the toggle on arbitrary orders and lines.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>

#include "check.h"
#include "segments/segments.h"

namespace {

// Whether some position that both strings have holds "1" under one of `names`.
bool LitSomewhere(const std::string& order, const std::string& line, std::string_view names) {
    const std::size_t n = std::min(order.size(), line.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (line[i] == '1' && names.find(order[i]) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Mostly a segment letter, sometimes any byte, so that letters the display does not know
    // are tried as well.
    const char letter = in.ConsumeBool()
                            ? segments::kDisplayLetters[in.ConsumeIntegralInRange<int>(0, 7)]
                            : in.ConsumeIntegral<char>();
    const std::string order = in.ConsumeRandomLengthString(64);
    const std::string line = in.ConsumeRemainingBytesAsString();

    const segments::LitSet lit = segments::ShowPatternOnSegments(order, line);
    for (const char seg : segments::kDisplayLetters) {
        const std::string names = seg == 'p' ? "hp" : std::string(1, seg);
        FUZZ_CHECK(lit.contains(seg) == LitSomewhere(order, line, names));
    }
    FUZZ_CHECK(!lit.contains('h'));

    const std::string once = segments::ToggleSegmentBit(order, line, letter);
    FUZZ_CHECK(once.size() == line.size());
    const std::size_t pos = order.find(letter);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (once[i] == line[i]) continue;
        ++changed;
        FUZZ_CHECK(i == pos);
        FUZZ_CHECK((line[i] == '0' && once[i] == '1') || (line[i] == '1' && once[i] == '0'));
    }
    FUZZ_CHECK(changed <= 1);
    // A flag at the letter's first position always flips.
    if (pos < line.size() && (line[pos] == '0' || line[pos] == '1')) FUZZ_CHECK(changed == 1);
    FUZZ_CHECK(segments::ToggleSegmentBit(order, once, letter) == line);

    // Switching a segment on lights it.
    if (changed == 1 && segments::kDisplayLetters.find(letter) != std::string_view::npos) {
        const segments::LitSet after = segments::ShowPatternOnSegments(order, once);
        if (once[pos] == '1') FUZZ_CHECK(after.contains(letter));
    }

    const bool order_line = std::ranges::all_of(
        std::string_view("abcdefg"), [&](char c) { return line.find(c) != std::string::npos; });
    FUZZ_CHECK(segments::IsOrderLine(line) == order_line);
    return 0;
}
