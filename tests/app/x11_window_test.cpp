// The window on a real X server (tests/app/on_x11.sh), in the font set that the run gives it
// through FONTCONFIG_FILE: every caption inside its frame with the font actually installed,
// the controls where the layout puts them, a picture of the window for a person to look at,
// and the table line on the X11 clipboard, or the error box when another client keeps it.
//
// DISPCODE_EXPECT_FAMILY names the family the font set offers first; DISPCODE_FULL_SIZE=1 says
// that the captions fit it at the layout's own sizes; DISPCODE_SHOT names the picture's file.

#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QFontInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QThread>

#include "tests/app/form_driver.h"

namespace {

// What a caption must keep to, from the layout of the window: inside a frame's outline, or
// left of a control that stands after it on its line.
enum class Keep { InsideFrame, LeftOf, InsideFrameAcross };

// The frames and the controls whose places the layout fixes, at 96 dots per inch.
struct Place {
    const char* name;
    QRect rect;
};
const Place kPlaces[] = {
    {"Edit1", {8, 48, 209, 21}},   {"Memo1", {8, 72, 209, 193}},   {"Memo2", {224, 72, 201, 193}},
    {"Edit2", {224, 48, 201, 21}}, {"Button1", {8, 264, 417, 25}}, {"LCDSrc", {184, 320, 345, 21}},
    {"LCDDat", {8, 368, 521, 21}}, {"SegA", {464, 16, 33, 9}},     {"SegB", {496, 24, 9, 41}},
    {"SegC", {496, 72, 9, 41}},    {"SegD", {464, 112, 33, 9}},    {"SegE", {456, 72, 9, 41}},
    {"SegF", {456, 24, 9, 41}},    {"SegG", {464, 64, 33, 9}},     {"SegH", {504, 112, 9, 9}},
    {"Bevel1", {0, 304, 529, 89}}, {"Bevel2", {0, 304, 177, 33}},  {"Bevel3", {0, 0, 529, 297}},
    {"Bevel4", {440, 0, 89, 129}}, {"Bevel5", {0, 0, 137, 33}},
};

QRect PlaceOf(const char* name) {
    for (const Place& place : kPlaces) {
        if (qstrcmp(place.name, name) == 0) return place.rect;
    }
    qFatal("no place for %s", name);
}

// The inside of a frame's one-pixel outline.
QRect InsideOutline(const QRect& frame) {
    return frame.adjusted(1, 1, -1, -1);
}

// What another client reads from the clipboard. While the program owns it, the program must
// go on handling events to answer; `answering` says so.
QString XclipOut(bool answering) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    const bool done =
        answering
            ? QTest::qWaitFor([&xclip] { return xclip.state() == QProcess::NotRunning; }, 10000)
            : xclip.waitForFinished(10000);
    if (!done) {
        xclip.kill();
        xclip.waitForFinished();
        return QStringLiteral("(xclip got no answer)");
    }
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

}  // namespace

Q_DECLARE_METATYPE(Keep)

class X11WindowTest final : public QObject, public window_test::FormDriver {
    Q_OBJECT

private slots:
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    void theFontSetsFamilyIsUsed();
    void controlsKeepTheirPlaces();
    void captionsFitTheirFrames_data();
    void captionsFitTheirFrames();
    void pictureOfTheWindow();
    // First of the two: the program must not have owned the clipboard before.
    void clipboardKeptByAnotherClientShowsTheErrorBox();
    void tableLineReachesTheX11Clipboard();
};

void X11WindowTest::theFontSetsFamilyIsUsed() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString expected = qEnvironmentVariable("DISPCODE_EXPECT_FAMILY");
    if (expected.isEmpty()) QSKIP("DISPCODE_EXPECT_FAMILY names no family");
    const QFontInfo window(edit("Edit1")->font());
    const QFontInfo caption(control<QLabel>("Label4")->font());
    QCOMPARE(window.family(), expected);
    QCOMPARE(caption.family(), expected);
    QVERIFY(caption.bold());
    if (qEnvironmentVariableIntValue("DISPCODE_FULL_SIZE") == 1) {
        QCOMPARE(window.pixelSize(), 11);
        QCOMPARE(caption.pixelSize(), 16);
    }
    // Labels and edits take the one window font; only the two panel captions differ.
    QCOMPARE(control<QLabel>("Label6")->font().pixelSize(), window.pixelSize());
    QCOMPARE(control<QLabel>("Label1")->font().pixelSize(), caption.pixelSize());
}

// Whatever the font, a control stays where the layout puts it, at its size.
void X11WindowTest::controlsKeepTheirPlaces() {
    for (const Place& place : kPlaces) {
        QCOMPARE(control<QWidget>(place.name)->geometry(), place.rect);
    }
}

void X11WindowTest::captionsFitTheirFrames_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Keep>("keep");
    QTest::addColumn<QString>("frame");
    QTest::newRow("7-сегментники in Bevel5") << "Label4" << Keep::InsideFrame << "Bevel5";
    QTest::newRow("ЖКИ на HD 44770 in Bevel2") << "Label1" << Keep::InsideFrame << "Bevel2";
    QTest::newRow("the hint above LCDDat in Bevel1") << "Label3" << Keep::InsideFrame << "Bevel1";
    // Label2 lies across Bevel1's top line by design, and SrcLen stands after it.
    QTest::newRow("the prompt above LCDSrc, and SrcLen, across Bevel1")
        << "Label2" << Keep::InsideFrameAcross << "Bevel1";
    QTest::newRow("the heading above Edit1 left of Label6") << "Label5" << Keep::LeftOf << "Label6";
    QTest::newRow("the heading above Edit2 left of Bevel4") << "Label6" << Keep::LeftOf << "Bevel4";
}

void X11WindowTest::captionsFitTheirFrames() {
    QFETCH(QString, caption);
    QFETCH(Keep, keep);
    QFETCH(QString, frame);
    // SrcLen at its widest: sixteen characters in LCDSrc.
    QTest::mouseClick(edit("LCDSrc"), Qt::LeftButton);
    QTest::keyClicks(edit("LCDSrc"), QStringLiteral("0123456789ABCDEF"));
    QCOMPARE(control<QLabel>("SrcLen")->text(), QStringLiteral("16"));

    const auto* label = control<QLabel>(qPrintable(caption));
    // A label sizes itself to its text: its rectangle is the caption's.
    const QRect text = label->geometry();
    QVERIFY(text.width() >= label->fontMetrics().horizontalAdvance(label->text()));
    const QRect other = control<QWidget>(qPrintable(frame))->geometry();
    const QString where = QStringLiteral("%1 at %2,%3 %4x%5, %6 at %7,%8 %9x%10")
                              .arg(caption)
                              .arg(text.x())
                              .arg(text.y())
                              .arg(text.width())
                              .arg(text.height())
                              .arg(frame)
                              .arg(other.x())
                              .arg(other.y())
                              .arg(other.width())
                              .arg(other.height());
    switch (keep) {
        case Keep::InsideFrame:
            QVERIFY2(InsideOutline(PlaceOf(qPrintable(frame))).contains(text), qPrintable(where));
            break;
        case Keep::InsideFrameAcross: {
            const QRect inside = InsideOutline(PlaceOf(qPrintable(frame)));
            const QRect srcLen = control<QLabel>("SrcLen")->geometry();
            QVERIFY2(text.left() >= inside.left() && srcLen.left() > text.right() &&
                         srcLen.right() <= inside.right(),
                     qPrintable(where + QStringLiteral(", SrcLen ends at %1").arg(srcLen.right())));
            break;
        }
        case Keep::LeftOf:
            QVERIFY2(text.right() < other.left(), qPrintable(where));
            break;
    }
}

// A picture of the window as the X server shows it, for a person to compare the font sets by.
void X11WindowTest::pictureOfTheWindow() {
    const QString file = qEnvironmentVariable("DISPCODE_SHOT");
    if (file.isEmpty()) QSKIP("DISPCODE_SHOT names no file");
    // Painted at least once, with the caret and the selection as they stand at start.
    QTest::qWait(200);
    const QPixmap shot = m_form->screen()->grabWindow(m_form->winId());
    QCOMPARE(shot.size(), m_form->size() * m_form->devicePixelRatio());
    QVERIFY2(shot.save(file), qPrintable(file));
}

// Where the X server keeps the clipboard, the program owns it once the line is set, and
// another client reads the line from it.
void X11WindowTest::tableLineReachesTheX11Clipboard() {
    QVERIFY(reopenOnTheSystemClipboard());
    QTest::mouseClick(edit("LCDSrc"), Qt::LeftButton);
    QTest::keyClicks(edit("LCDSrc"), QStringLiteral("Temp: 25"));
    QTest::keyClick(edit("LCDSrc"), Qt::Key_Tab);
    const QString line =
        QStringLiteral("dt 0x54, 0x65, 0x6D, 0x70, 0x3A, 0x20, 0x32, 0x35; Temp: 25");
    QCOMPARE(edit("LCDDat")->text(), line);
    QCOMPARE(XclipOut(true), line);
}

// A client that took the clipboard after the last event the program handled keeps it: the
// program claims it with the time of that event, and the X server ignores a claim older than
// the last change. The error box must come from what the clipboard answers, so Qt's warning
// about it is kept quiet here.
void X11WindowTest::clipboardKeptByAnotherClientShowsTheErrorBox() {
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.clipboard*=false"));
    const auto loud = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    QVERIFY(reopenOnTheSystemClipboard());
    // A click on the window's empty background, through the server: the program's last event
    // then has a time of the server's, and nothing else in the window changes.
    const QPoint empty = m_form->mapToGlobal(QPoint(480, 200));
    QVERIFY(QProcess::execute(
                QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(empty.x()),
                 QString::number(empty.y()), QStringLiteral("click"), QStringLiteral("1")}) == 0);
    QTest::qWait(300);
    QVERIFY(edit("Edit1")->hasFocus());

    const QString theirs = QStringLiteral("another program's text");
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-quiet"), QStringLiteral("-i"), QStringLiteral("-selection"),
                 QStringLiteral("clipboard")});
    QVERIFY(xclip.waitForStarted());
    xclip.write(theirs.toUtf8());
    // Written out here: the test handles no events until xclip holds the clipboard.
    QVERIFY(xclip.waitForBytesWritten());
    xclip.closeWriteChannel();
    const auto end = qScopeGuard([&xclip] {
        xclip.kill();
        xclip.waitForFinished();
    });
    // Waited for without handling the program's events, which would tell it the newer time.
    QString read;
    for (int tries = 0; tries < 100 && read != theirs; ++tries) {
        read = XclipOut(false);
        if (read != theirs) QThread::msleep(50);
    }
    QCOMPARE(read, theirs);

    // Shift+Tab from Edit1 enters LCDDat; the keys come from the test, not from the server.
    m_boxExpected = true;
    QVERIFY(edit("Edit1")->hasFocus());
    QTest::keyClick(edit("Edit1"), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(edit("LCDDat")->text(), QStringLiteral("dt ; "));
    // Qt still holds the claim for granted; the server gives the clipboard to xclip.
    QVERIFY(QGuiApplication::clipboard()->ownsClipboard());
    QTRY_COMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().text, QStringLiteral("Cannot open clipboard."));
    QCOMPARE(XclipOut(true), theirs);
}

DISPCODE_WINDOW_TEST_MAIN(X11WindowTest)

#include "x11_window_test.moc"
