#include "app/control_views.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/cp1251_text.h"

namespace app {

namespace {

// Appending `line` to a text: after a final line break (or into an empty text) the line is
// followed by a break, otherwise a break comes first.
void AppendTo(QString& text, bool& endsInBreak, std::string_view line) {
    if (endsInBreak) {
        text += FromCp1251(line);
        text += u'\n';
        return;
    }
    text += u'\n';
    text += FromCp1251(line);
    endsInBreak = line.empty();
}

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

void MemoLines::Append(std::string_view line) {
    QTextCursor cursor(m_memo->document());
    cursor.movePosition(QTextCursor::End);
    bool endsInBreak = EndsInBreak(*m_memo->document());
    QString text;
    AppendTo(text, endsInBreak, line);
    cursor.insertText(text);
}

void MemoLines::ReplaceLine(int i, std::string_view line) {
    const QTextBlock block = m_memo->document()->findBlockByNumber(i);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(FromCp1251(line));
    m_memo->setTextCursor(cursor);
}

void MemoLines::Clear() {
    QTextCursor cursor(m_memo->document());
    cursor.select(QTextCursor::Document);
    if (cursor.hasSelection()) cursor.removeSelectedText();
    m_memo->setTextCursor(cursor);
}

int MemoLines::CaretLine() const {
    const QTextCursor caret = m_memo->textCursor();
    return m_memo->document()->findBlock(caret.selectionEnd()).blockNumber();
}

void BulkMemoLines::Clear() {
    // Removing the text through a cursor first records all of it for undo, a fifth of what a
    // reordering of 100,000 lines cost; the block written next replaces the history anyway.
    memo()->clear();
}

void BulkMemoLines::AppendAll(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    QTextDocument& document = *memo()->document();
    bool endsInBreak = EndsInBreak(document);
    QString text;
    for (const std::string& line : lines) AppendTo(text, endsInBreak, line);
    if (document.isEmpty()) {
        // Far cheaper than an insertion into the document; the memo was empty, so nothing of
        // its undo history is worth keeping.
        memo()->setPlainText(text);
        return;
    }
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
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
