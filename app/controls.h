#pragma once

// The control kinds of the window, each a Qt widget taught the few behaviours the handlers rely
// on and Qt does not give by default.

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QValidator>
#include <optional>

namespace app {

// Keeps a single-line edit to what the tools can hold: the first line of a multi-line paste,
// and '?' for each character that Windows-1251 lacks; with a limit, at most that many
// characters, counted once each is in the code page.
class SingleLineCp1251Validator final : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
    // 0 for none.
    void setLimit(int limit) { m_limit = limit; }

private:
    int m_limit = 0;
    // The text as the last validation left it, which is the text the edit holds.
    mutable QString m_accepted;
};

class LineEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit LineEdit(QWidget* parent);

    // The most characters the user can put in: typing past it is refused, and a paste (or a
    // drop) inserts only as many of its characters as still fit.
    void setCharacterLimit(int limit);

signals:
    // The focus came from another control of the window: not back from another program or a
    // popup, and not while the edit already had it.
    void entered();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Dropped text is pasted where it falls, and stays in the program it came from.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    SingleLineCp1251Validator* m_validator;
    // The edit lost the focus only because its window (or a popup) took it.
    bool m_keptFocusWhileAway = false;
};

class Memo final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent);

signals:
    // Left button pressed and released inside the text area, after the caret (or the drag's
    // selection) is in place. Once per double click, unless its second press lands on another
    // line: the first press scrolled a half-hidden line into view, and the digit must show
    // the line that the caret went to.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Dropped text is pasted where it falls, and stays in the program it came from.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool m_leftPressedInside = false;
    // Qt sends press, release, double-click, release: the second release ends the double click.
    bool m_releaseEndsDoubleClick = false;
    // The caret's line when the last click was told.
    int m_clickedLine = -1;
};

// One bar (or the point) of the digit; the window's segment group knows it by its letter. Flat
// is a dark segment, raised a lit one; the lit face is red because a flat tool button draws a
// raised frame under the pointer and would pass for lit.
class SegmentButton final : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(bool flat READ isFlat WRITE setFlat)
public:
    explicit SegmentButton(QWidget* parent);

    bool isFlat() const { return autoRaise(); }
    void setFlat(bool flat);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::optional<QPalette> m_lit;
};

// One line of text; it takes the size of its text and keeps its left and top edges.
class AutoSizeLabel final : public QLabel {
    Q_OBJECT
public:
    AutoSizeLabel(QWidget* parent, bool transparent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// A sunken outline, drawn only: clicks go through to whatever lies beneath.
class Bevel final : public QFrame {
    Q_OBJECT
public:
    explicit Bevel(QWidget* parent);
};

}  // namespace app
