#pragma once

// The line view over a CR LF text with a caret, behaving as the window's memo does, for the
// tests, fuzz targets and benchmarks.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "segments/pattern_list.h"

namespace segments_testing {

class MemoryPatternList final : public segments::PatternList, public segments::ResultList {
public:
    MemoryPatternList() = default;
    // `text` uses CR LF between lines.
    explicit MemoryPatternList(std::string text) : m_text(std::move(text)) {}

    int Count() const override;
    std::string Line(int i) const override;
    void DeleteLine(int i) override;
    void ReplaceLine(int i, std::string_view line) override;
    int CaretLine() const override;
    // One change for the whole text, with the caret at its start, as the window's Memo2 has it.
    void SetLines(const std::vector<std::string>& lines) override;

    const std::string& Text() const { return m_text; }
    // Replaces the whole text, as a paste into an emptied memo would, and notifies.
    void SetText(std::string text);
    // The caret as a byte offset into Text(); SetCaret clamps it to the text.
    std::size_t Caret() const { return m_caret; }
    void SetCaret(std::size_t offset);

    // Runs after every change of the text, inside the operation that made it, as the memo's
    // change event does.
    std::function<void()> onChange;

private:
    // Byte offset of the start of line i, or npos when the text has no such line (the final
    // empty line does exist here).
    std::size_t LineStart(int i) const;
    std::size_t LineEnd(std::size_t start) const;
    // The start of every line, the final empty line included. Built on first use after a
    // change: a pass over a list reads each line once, and finding line i by walking the text
    // from the top made that pass quadratic (half a minute for 100,000 lines).
    const std::vector<std::size_t>& Starts() const;
    void Changed();

    std::string m_text;
    std::size_t m_caret = 0;
    mutable std::vector<std::size_t> m_starts;
    mutable bool m_startsValid = false;
};

}  // namespace segments_testing
