#pragma once

// Every blink of a caret repaints it, and for each repaint Qt lays out the whole line the caret
// stands in, from scratch: with a pasted line of many megabytes a blinking caret kept a core
// busy for as long as the field had the focus. So while the focus is in a watched field and its
// caret stands in a long line (in a memo, or beside one), the caret stays lit instead of
// blinking.
//
// Qt has no blink setting per field. A field reads the application's flash time whenever it
// starts its caret anew: on entry, after each key, and when told that the flash time changed,
// which only the field with the focus listens for. So the focused field is told of a flash
// time of 0, and the application's own value is put back at once without a word: the field
// alone stops blinking, and nothing else of the program ever sees the value changed. After
// each event that makes the field start its caret anew, it is told again.

#include <QList>
#include <QObject>
#include <QPointer>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace app {

class SteadyCaret final : public QObject {
    Q_OBJECT
public:
    // Far longer than any order or pattern line, and short enough that laying out a line of
    // this length for a blink is cheap.
    static constexpr int kLongLine = 10000;
    // The one rule for memos and single-line edits alike.
    static constexpr bool IsLong(int characters) { return characters >= kLongLine; }

    explicit SteadyCaret(QObject* parent = nullptr) : QObject(parent) {}

    void Watch(QLineEdit* edit);
    void Watch(QPlainTextEdit* memo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Length of the line that holds the caret of a watched field, or in a memo of the longest
    // of it and the lines beside it, in characters.
    static int CaretLineLength(const QWidget* field);
    // After a change of `field`'s text or caret: only the field with the focus has a caret.
    void Recheck(QWidget* field);
    // A field is about to handle an event after which it may have started its caret anew.
    void RecheckLater();
    // `restarted`: the field may have started its caret anew since it was last told.
    void Update(QWidget* field, bool restarted = false);
    // The focused field starts its caret anew, steady or blinking.
    static void RestartCaret(bool steady);

    // The focused field whose caret was last made steady.
    QPointer<QWidget> m_steady;
    QList<const QWidget*> m_fields;
    bool m_recheckPending = false;
};

}  // namespace app
