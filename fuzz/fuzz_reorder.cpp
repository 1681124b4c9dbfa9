// ReorderPatternLine on arbitrary bytes, and the whole-list reordering that Button1 runs.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>

#include "check.h"
#include "segments/memory_list.h"
#include "segments/pattern_list.h"
#include "segments/segments.h"
#include "tests/support/memory_pattern_list.h"

namespace {

bool IsLookupLetter(char c) {
    return c >= 'a' && c <= 'z';
}

void CheckLine(const std::string& line, const std::string& order, const std::string& newOrder) {
    const std::string out = segments::ReorderPatternLine(line, order, newOrder);
    FUZZ_CHECK(out.size() == std::min({line.size(), order.size(), newOrder.size()}));
    for (std::size_t j = 0; j < out.size(); ++j) {
        if (!IsLookupLetter(newOrder[j])) {
            FUZZ_CHECK(out[j] == line[j]);
            continue;
        }
        const std::size_t from = order.find(newOrder[j]);
        if (from < line.size()) {
            FUZZ_CHECK(out[j] == line[from]);
        } else {
            FUZZ_CHECK(out[j] == '?');
        }
    }
    // Reordering into the order itself is the identity, cut to the shorter of the two, as long
    // as no letter repeats (a repeat reads from its first occurrence).
    bool repeats = false;
    for (std::size_t k = 0; k < order.size(); ++k) {
        repeats = repeats || (IsLookupLetter(order[k]) && order.find(order[k]) != k);
    }
    if (!repeats) {
        const std::size_t n = std::min(line.size(), order.size());
        FUZZ_CHECK(segments::ReorderPatternLine(line, order, order) == line.substr(0, n));
    }
}

void CheckList(const std::string& text, const std::string& order, const std::string& newOrder) {
    const segments_testing::MemoryPatternList source(text);
    const segments::MemoryTextField from(order);
    const segments::MemoryTextField to(newOrder);
    segments_testing::MemoryPatternList target("stale\r\ncontents");

    segments::ReorderPatternList(source, from, to, target);

    FUZZ_CHECK(source.Text() == text);
    std::string expected;
    bool lineBreakInside = false;
    for (int i = 0; i < source.Count(); ++i) {
        const std::string out = segments::ReorderPatternLine(source.Line(i), order, newOrder);
        lineBreakInside = lineBreakInside || out.find("\r\n") != std::string::npos;
        expected += out;
        expected += "\r\n";
    }
    FUZZ_CHECK(target.Text() == expected);
    // A reordering can move a lone CR in front of a lone LF and so split a line; only then may
    // the counts differ.
    if (!lineBreakInside) FUZZ_CHECK(target.Count() == source.Count());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string order = in.ConsumeRandomLengthString(64);
    const std::string newOrder = in.ConsumeRandomLengthString(64);
    const std::string line = in.ConsumeRandomLengthString(64);
    CheckLine(line, order, newOrder);
    CheckList(in.ConsumeRemainingBytesAsString(), order, newOrder);
    return 0;
}
