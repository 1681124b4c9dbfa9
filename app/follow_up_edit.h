#pragma once

// What a memo's change handler does in answer to the user's change (lines it deletes from the
// memo, the text it writes into a single-line edit) belongs to that change for undo: one Ctrl+Z
// takes back both and gives the edit its text back, one Ctrl+Y does both again.
//
// Qt keeps typing, and deleting without a selection, as undo commands that no later edit can
// join, and wrapping each key in an edit block of our own, so that it could, lets Qt scroll to
// the caret while the layout still waits for the block to end: a line taller than the memo
// then crashes Qt on Page Up, Enter or Backspace. So no key runs inside a block of ours.
// Instead, once the handler has made its edits, they and the user's change are taken back, and
// what they made together is written again as one edit block, with the edit's old and new text
// in it.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

namespace app {

class FollowUpEdit {
public:
    // Made when the change handler starts, before it edits anything.
    FollowUpEdit(QPlainTextEdit* memo, QLineEdit* field);
    FollowUpEdit(const FollowUpEdit&) = delete;
    FollowUpEdit& operator=(const FollowUpEdit&) = delete;

    // The handler has edited the memo or the field (or both): join that to the user's change.
    // The memo's change signal fires again on the way; the handler must ignore it.
    void JoinToUsersChange();

private:
    QPlainTextEdit* m_memo;
    QLineEdit* m_field;
    QString m_fieldBefore;
    // The memo's undo history as the user's change left it.
    int m_undoSteps;
    bool m_inUndoOrRedo;
};

}  // namespace app
