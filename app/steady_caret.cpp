#include "app/steady_caret.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTextBlock>
#include <algorithm>

namespace app {

SteadyCaret::~SteadyCaret() {
    Update(nullptr);
}

void SteadyCaret::Watch(QLineEdit* edit) {
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { Recheck(edit); });
}

void SteadyCaret::Watch(QPlainTextEdit* memo) {
    memo->installEventFilter(this);
    connect(memo, &QPlainTextEdit::cursorPositionChanged, this, [this, memo] { Recheck(memo); });
    // Delete joins a line to the next, or shortens the line, without moving the caret.
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { Recheck(memo); });
}

bool SteadyCaret::eventFilter(QObject* watched, QEvent* event) {
    // Seen before the field itself sees the event: on entry the field starts blinking with the
    // flash time already set.
    if (event->type() == QEvent::FocusIn) Update(qobject_cast<const QWidget*>(watched));
    if (event->type() == QEvent::FocusOut) Update(nullptr);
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

void SteadyCaret::Recheck(const QWidget* field) {
    if (field->hasFocus()) Update(field);
}

void SteadyCaret::Update(const QWidget* focused) {
    const bool steady = focused != nullptr && CaretLineLength(focused) > kLongLine;
    if (steady == (m_savedFlashTime >= 0)) return;
    QStyleHints* hints = QGuiApplication::styleHints();
    if (steady) {
        m_savedFlashTime = hints->cursorFlashTime();
        hints->setCursorFlashTime(0);
    } else {
        hints->setCursorFlashTime(m_savedFlashTime);
        m_savedFlashTime = -1;
    }
}

}  // namespace app
