/*
 * Keeps a CR LF text in one string and answers line queries from a cached table of line start
 * offsets. Edits of a single line find it through that table, then alter the string, move the
 * caret and finish in Changed(), which invalidates the table and runs the callback. The next query
 * rebuilds it, so an edit that skipped Changed() would leave stale offsets behind.
 */
#include "tests/support/memory_pattern_list.h"

#include <algorithm>

namespace segments_testing {

namespace {

constexpr std::string_view kBreak = "\r\n";

}  // namespace

const std::vector<std::size_t>& MemoryPatternList::Starts() const {
    if (!m_startsValid) {
        m_starts.assign(1, 0);
        for (std::size_t brk = m_text.find(kBreak); brk != std::string::npos;
             brk = m_text.find(kBreak, brk + kBreak.size())) {
            m_starts.push_back(brk + kBreak.size());
        }
        m_startsValid = true;
    }
    return m_starts;
}

std::size_t MemoryPatternList::LineStart(int i) const {
    const auto& starts = Starts();
    if (i < 0 || static_cast<std::size_t>(i) >= starts.size()) return std::string::npos;
    return starts[static_cast<std::size_t>(i)];
}

std::size_t MemoryPatternList::LineEnd(std::size_t start) const {
    const std::size_t brk = m_text.find(kBreak, start);
    return brk == std::string::npos ? m_text.size() : brk;
}

void MemoryPatternList::Changed() {
    // Invalidated before the callback runs, so a callback that queries lines sees the new text.
    m_startsValid = false;
    if (onChange) onChange();
}

int MemoryPatternList::Count() const {
    if (m_text.empty()) return 0;
    const auto lines = static_cast<int>(Starts().size());
    // A closing break opens no counted line: "a\r\nb\r\n" has three starts but counts 2.
    return m_text.ends_with(kBreak) ? lines - 1 : lines;
}

std::string MemoryPatternList::Line(int i) const {
    const std::size_t start = LineStart(i);
    if (start == std::string::npos) return {};
    return m_text.substr(start, LineEnd(start) - start);
}

void MemoryPatternList::DeleteLine(int i) {
    const std::size_t start = LineStart(i);
    if (start == std::string::npos) return;
    std::size_t end = LineEnd(start);
    if (end < m_text.size()) end += kBreak.size();
    // Only the empty line at the very end has nothing to erase; onChange does not run for it.
    if (end == start) return;
    m_text.erase(start, end - start);
    m_caret = start;
    Changed();
}

void MemoryPatternList::SetLines(const std::vector<std::string>& lines) {
    std::string text;
    std::size_t size = 0;
    for (const auto& line : lines) size += line.size() + kBreak.size();
    text.reserve(size);
    for (const auto& line : lines) {
        text += line;
        text += kBreak;
    }
    m_caret = 0;
    m_text = std::move(text);
    Changed();
}

void MemoryPatternList::ReplaceLine(int i, std::string_view line) {
    const std::size_t start = LineStart(i);
    if (start == std::string::npos) return;
    m_text.replace(start, LineEnd(start) - start, line);
    m_caret = start + line.size();
    Changed();
}

int MemoryPatternList::CaretLine() const {
    // Line k > 0 begins right after a break; the caret is on it once it stands past that
    // break's first byte.
    const auto& starts = Starts();
    const auto after = std::upper_bound(starts.begin() + 1, starts.end(), m_caret + 1);
    return static_cast<int>(after - (starts.begin() + 1));
}

void MemoryPatternList::SetText(std::string text) {
    m_text = std::move(text);
    m_caret = m_text.size();
    Changed();
}

void MemoryPatternList::SetCaret(std::size_t offset) {
    // The text stays as it was, so the start table remains valid and onChange is not run.
    m_caret = std::min(offset, m_text.size());
}

}  // namespace segments_testing
