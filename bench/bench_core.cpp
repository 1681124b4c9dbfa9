// The core operations on one realistic line and on long inputs, and the whole-list reordering
// over the in-memory line view at the sizes users paste.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/workload.h"
#include "lcd/lcd.h"
#include "segments/memory_list.h"
#include "segments/pattern_list.h"
#include "segments/segments.h"
#include "tests/support/memory_pattern_list.h"

namespace {

constexpr int kLong = 1 << 20;  // a 1 MB line, as an unlucky paste gives

// A long order: a label, then the letters, as wide as the line.
std::string LongOrder(std::string_view letters) {
    std::string order(kLong - letters.size(), '-');
    order += letters;
    return order;
}

std::string LongLine() {
    std::string line(kLong - 8, '-');
    line += "11100000";
    return line;
}

void BM_ReorderPatternLine(benchmark::State& state) {
    const std::string order = bench::Order("abcdefgp");
    const std::string newOrder = bench::Order("pgfedcba");
    const std::string line = bench::PatternLine(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(segments::ReorderPatternLine(line, order, newOrder));
}
BENCHMARK(BM_ReorderPatternLine);

void BM_ReorderPatternLine_1MB(benchmark::State& state) {
    const std::string order = LongOrder("abcdefgp");
    const std::string newOrder = LongOrder("pgfedcba");
    const std::string line = LongLine();
    for (auto _ : state)
        benchmark::DoNotOptimize(segments::ReorderPatternLine(line, order, newOrder));
    state.SetBytesProcessed(state.iterations() * kLong);
}
BENCHMARK(BM_ReorderPatternLine_1MB)->Unit(benchmark::kMicrosecond);

void BM_IsOrderLine(benchmark::State& state) {
    const std::string line = bench::Order("abcdefgp");
    for (auto _ : state) benchmark::DoNotOptimize(segments::IsOrderLine(line));
}
BENCHMARK(BM_IsOrderLine);

// The worst case: the letters stand at the end of the line, so each one is looked for through
// all of it. (A pattern line has no 'a' and is rejected after one pass.)
void BM_IsOrderLine_1MB_LettersAtEnd(benchmark::State& state) {
    const std::string line = LongOrder("abcdefgp");
    if (!segments::IsOrderLine(line)) state.SkipWithError("not an order line");
    for (auto _ : state) benchmark::DoNotOptimize(segments::IsOrderLine(line));
    state.SetBytesProcessed(state.iterations() * kLong);
}
BENCHMARK(BM_IsOrderLine_1MB_LettersAtEnd)->Unit(benchmark::kMicrosecond);

void BM_ShowPatternOnSegments(benchmark::State& state) {
    const std::string order = bench::Order("abcdefgp");
    const std::string line = bench::PatternLine(0x7F);
    for (auto _ : state) benchmark::DoNotOptimize(segments::ShowPatternOnSegments(order, line));
}
BENCHMARK(BM_ShowPatternOnSegments);

void BM_ShowPatternOnSegments_1MB(benchmark::State& state) {
    const std::string order = LongOrder("abcdefgp");
    const std::string line = LongLine();
    for (auto _ : state) benchmark::DoNotOptimize(segments::ShowPatternOnSegments(order, line));
    state.SetBytesProcessed(state.iterations() * kLong);
}
BENCHMARK(BM_ShowPatternOnSegments_1MB)->Unit(benchmark::kMicrosecond);

void BM_ToggleSegmentBit(benchmark::State& state) {
    const std::string order = bench::Order("abcdefgp");
    const std::string line = bench::PatternLine(7);
    for (auto _ : state) benchmark::DoNotOptimize(segments::ToggleSegmentBit(order, line, 'd'));
}
BENCHMARK(BM_ToggleSegmentBit);

void BM_ToggleSegmentBit_1MB(benchmark::State& state) {
    const std::string order = LongOrder("abcdefgp");
    const std::string line = LongLine();
    for (auto _ : state) benchmark::DoNotOptimize(segments::ToggleSegmentBit(order, line, 'p'));
    state.SetBytesProcessed(state.iterations() * kLong);
}
BENCHMARK(BM_ToggleSegmentBit_1MB)->Unit(benchmark::kMicrosecond);

void BM_BuildLcdTableLine(benchmark::State& state) {
    // "Привет, мир 0123": sixteen characters, the most LCDSrc takes.
    const std::string text = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0 0123";
    for (auto _ : state) benchmark::DoNotOptimize(lcd::BuildLcdTableLine(text));
}
BENCHMARK(BM_BuildLcdTableLine);

void BM_BuildLcdTableLine_1MB(benchmark::State& state) {
    std::string text(kLong, '\0');
    for (int i = 0; i < kLong; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>(i);
    for (auto _ : state) benchmark::DoNotOptimize(lcd::BuildLcdTableLine(text));
    state.SetBytesProcessed(state.iterations() * kLong);
}
BENCHMARK(BM_BuildLcdTableLine_1MB)->Unit(benchmark::kMicrosecond);

// The whole job of Button1 on in-memory text: the list read from CR LF text, every counted
// line reordered, the result written as CR LF text. A figure of the core alone: no user runs
// it so, and dispcode-cli's own run is what bench/cli.py sets beside cat and plain C++.
void BM_ReorderPatternList(benchmark::State& state) {
    const auto lines = static_cast<int>(state.range(0));
    const std::string text = bench::PatternText(lines);
    const segments::MemoryTextField order(bench::Order("abcdefgp"));
    const segments::MemoryTextField newOrder(bench::Order("pgfedcba"));
    for (auto _ : state) {
        const segments_testing::MemoryPatternList source(text);
        segments_testing::MemoryPatternList target;
        segments::ReorderPatternList(source, order, newOrder, target);
        benchmark::DoNotOptimize(target.Text().data());
    }
    const segments_testing::MemoryPatternList source(text);
    segments_testing::MemoryPatternList target;
    segments::ReorderPatternList(source, order, newOrder, target);
    state.counters["lines"] = lines;
    state.counters["fnv1a"] = bench::Fnv1a(target.Text());
}
BENCHMARK(BM_ReorderPatternList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
