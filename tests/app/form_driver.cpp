#include "form_driver.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <algorithm>

#include "app/controls.h"
#include "app/cp1251_text.h"

namespace window_test {

namespace {

QStringList g_warnings;
QStringList g_noise;
QtMessageHandler g_defaultHandler = nullptr;

void KeepWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool noise = std::any_of(g_noise.cbegin(), g_noise.cend(),
                                   [&](const QString& n) { return message.contains(n); });
    if (type != QtDebugMsg && type != QtInfoMsg && !noise) g_warnings.append(message);
    g_defaultHandler(type, context, message);
}

}  // namespace

void RecordingClipboard::PutText(std::string_view cp1251Text) {
    if (fail) throw app::HandlerFailure(app::kClipboardFailure);
    texts.append(app::FromCp1251(cp1251Text));
}

void RecordWarnings(const QStringList& noise) {
    g_noise = noise;
    g_defaultHandler = qInstallMessageHandler(KeepWarning);
}

QStringList& RecordedWarnings() {
    return g_warnings;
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
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                        std::min(column, block.length() - 1));
    return memo->cursorRect(cursor).center();
}

void SendCharacters(QWidget* target, const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text.mid(i, length),
                            Qt::NoModifier);
        i += length;
    }
}

void FormDriver::createForm() {
    m_clipboard = std::make_unique<RecordingClipboard>();
    m_form = std::make_unique<TForm1>(m_clipboard.get());
}

void FormDriver::destroyForm() {
    m_form.reset();
    m_clipboard.reset();
}

QString FormDriver::lit() const {
    QString letters;
    for (const char* name : {"SegA", "SegB", "SegC", "SegD", "SegE", "SegF", "SegG", "SegH"}) {
        const auto* button = control<app::SegmentButton>(name);
        if (!button->isFlat()) letters += QChar::fromLatin1(button->letter());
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
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

void FormDriver::clickSegment(const char* name) {
    QTest::mouseClick(control<QToolButton>(name), Qt::LeftButton);
}

}  // namespace window_test
