#include "app/control_views.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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

void MemoLines::DeleteLine(int i) {
    const QTextBlock block = m_memo->document()->findBlockByNumber(i);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    // Selecting the block itself would leave its line break behind.
    const QTextBlock next = block.next();
    if (next.isValid()) {
        cursor.setPosition(next.position(), QTextCursor::KeepAnchor);
    } else {
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    if (!cursor.hasSelection()) return;
    if (m_joinUndo) {
        cursor.joinPreviousEditBlock();
    } else {
        cursor.beginEditBlock();
    }
    cursor.removeSelectedText();
    cursor.endEditBlock();
    m_memo->setTextCursor(cursor);
}

void MemoLines::ReplaceLine(int i, std::string_view line) {
    const QTextBlock block = m_memo->document()->findBlockByNumber(i);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(FromCp1251(line));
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
    // records both for undo (a fifth of what a reordering of 100,000 lines cost); the whole
    // list is new, so nothing of the memo's undo history is worth keeping.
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
