#include "app/controls.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextDocumentLayout>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/cp1251_text.h"

namespace app {

namespace {

bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// A drop is a paste of the dropped text: the source keeps its text, as it does when the user
// copies from it, whatever it offered. A source that offers no copy gets no drop.
bool TakeAsCopy(QDropEvent& event) {
    if ((event.possibleActions() & Qt::CopyAction) == 0) {
        event.ignore();
        return false;
    }
    event.setDropAction(Qt::CopyAction);
    return true;
}

// `handle` runs the base class's handler of a drag entering or moving over the control.
template <typename Event, typename Handle>
void DragAsCopy(Event* event, Handle handle) {
    handle();
    if (event->isAccepted()) TakeAsCopy(*event);
}

template <typename Handle>
void DropAsCopy(QDropEvent* event, Handle handle) {
    if (!TakeAsCopy(*event)) return;
    handle();
    if (event->isAccepted()) event->setDropAction(Qt::CopyAction);
}

// Qt's plain-text layout keeps the width of the widest line for the horizontal scroll bar, and
// when the line it counts as the widest gets narrower it measures every line of the document to
// find the new widest, so one Backspace takes longer the longer the list.
// A memo wraps its lines at its own width and has no horizontal scroll bar, so that width is of
// no use. An edit inside one line is laid out here as Qt lays it out, without the search; every
// other change goes to Qt's layout.
class WrappedPlainTextLayout final : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override {
        QTextDocument* const doc = document();
        const int blockCount = doc->blockCount();
        QTextBlock block = doc->findBlock(from);
        const bool oneLine =
            blockCount == m_blockCount &&
            block == doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
        // Qt lays a line out again whenever the memo's width changes, and until then the lines
        // keep the width Qt gave them; a line without a layout is left to Qt.
        if (!oneLine || !block.isValid() || block.length() == 0 || !block.isVisible() ||
            block.layout()->lineCount() == 0) {
            QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
            m_blockCount = blockCount;
            return;
        }
        const qreal oldHeight = blockBoundingRect(block).height();
        const int oldLineCount = doc->lineCount();
        const qreal widest = LayOut(block);
        // A line wider than any before (only a glyph wider than the whole memo can be) is what
        // Qt's own layout counts, and widening costs it no search.
        if (widest > documentSize().width()) {
            block.clearLayout();
            ensureBlockLayout(block);
        }
        if (doc->lineCount() != oldLineCount) emit documentSizeChanged(documentSize());
        if (blockBoundingRect(block).height() == oldHeight) {
            emit updateBlock(block);
        } else {
            emit update(QRectF(0., -doc->documentMargin(), 1e9, 1e9));
        }
    }

private:
    // The same steps as Qt's layout of a line, at the width its earlier layout had; returns the
    // width of its widest row with the margins, as Qt measures it.
    qreal LayOut(QTextBlock& block) {
        QTextLayout* const layout = block.layout();
        const qreal width = layout->lineAt(0).width();
        const qreal margin = document()->documentMargin();
        layout->setTextOption(document()->defaultTextOption());
        layout->beginLayout();
        qreal height = 0;
        qreal widest = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            line.setPosition(QPointF(margin, height));
            height += line.height();
            if (line.leading() < 0) height += std::ceil(line.leading());
            widest = std::max(widest, line.naturalTextWidth() + 2 * margin);
        }
        layout->endLayout();
        block.setLineCount(layout->lineCount());
        return widest;
    }

    // The number of blocks Qt's layout last saw; a change that keeps it can stay in one line.
    int m_blockCount = 1;
};

}  // namespace

QValidator::State SingleLineCp1251Validator::validate(QString& input, int& pos) const {
    const auto isBreak = [](QChar c) { return IsLineBreak(c); };
    const auto first = std::find_if(input.cbegin(), input.cend(), isBreak);
    if (first != input.cend()) {
        // The text held no break before, so the break came with the text just inserted, which
        // ends at the cursor: keep the inserted first line and whatever followed the insertion.
        const int cut = static_cast<int>(first - input.cbegin());
        if (pos > cut) {
            input.remove(cut, pos - cut);
            pos = cut;
        }
        const auto rest = std::find_if(input.cbegin(), input.cend(), isBreak);
        if (rest != input.cend()) input.truncate(rest - input.cbegin());
        pos = std::min(pos, static_cast<int>(input.size()));
    }
    input = Cp1251Safe(input, pos);
    if (m_limit > 0 && input.size() > m_limit) {
        // The field held no more than the limit before, so the excess came with the text just
        // inserted, which ends at the cursor: keep as much of its start as fits. Each character
        // is one UTF-16 unit by now, an emoji's '?' too, so sizes count characters.
        const int excess = static_cast<int>(input.size()) - m_limit;
        const int cut = std::min(excess, pos);
        input.remove(pos - cut, cut);
        pos -= cut;
        input.truncate(m_limit);
        pos = std::min(pos, m_limit);
        // Nothing of it fits: the key or the paste is refused and the text stays as it was,
        // with no change to report.
        if (input == m_accepted) return Invalid;
    }
    m_accepted = input;
    return Acceptable;
}

LineEdit::LineEdit(QWidget* parent)
    : QLineEdit(parent), m_validator(new SingleLineCp1251Validator(this)) {
    setValidator(m_validator);
    // QLineEdit cuts every text at 32767 characters unless told otherwise; an adopted order line
    // must reach Edit1 whole. Its own limit would count UTF-16 units, an emoji as two.
    setMaxLength(std::numeric_limits<int>::max());
}

void LineEdit::setCharacterLimit(int limit) {
    m_validator->setLimit(limit);
}

namespace {

// The window (or a popup) took the focus away, and gives it back: the control keeps it.
bool WindowLevel(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

}  // namespace

void LineEdit::dragEnterEvent(QDragEnterEvent* event) {
    DragAsCopy(event, [&] { QLineEdit::dragEnterEvent(event); });
}

void LineEdit::dragMoveEvent(QDragMoveEvent* event) {
    DragAsCopy(event, [&] { QLineEdit::dragMoveEvent(event); });
}

void LineEdit::dropEvent(QDropEvent* event) {
    DropAsCopy(event, [&] { QLineEdit::dropEvent(event); });
}

void LineEdit::focusOutEvent(QFocusEvent* event) {
    m_keptFocusWhileAway = WindowLevel(event->reason());
    QLineEdit::focusOutEvent(event);
}

void LineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Coming back to the window is no entry. A click into the window while it is not active
    // (always so at first without a window manager) moves the focus to this edit too, but Qt
    // names only the activation as the reason.
    const bool returning = WindowLevel(reason) && m_keptFocusWhileAway;
    m_keptFocusWhileAway = false;
    if (returning) return;
    // A handler may rewrite the text, which drops the selection that a Tab just made; make it
    // again afterwards, also when the handler fails half way.
    const bool selectWhole = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    const auto reselect = qScopeGuard([this, selectWhole] {
        if (selectWhole) selectAll();
    });
    emit entered();
}

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
    // Qt's own document, replaced by one with the layout above, hands on what it was given.
    const QTextDocument& given = *document();
    auto* const doc = new QTextDocument(this);
    doc->setDefaultFont(given.defaultFont());
    doc->setDocumentMargin(given.documentMargin());
    doc->setUseDesignMetrics(given.useDesignMetrics());
    doc->setDefaultCursorMoveStyle(given.defaultCursorMoveStyle());
    doc->setUndoRedoEnabled(given.isUndoRedoEnabled());
    doc->setDocumentLayout(new WrappedPlainTextLayout(doc));
    setDocument(doc);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Qt's default, breaking at word boundaries where it can, lays out a long run without a
    // space in time that grows with the square of its length: a very long pasted line of flags
    // froze the window, and every keystroke in it again.
    setWordWrapMode(QTextOption::WrapAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void Memo::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_leftPressedInside = true;
        m_releaseEndsDoubleClick = false;
        // Qt starts dragging the selected text on a press inside the selection; a memo of the
        // desktop this window comes from has no such drag, and the press starts a new
        // selection there as it does anywhere else. Shift extends the selection instead.
        if (event->modifiers() != Qt::ShiftModifier && textCursor().hasSelection()) {
            QTextCursor caret = textCursor();
            caret.clearSelection();
            // Setting the cursor scrolls to it, and the press would land on another line.
            const int scrolled = verticalScrollBar()->value();
            setTextCursor(caret);
            verticalScrollBar()->setValue(scrolled);
        }
    }
    QPlainTextEdit::mousePressEvent(event);
}

void Memo::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_leftPressedInside = true;
        m_releaseEndsDoubleClick = true;
    }
    QPlainTextEdit::mouseDoubleClickEvent(event);
}

void Memo::mouseReleaseEvent(QMouseEvent* event) {
    // The caret (and a drag's selection) is placed by the base class; read it only afterwards.
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_leftPressedInside) return;
    m_leftPressedInside = false;
    const bool endsDoubleClick = std::exchange(m_releaseEndsDoubleClick, false);
    if (!viewport()->rect().contains(event->position().toPoint())) return;
    const int line = document()->findBlock(textCursor().selectionEnd()).blockNumber();
    if (endsDoubleClick && line == m_clickedLine) return;
    m_clickedLine = line;
    emit clicked();
}

void Memo::keyPressEvent(QKeyEvent* event) {
    // Qt binds redo by the platform theme, and X without a desktop theme binds only
    // Ctrl+Shift+Z; a Windows memo, and the README, redo on Ctrl+Y too.
    const Qt::KeyboardModifiers held =
        event->modifiers() &
        (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool redo =
        (event->key() == Qt::Key_Y && held == Qt::ControlModifier) ||
        (event->key() == Qt::Key_Z && held == (Qt::ControlModifier | Qt::ShiftModifier));
    if (redo && !isReadOnly()) {
        this->redo();
        event->accept();
        return;
    }
    // Qt gives Shift+Enter a line separator inside the line, which the tools would read as part
    // of it, and Ctrl+Enter nothing at all: every Enter starts a new line, as Enter alone does,
    // and so does a key that types a line or paragraph separator.
    const QString typed = event->text();
    const bool separator = typed == QChar::LineSeparator || typed == QChar::ParagraphSeparator;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || separator;
    const int key = separator ? Qt::Key_Return : event->key();
    const Qt::KeyboardModifiers modifiers =
        enter ? event->modifiers() & Qt::KeypadModifier : event->modifiers();
    const QString text = enter ? QStringLiteral("\r") : Cp1251Safe(typed);
    if (key == event->key() && modifiers == event->modifiers() && text == typed) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent copy(event->type(), key, modifiers, event->nativeScanCode(),
                   event->nativeVirtualKey(), event->nativeModifiers(), text, event->isAutoRepeat(),
                   event->count());
    QPlainTextEdit::keyPressEvent(&copy);
    event->setAccepted(copy.isAccepted());
}

void Memo::inputMethodEvent(QInputMethodEvent* event) {
    const QString safe = Cp1251SafeLines(event->commitString());
    if (safe != event->commitString()) {
        event->setCommitString(safe, event->replacementStart(), event->replacementLength());
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void Memo::dragEnterEvent(QDragEnterEvent* event) {
    DragAsCopy(event, [&] { QPlainTextEdit::dragEnterEvent(event); });
}

void Memo::dragMoveEvent(QDragMoveEvent* event) {
    DragAsCopy(event, [&] { QPlainTextEdit::dragMoveEvent(event); });
}

void Memo::dropEvent(QDropEvent* event) {
    DropAsCopy(event, [&] { QPlainTextEdit::dropEvent(event); });
}

void Memo::insertFromMimeData(const QMimeData* source) {
    // Paste and drop both arrive here; a plain-text memo takes only the text. Qt's own route
    // builds a document of the whole text and then copies it in, block by block: a pasted list
    // of a million lines took twice the time and half as much memory again. The text goes in
    // once here, as one undo step, as Qt's does; an empty text leaves a selection alone, as
    // Qt's does.
    if (source == nullptr || !source->hasText() ||
        (textInteractionFlags() & Qt::TextEditable) == 0) {
        return;
    }
    const QString text = Cp1251SafeLines(source->text());
    if (text.isEmpty()) return;
    QTextCursor step = textCursor();
    step.beginEditBlock();
    insertPlainText(text);
    step.endEditBlock();
    ensureCursorVisible();
}

SegmentButton::SegmentButton(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
}

void SegmentButton::setFlat(bool flat) {
    if (flat == isFlat()) return;
    setAutoRaise(flat);
}

// The lit face is drawn with a red palette of the button's own, made once: the style caches
// the pixmaps of a face by its palette, and a palette set anew at each toggle would fill that
// cache with faces of the same red, a megabyte a thousand toggles until its limit.
void SegmentButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (!isFlat()) {
        if (!m_lit) {
            m_lit = palette();
            m_lit->setColor(QPalette::Button, QColor(0xE8, 0x10, 0x10));
        }
        option.palette = *m_lit;
    }
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

void SegmentButton::changeEvent(QEvent* event) {
    // A new desktop palette makes a new red one.
    if (event->type() == QEvent::PaletteChange) m_lit.reset();
    QToolButton::changeEvent(event);
}

AutoSizeLabel::AutoSizeLabel(QWidget* parent, bool transparent) : QLabel(parent) {
    setAutoFillBackground(!transparent);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setMargin(0);
    setIndent(0);
}

QSize AutoSizeLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // An empty caption still measures one space, as on the desktop this window comes from.
    const QString shown = text().isEmpty() ? QStringLiteral(" ") : text();
    return {metrics.horizontalAdvance(shown), metrics.height()};
}

Bevel::Bevel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

}  // namespace app
