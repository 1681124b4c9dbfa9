#pragma once

// The core's views of the controls: Memo1 as a segments::PatternList over its document's
// blocks, Memo2 as the segments::ResultList the reordering fills, a single-line edit or a
// label as a segments::TextField. Text crosses here as Windows-1251 bytes.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "segments/pattern_list.h"

namespace app {

// Lines are the document's blocks, so a line that wraps on screen is still one line. Every
// edit goes through a QTextCursor of the memo's document: the memo's change signal fires
// inside the edit, and the edit joins the memo's undo history.
class MemoLines final : public segments::PatternList {
public:
    explicit MemoLines(QPlainTextEdit* memo) : m_memo(memo) {}

    int Count() const override;
    std::string Line(int i) const override;
    void DeleteLines(int first, int count) override;
    void ReplaceLine(int i, std::string_view line) override;
    int CaretLine() const override;

private:
    QPlainTextEdit* m_memo;
};

// For a memo that no handler watches: the whole list is written as one text, which a long list
// needs (one insertion per line is an edit of the document each).
class MemoResultLines final : public segments::ResultList {
public:
    explicit MemoResultLines(QPlainTextEdit* memo) : m_memo(memo) {}
    void SetLines(const std::vector<std::string>& lines) override;

private:
    QPlainTextEdit* m_memo;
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
