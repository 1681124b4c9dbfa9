#pragma once

// The core's views of the controls: a memo as a segments::PatternList over its document's
// blocks, a single-line edit or a label as a segments::TextField. Text crosses here as
// Windows-1251 bytes.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "segments/pattern_list.h"

namespace app {

// Lines are the document's blocks, so a line that wraps on screen is still one line. Every
// edit goes through a QTextCursor of the memo's document: the memo's change signal fires
// inside the edit, and the edit joins the memo's undo history.
class MemoLines : public segments::PatternList {
public:
    explicit MemoLines(QPlainTextEdit* memo) : m_memo(memo) {}

    int Count() const override;
    std::string Line(int i) const override;
    void DeleteLine(int i) override;
    void Append(std::string_view line) override;
    void ReplaceLine(int i, std::string_view line) override;
    void Clear() override;
    int CaretLine() const override;

protected:
    QPlainTextEdit* memo() const { return m_memo; }

private:
    QPlainTextEdit* m_memo;
};

// For a memo that no handler watches: a run of appends is written as one insertion, which a
// long list needs (one append per line costs tens of microseconds in the document).
class BulkMemoLines final : public MemoLines {
public:
    using MemoLines::MemoLines;
    void AppendAll(const std::vector<std::string>& lines) override;
};

class LineEditField final : public segments::TextField {
public:
    explicit LineEditField(QLineEdit* edit) : m_edit(edit) {}
    std::string Text() const override;
    void SetText(std::string_view text) override;

private:
    QLineEdit* m_edit;
};

class LabelCaption final : public segments::TextField {
public:
    explicit LabelCaption(QLabel* label) : m_label(label) {}
    std::string Text() const override;
    // Resizes the label to its new caption.
    void SetText(std::string_view text) override;

private:
    QLabel* m_label;
};

}  // namespace app
