#pragma once

// Every blink of a caret repaints it, and for each repaint Qt lays out the whole line the caret
// stands in, from scratch: with a pasted line of 10 MB a blinking caret kept a core busy for
// as long as the field had the focus. So while the focus is in a watched field and its caret
// stands in a line longer than kLongLine characters (in a memo, or beside one), the caret
// stays lit instead of blinking.
//
// Qt has no blink setting per field, only the application's flash time, which the focused
// field alone uses; it is set to 0 for as long as that lasts and given back as soon as the
// focus leaves the field or the line gets short again.

#include <QObject>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace app {

class SteadyCaret final : public QObject {
    Q_OBJECT
public:
    // Far longer than any order or pattern line, and short enough that a blink in such a line
    // costs no more than a tenth of a percent of a core.
    static constexpr int kLongLine = 10000;

    explicit SteadyCaret(QObject* parent = nullptr) : QObject(parent) {}
    ~SteadyCaret() override;

    void Watch(QLineEdit* edit);
    void Watch(QPlainTextEdit* memo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Length of the line that holds the caret of a watched field, or in a memo of the longest
    // of it and the lines beside it, in characters.
    static int CaretLineLength(const QWidget* field);
    // Steady while `focused` (a watched field with the focus, or none) has its caret in a long
    // line; blinking otherwise.
    void Update(const QWidget* focused);
    void Recheck(const QWidget* field);

    // The application's flash time as it was before the caret was made steady; -1 while the
    // caret blinks.
    int m_savedFlashTime = -1;
};

}  // namespace app
