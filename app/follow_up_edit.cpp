#include "app/follow_up_edit.h"

#include <QAbstractUndoItem>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

#include "app/changed_span.h"

namespace app {

namespace {

// Gives a single-line edit its text back when the memo's undo step is taken back, and its new
// text when it is done again.
class FieldText final : public QAbstractUndoItem {
public:
    FieldText(QLineEdit* field, QString before, QString after)
        : m_field(field), m_before(std::move(before)), m_after(std::move(after)) {}

    void undo() override { Set(m_before); }
    void redo() override { Set(m_after); }

private:
    void Set(const QString& text) {
        if (m_field != nullptr && m_field->text() != text) m_field->setText(text);
    }

    // The document that keeps this item may outlive the edit at the window's end.
    QPointer<QLineEdit> m_field;
    QString m_before;
    QString m_after;
};

}  // namespace

FollowUpEdit::FollowUpEdit(QPlainTextEdit* memo, QLineEdit* field)
    : m_memo(memo),
      m_field(field),
      m_fieldBefore(field->text()),
      m_undoSteps(memo->document()->availableUndoSteps()),
      // Undo and redo leave the steps they took back for redo; a new edit leaves none.
      m_inUndoOrRedo(memo->document()->isRedoAvailable()) {}

void FollowUpEdit::JoinToUsersChange() {
    QTextDocument& document = *m_memo->document();
    // A change that undo or redo made is a step already: leave the history as it stands.
    if (m_inUndoOrRedo || !document.isUndoRedoEnabled() || m_undoSteps == 0) return;

    const QString after = document.toRawText();
    const QTextCursor caret = m_memo->textCursor();
    const int anchor = caret.anchor();
    const int position = caret.position();
    const QString fieldAfter = m_field->text();

    // Back to before the user's change: the handler's steps, then the one that holds the user's
    // change. Qt may have merged the change into the typing before it; that run of typing then
    // goes back with it and comes back below.
    while (document.availableUndoSteps() >= m_undoSteps) {
        const int steps = document.availableUndoSteps();
        document.undo();
        if (document.availableUndoSteps() == steps) break;
    }
    const QString before = document.toRawText();

    const ChangedSpan changed = ChangedSpanOf(before, after);

    QTextCursor edit(&document);
    edit.beginEditBlock();
    edit.setPosition(static_cast<int>(changed.head));
    edit.setPosition(static_cast<int>(before.size() - changed.tail), QTextCursor::KeepAnchor);
    // The raw text separates blocks with U+2029, which insertText turns back into blocks.
    edit.insertText(changed.Of(after));
    if (fieldAfter != m_fieldBefore) {
        // Undo and redo set the field; it holds its new text already.
        document.appendUndoItem(new FieldText(m_field, m_fieldBefore, fieldAfter));
    }
    edit.endEditBlock();
    // The steps undone above are on the redo stack. A block that records something pushes
    // them off, as any new edit does; one that records nothing (an order line adopted that
    // equals the order already there) would leave them, and a later redo would bring back
    // text from before the change, out of place.
    document.clearUndoRedoStacks(QTextDocument::RedoStack);

    QTextCursor restored(&document);
    restored.setPosition(anchor);
    restored.setPosition(position, QTextCursor::KeepAnchor);
    m_memo->setTextCursor(restored);
}

}  // namespace app
