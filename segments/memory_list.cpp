/*
 * Keeps a list of lines as one string with CR LF breaks, plus a caret held as a byte offset.
 * Nothing indexes the lines, so each access by number scans from the start of the text. The edits
 * finish the text and any caret move before they call Changed, so a callback that reads the list
 * sees the new state.
 */
#include "segments/memory_list.h"

#include <algorithm>

namespace segments {

namespace {

constexpr std::string_view kBreak = "\r\n";

}  // namespace

std::size_t MemoryPatternList::LineStart(int i) const {
    if (i < 0) return std::string::npos;
    std::size_t start = 0;
    for (int k = 0; k < i; ++k) {
        const std::size_t brk = m_text.find(kBreak, start);
        if (brk == std::string::npos) return std::string::npos;
        start = brk + kBreak.size();
    }
    return start;
}

std::size_t MemoryPatternList::LineEnd(std::size_t start) const {
    const std::size_t brk = m_text.find(kBreak, start);
    return brk == std::string::npos ? m_text.size() : brk;
}

void MemoryPatternList::Changed() {
    if (onChange) onChange();
}

int MemoryPatternList::Count() const {
    if (m_text.empty()) return 0;
    int breaks = 0;
    for (std::size_t pos = m_text.find(kBreak); pos != std::string::npos;
         pos = m_text.find(kBreak, pos + kBreak.size())) {
        ++breaks;
    }
    // "a\r\nb" has one break and two lines; "a\r\n" has one break and one line.
    return m_text.ends_with(kBreak) ? breaks : breaks + 1;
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
    // Only the final empty line has nothing to remove, and no change is reported for it.
    if (end == start) return;
    m_text.erase(start, end - start);
    m_caret = start;
    Changed();
}

void MemoryPatternList::Append(std::string_view line) {
    // Whether a non-empty text ends in a break is preserved: "a" plus "b" gives "a\r\nb", but
    // "a\r\n" plus "b" gives "a\r\nb\r\n".
    if (m_text.empty() || m_text.ends_with(kBreak)) {
        m_text += line;
        m_text += kBreak;
    } else {
        m_text += kBreak;
        m_text += line;
    }
    Changed();
}

void MemoryPatternList::ReplaceLine(int i, std::string_view line) {
    const std::size_t start = LineStart(i);
    if (start == std::string::npos) return;
    m_text.replace(start, LineEnd(start) - start, line);
    m_caret = start + line.size();
    Changed();
}

void MemoryPatternList::Clear() {
    m_caret = 0;
    if (m_text.empty()) return;
    m_text.clear();
    Changed();
}

int MemoryPatternList::CaretLine() const {
    int line = 0;
    for (std::size_t pos = m_text.find(kBreak); pos != std::string::npos && pos < m_caret;
         pos = m_text.find(kBreak, pos + kBreak.size())) {
        ++line;
    }
    return line;
}

void MemoryPatternList::SetText(std::string text) {
    m_text = std::move(text);
    m_caret = m_text.size();
    Changed();
}

void MemoryPatternList::SetCaret(std::size_t offset) { m_caret = std::min(offset, m_text.size()); }

}  // namespace segments
