#include "app/steady_caret.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStyleHints>
#include <QTextBlock>
#include <algorithm>

namespace app {

void SteadyCaret::Watch(QLineEdit* edit) {
    m_fields.append(edit);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { Recheck(edit); });
}

void SteadyCaret::Watch(QPlainTextEdit* memo) {
    m_fields.append(memo);
    memo->installEventFilter(this);
    connect(memo, &QPlainTextEdit::cursorPositionChanged, this, [this, memo] { Recheck(memo); });
    // Delete joins a line to the next, or shortens the line, without moving the caret.
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { Recheck(memo); });
}

bool SteadyCaret::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Show:
            // The field starts its caret anew while it handles these, from the application's
            // flash time; the filter sees them first.
            RecheckLater();
            break;
        case QEvent::FocusOut:
            // The field stops its caret itself.
            if (m_steady == watched) m_steady = nullptr;
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

int SteadyCaret::CaretLineLength(const QWidget* field) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(field)) {
        return static_cast<int>(edit->text().size());
    }
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(field)) {
        // A blink lays out the lines on either side of the caret's too.
        const QTextBlock block = memo->textCursor().block();
        int longest = block.length() - 1;
        for (const QTextBlock& next : {block.previous(), block.next()}) {
            if (next.isValid()) longest = std::max(longest, next.length() - 1);
        }
        return longest;
    }
    return 0;
}

void SteadyCaret::Recheck(QWidget* field) {
    if (field->hasFocus()) Update(field);
}

void SteadyCaret::RecheckLater() {
    if (m_recheckPending) return;
    m_recheckPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_recheckPending = false;
            // The event may have moved the focus: the field that has it now is checked, and
            // told anew if steady, as it may have started its caret blinking again.
            QWidget* focused = QApplication::focusWidget();
            if (m_fields.contains(focused)) Update(focused, true);
        },
        Qt::QueuedConnection);
}

void SteadyCaret::Update(QWidget* field, bool restarted) {
    const bool steady = IsLong(CaretLineLength(field));
    if (steady == (m_steady == field) && !(steady && restarted)) return;
    m_steady = steady ? field : nullptr;
    RestartCaret(steady);
}

void SteadyCaret::RestartCaret(bool steady) {
    QStyleHints* hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    // The focused field listens for a change of the flash time and starts its caret anew.
    if (steady) {
        hints->setCursorFlashTime(0);
        const QSignalBlocker quiet(hints);
        hints->setCursorFlashTime(flashTime);
    } else {
        {
            const QSignalBlocker quiet(hints);
            hints->setCursorFlashTime(0);
        }
        hints->setCursorFlashTime(flashTime);
    }
}

}  // namespace app
