/*
 * Backs the window suites with a driver that owns one TForm1 per test and works it through Qt
 * events. openForm() clears the records and builds a recording clipboard and a window over it;
 * closeForm() takes both down and then judges what was recorded. In between, a timer closes modal
 * boxes and notes them in m_boxes, while a message handler gathers warnings in a list shared by
 * the whole process. Both records have to be empty at closeForm(), except that m_boxExpected
 * excuses the boxes.
 */
#include "tests/app/form_driver.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QToolButton>
#include <algorithm>

#include "app/cp1251_text.h"

namespace window_test {

namespace {

// The offscreen platform says this of every dialog it shows.
constexpr QStringView kOffscreenNoise = u"does not support propagateSizeHints";

QStringList g_warnings;
QtMessageHandler g_defaultHandler = nullptr;
bool g_recording = false;

// Keeps every message above info level and passes each on to the handler that was there
// before, so that the test log still shows them. Put in by the first window a suite opens,
// after qExec has put in its own handler.
void KeepWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The filter decides only what closeForm() will fail on; a message left out here is still
    // passed on below.
    if (type != QtDebugMsg && type != QtInfoMsg && !message.contains(kOffscreenNoise)) {
        g_warnings.append(message);
    }
    g_defaultHandler(type, context, message);
}

}  // namespace

void RecordingClipboard::PutText(std::string_view cp1251Text) {
    // Thrown before the append, so a refused line never shows up in texts.
    if (fail) throw app::HandlerFailure(app::kClipboardFailure);
    texts.append(app::FromCp1251(cp1251Text));
}

QStringList Lines(const QPlainTextEdit* memo) {
    QStringList lines;
    for (QTextBlock b = memo->document()->firstBlock(); b.isValid(); b = b.next()) {
        lines.append(b.text());
    }
    return lines;
}

QString Text(const QPlainTextEdit* memo) {
    return Lines(memo).join(u'\n');
}

bool HoldsAllOfAToG(const QString& line) {
    for (const QChar letter : QStringView(u"abcdefg")) {
        if (!line.contains(letter)) return false;
    }
    return true;
}

QPoint PointOnLine(const QPlainTextEdit* memo, int line, int column) {
    const QTextBlock block = memo->document()->findBlockByNumber(line);
    QTextCursor cursor(block);
    // A block's length counts its separator, so length() - 1 is the position after the last
    // character: for "111" the length is 4, and column 9 is cut to 3.
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                        std::min(column, block.length() - 1));
    return memo->cursorRect(cursor).center();
}

void SendCharacters(QWidget* target, const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        // "a😀" is three UTF-16 units and goes out as two events, of lengths 1 and 2.
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text.mid(i, length),
                            Qt::NoModifier);
        i += length;
    }
}

FormDriver::FormDriver() {
    m_watchdog.setInterval(50);
    // The timer also fires inside a box's own event loop, which is how a box that blocks the test
    // gets closed.
    QObject::connect(&m_watchdog, &QTimer::timeout, &m_watchdog, [this] { watchForModalBoxes(); });
}

void FormDriver::openForm() {
    // Installed once only: a second call would get KeepWarning back as the previous handler, and
    // it would then call itself without end.
    if (!g_recording) {
        g_defaultHandler = qInstallMessageHandler(KeepWarning);
        g_recording = true;
    }
    g_warnings.clear();
    m_boxes.clear();
    m_boxExpected = false;
    m_clipboard = std::make_unique<RecordingClipboard>();
    // The window is handed a bare pointer, so the clipboard must outlive it; closeForm() resets
    // them in that order.
    m_form = std::make_unique<TForm1>(m_clipboard.get());
    m_watchdog.start();
    QVERIFY(showForm());
}

bool FormDriver::reopenOnTheSystemClipboard() {
    // The old window goes first so that two never exist together. m_clipboard stays, and a test
    // may still set its fail flag.
    m_form.reset();
    m_form = std::make_unique<TForm1>();
    return showForm();
}

bool FormDriver::showForm() {
    m_form->show();
    return QTest::qWaitForWindowActive(m_form.get());
}

void FormDriver::closeForm() {
    m_watchdog.stop();
    m_form.reset();
    m_clipboard.reset();
    // Checked after the teardown, so a failure leaves no window behind and warnings logged while
    // the window is destroyed still count.
    if (!m_boxExpected && !m_boxes.isEmpty()) {
        QFAIL(qPrintable(QStringLiteral("unexpected box: ") + m_boxes.first().text));
    }
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
}

void FormDriver::watchForModalBoxes() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) {
        // Noted like a message box, so an unexpected dialog of another kind fails the test too.
        m_boxes.append({modal->windowTitle(), QStringLiteral("a modal window"), QMessageBox::NoIcon,
                        QMessageBox::NoButton});
        modal->close();
        return;
    }
    m_boxes.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
    // Closed as the user would, by its OK button.
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        QTest::mouseClick(ok, Qt::LeftButton);
    } else {
        box->reject();
    }
}

app::SegmentButton* FormDriver::segment(segments::SegmentLetter letter) const {
    const auto* group = m_form->findChild<QButtonGroup*>();
    // The group's ids are the letters' character codes, so 'a' looks up id 97.
    auto* button =
        group == nullptr ? nullptr : qobject_cast<app::SegmentButton*>(group->button(letter));
    if (button == nullptr) qFatal("no segment button for %c", letter);
    return button;
}

QString FormDriver::lit() const {
    QString letters;
    for (const char letter : segments::kDisplayLetters) {
        // A raised button is a lit one; the pattern 11100000 under the order abcdefgp reads back
        // as "abc".
        if (!segment(letter)->isFlat()) letters += QChar::fromLatin1(letter);
    }
    return letters;
}

void FormDriver::clear(QWidget* field) {
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
}

void FormDriver::paste(QWidget* field, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    // Focus given by Tab would select all of a line edit's text and the paste would replace it;
    // this reason keeps the caret, so "XY" at position 2 of "abcd" gives "abXYcd".
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

void FormDriver::clickSegment(const char* name) {
    QTest::mouseClick(control<QToolButton>(name), Qt::LeftButton);
}

}  // namespace window_test
