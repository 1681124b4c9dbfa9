#include "app/steady_caret.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTextBlock>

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
    // A caret that moves into another line, or a line that grows under it, moves the caret.
    connect(memo, &QPlainTextEdit::cursorPositionChanged, this, [this, memo] { Recheck(memo); });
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
        return memo->textCursor().block().length();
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
