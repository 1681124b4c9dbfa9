#include "app/control_views.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <limits>

#include "app/changed_span.h"
#include "app/cp1251_text.h"

namespace app {

namespace {

bool EndsInBreak(const QTextDocument& document) {
    // The last block is empty exactly when the text is empty or ends in a line break.
    return document.lastBlock().length() <= 1;
}

}  // namespace

int MemoLines::Count() const {
    const QTextDocument& document = *m_memo->document();
    const int blocks = document.blockCount();
    return EndsInBreak(document) ? blocks - 1 : blocks;
}

std::string MemoLines::Line(int i) const {
    const QTextBlock block = m_memo->document()->findBlockByNumber(i);
    return block.isValid() ? ToCp1251(block.text()) : std::string();
}

void MemoLines::DeleteLines(int first, int count) {
    QTextDocument& document = *m_memo->document();
    const QTextBlock block = document.findBlockByNumber(first);
    if (!block.isValid() || count <= 0) return;
    QTextCursor cursor(block);
    // Up to the start of the line after the run, so that the run's last line break goes too;
    // selecting the blocks themselves would leave it behind.
    const QTextBlock next = first > std::numeric_limits<int>::max() - count
                                ? QTextBlock()
                                : document.findBlockByNumber(first + count);
    if (next.isValid()) {
        cursor.setPosition(next.position(), QTextCursor::KeepAnchor);
    } else {
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    if (!cursor.hasSelection()) return;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.endEditBlock();
    m_memo->setTextCursor(cursor);
}

void MemoLines::ReplaceLine(int i, std::string_view line) {
    const QTextBlock block = m_memo->document()->findBlockByNumber(i);
    if (!block.isValid()) return;
    // Only what differs is written: a toggle changes one character, and rewriting a long line
    // whole for it would cost its length in time and in the undo history.
    const QString before = block.text();
    const QString after = FromCp1251(line);
    const ChangedSpan changed = ChangedSpanOf(before, after);
    QTextCursor cursor(block);
    if (before != after) {
        cursor.setPosition(block.position() + static_cast<int>(changed.head));
        cursor.setPosition(block.position() + static_cast<int>(before.size() - changed.tail),
                           QTextCursor::KeepAnchor);
        cursor.beginEditBlock();
        cursor.insertText(changed.Of(after));
        cursor.endEditBlock();
    }
    // The caret ends the line, as when the whole line is written.
    cursor.movePosition(QTextCursor::EndOfBlock);
    m_memo->setTextCursor(cursor);
}

int MemoLines::CaretLine() const {
    const QTextCursor caret = m_memo->textCursor();
    return m_memo->document()->findBlock(caret.selectionEnd()).blockNumber();
}

void MemoResultLines::SetLines(const std::vector<std::string>& lines) {
    qsizetype size = 0;
    for (const std::string& line : lines) size += static_cast<qsizetype>(line.size()) + 1;
    QString text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += FromCp1251(line);
        text += u'\n';
    }
    // Far cheaper than removing the old text and inserting the new through a cursor, which
    // records both for undo; the whole list is new, so nothing of the memo's undo history is
    // worth keeping.
    m_memo->setPlainText(text);
}

std::string LineEditField::Text() const {
    return ToCp1251(m_edit->text());
}

void LineEditField::SetText(std::string_view text) {
    const QString shown = FromCp1251(text);
    if (shown != m_edit->text()) m_edit->setText(shown);
}

std::string LabelCaption::Text() const {
    return ToCp1251(m_label->text());
}

void LabelCaption::SetText(std::string_view text) {
    const QString shown = FromCp1251(text);
    if (shown == m_label->text()) return;
    m_label->setText(shown);
    m_label->adjustSize();
}

}  // namespace app
