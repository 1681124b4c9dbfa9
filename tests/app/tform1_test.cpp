// The window driven through real Qt events: mouse and key events sent to the controls, focus
// moved by Tab, the clipboard and the error box as the user meets them.

#include <QButtonGroup>
#include <QClipboard>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/application.h"
#include "app/controls.h"
#include "app/cp1251_text.h"
#include "app/tform1.h"
#include "tests/app/form_driver.h"

namespace {

const QString kPrefix = QStringLiteral("Например, ");

// How the clipboard refuses the table line.
enum class Refusal {
    // The window's clipboard step throws, as the system step does when it notices.
    Thrown,
    // The real system clipboard: the xcb plugin's warning that another client keeps the
    // selection.
    X11OwnerWarning,
    // The real system clipboard, which ends up holding another text, without a word.
    TextReplaced,
};

}  // namespace

Q_DECLARE_METATYPE(Refusal)

class TForm1Test final : public QObject, private window_test::FormDriver {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUpState();
    void startUpFocusBeforeTheWindowIsActive();
    void controlsStandWhereTheTableSays_data();
    void controlsStandWhereTheTableSays();
    void textsAreSetInTheWindowFont();
    void focusableControlsLieAbove();
    void srcLenIsVisible();
    void tabOrderWrapsBothWays();
    void closingTheWindowEndsTheProgram();

    void button1ReordersTheExample_data();
    void button1ReordersTheExample();
    void button1WritesOneLinePerCountedLine();

    void pastedOrderLinesAreAdopted_data();
    void pastedOrderLinesAreAdopted();
    void typedOrderLineIsAdoptedWhenComplete();
    void longPastedRunOfOrderLines();
    void undoTakesAPasteBackWhole();
    void undoOfAnAdoption_data();
    void undoOfAnAdoption();
    void pasteEditsAndUndoesAsQtsOwn_data();
    void pasteEditsAndUndoesAsQtsOwn();
    void everyEnterStartsANewLine_data();
    void everyEnterStartsANewLine();
    void separatorsBecomeLineBreaks();
    void shiftEnterGivesTheToolsTwoLines();
    void lineEditedInPlaceWrapsAsQtWrapsIt();

    void clickShowsTheCaretLine_data();
    void clickShowsTheCaretLine();
    void keyboardCaretMovesLeaveTheDisplay();
    void dragShowsTheLineWhereTheSelectionEnds_data();
    void dragShowsTheLineWhereTheSelectionEnds();
    void pressInsideReleaseOutsideShowsNothing();
    void dragFromInsideTheSelectionSelectsAnew();
    void pressWithASelectionOutOfSightHitsTheLineUnderIt();
    void dropsArePastedAsCopies();
    void doubleClickInMemo1RunsTheClickOnce();
    void doubleClickOnAHalfHiddenLineShowsTheCaretLine();

    void segmentClickTogglesTheCaretLine();
    void toggleIsUndoneByCtrlZ();
    void toggleChangesOneCharacterOfALongLine();
    void litSegmentIsRedWithoutAPaletteOfItsOwn();
    void doubleClickOnASegmentTogglesTwice();
    void toggleRewritesOnlyItsLine();

    void lcdDatEnterRules();
    void shiftTabFromEdit1AtStartEntersLcdDat();
    void tableLineReachesTheSystemClipboard();
    void clipboardFailureShowsTheErrorBox_data();
    void clipboardFailureShowsTheErrorBox();
    void handlerFailureEndsInsideTheHandler();
    void lcdSrcTakesAtMostSixteen();
    void lcdSrcLimitCountsCharacters_data();
    void lcdSrcLimitCountsCharacters();
    void srcLenCountsCharacters();
    void multiLinePasteIntoAnEditKeepsTheFirstLine();

    void charactersOutsideCp1251BecomeQuestionMarks();

    void failureOfAnyEventReachesTheBox();
    void applicationTitle_data();
    void applicationTitle();
    void mainIconHasEveryDrawing();
    void boxText_data();
    void boxText();

private:
    QString focused() const;

    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void typeText(const QString& text);
    void clearMemo1();
    QPoint pointOnLine(QPlainTextEdit* memo, int line, int column = 3) const {
        return window_test::PointOnLine(memo, line, column);
    }
    void clickLine(QPlainTextEdit* memo, int line, int column = 3);
    void doubleClick(QWidget* widget, QPoint pos);
};

void TForm1Test::init() {
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    openForm();
}

void TForm1Test::cleanup() {
    closeForm();
}

QString TForm1Test::focused() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus == nullptr ? QString() : focus->objectName();
}

void TForm1Test::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target != nullptr);
    QTest::keyClick(target, key, modifiers);
}

void TForm1Test::typeText(const QString& text) {
    window_test::SendCharacters(QApplication::focusWidget(), text);
}

void TForm1Test::clearMemo1() {
    clear(memo1());
    QCOMPARE(memo1()->toPlainText(), QString());
}

void TForm1Test::clickLine(QPlainTextEdit* memo, int line, int column) {
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, pointOnLine(memo, line, column));
}

void TForm1Test::doubleClick(QWidget* widget, QPoint pos) {
    // What the X server and Qt deliver: press, release, double-click, release.
    QTest::mousePress(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// The window and its controls

void TForm1Test::startUpState() {
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(m_form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(focused(), QStringLiteral("Edit1"));
    QCOMPARE(edit("Edit1")->selectedText(), kPrefix + "abcdefgp");
    QCOMPARE(edit("Edit2")->text(), kPrefix + "pgfedcba");
    QCOMPARE(memo1()->toPlainText(), kPrefix + "11100000\n" + kPrefix + "01100000");
    QCOMPARE(memo2()->toPlainText(), QString());
    QCOMPARE(edit("LCDSrc")->text(), QString());
    QCOMPARE(edit("LCDDat")->text(), QString());
    QCOMPARE(lit(), QString());
    QCOMPARE(m_clipboard->texts, QStringList());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));

    const auto* srcLen = control<QLabel>("SrcLen");
    QCOMPARE(srcLen->text(), QString());
    const QFontMetrics metrics(srcLen->font());
    QCOMPARE(srcLen->size(), QSize(metrics.horizontalAdvance(u' '), metrics.height()));

    // Typing replaces the selected example.
    typeText(QStringLiteral("xyz"));
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("xyz"));
}

void TForm1Test::startUpFocusBeforeTheWindowIsActive() {
    // Without a window manager the window is never activated; Edit1 must be ready anyway.
    window_test::RecordingClipboard clipboard;
    const TForm1 hidden(&clipboard);
    const auto* edit1 = hidden.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    QCOMPARE(hidden.focusWidget(), edit1);
    QCOMPARE(edit1->selectedText(), edit1->text());
}

void TForm1Test::controlsStandWhereTheTableSays_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("letter");  // a segment button's letter, its id in the segment group

    const auto row = [](const char* name, const char* className, QRect rect, const char* text,
                        char letter = 0) {
        QTest::newRow(name) << QString::fromLatin1(className) << rect << QString::fromUtf8(text)
                            << int{letter};
    };
    row("Edit1", "app::LineEdit", {8, 48, 209, 21}, "Например, abcdefgp");
    row("Memo1", "app::Memo", {8, 72, 209, 193}, "Например, 11100000\nНапример, 01100000");
    row("Memo2", "app::Memo", {224, 72, 201, 193}, "");
    row("Edit2", "app::LineEdit", {224, 48, 201, 21}, "Например, pgfedcba");
    row("Button1", "QPushButton", {8, 264, 417, 25}, ">Переставить>");
    row("LCDSrc", "app::LineEdit", {184, 320, 345, 21}, "");
    row("LCDDat", "app::LineEdit", {8, 368, 521, 21}, "");
    row("SegA", "app::SegmentButton", {464, 16, 33, 9}, "", 'a');
    row("SegB", "app::SegmentButton", {496, 24, 9, 41}, "", 'b');
    row("SegC", "app::SegmentButton", {496, 72, 9, 41}, "", 'c');
    row("SegD", "app::SegmentButton", {464, 112, 33, 9}, "", 'd');
    row("SegE", "app::SegmentButton", {456, 72, 9, 41}, "", 'e');
    row("SegF", "app::SegmentButton", {456, 24, 9, 41}, "", 'f');
    row("SegG", "app::SegmentButton", {464, 64, 33, 9}, "", 'g');
    row("SegH", "app::SegmentButton", {504, 112, 9, 9}, "", 'p');
    row("Bevel1", "app::Bevel", {0, 304, 529, 89}, "");
    row("Bevel2", "app::Bevel", {0, 304, 177, 33}, "");
    row("Bevel3", "app::Bevel", {0, 0, 529, 297}, "");
    row("Bevel4", "app::Bevel", {440, 0, 89, 129}, "");
    row("Bevel5", "app::Bevel", {0, 0, 137, 33}, "");
    // Labels size themselves to their text: only the left and top edges are fixed.
    row("Label1", "app::AutoSizeLabel", {8, 312, 0, 0}, "ЖКИ на HD 44770");
    row("Label2", "app::AutoSizeLabel", {184, 304, 0, 0}, "Напиши здесь строку до 16 симв:");
    row("Label3", "app::AutoSizeLabel", {8, 344, 0, 0},
        "И щелкни здесь. Строка для PIC уже в Clipboard");
    row("Label4", "app::AutoSizeLabel", {5, 5, 0, 0}, "7-сегментники");
    row("Label5", "app::AutoSizeLabel", {8, 32, 0, 0}, "Порядок следования сегментов");
    row("Label6", "app::AutoSizeLabel", {224, 32, 0, 0}, "Новый порядок следования сегментов");
}

void TForm1Test::controlsStandWhereTheTableSays() {
    QFETCH(QString, className);
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QFETCH(int, letter);
    const auto* widget = control<QWidget>(QTest::currentDataTag());
    QCOMPARE(widget->parentWidget(), m_form.get());
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        QCOMPARE(widget->pos(), rect.topLeft());
        QCOMPARE(label->text(), text);
        QCOMPARE(widget->size(), label->sizeHint());
        return;
    }
    QCOMPARE(widget->geometry(), rect);
    if (const auto* lineEdit = qobject_cast<const QLineEdit*>(widget)) {
        QCOMPARE(lineEdit->text(), text);
    } else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(widget)) {
        QCOMPARE(memo->toPlainText(), text);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        QCOMPARE(button->text(), text);
        const auto* group = m_form->findChild<QButtonGroup*>();
        QCOMPARE(group->id(control<QAbstractButton>(QTest::currentDataTag())),
                 letter == 0 ? -1 : letter);
    }
}

void TForm1Test::textsAreSetInTheWindowFont() {
    // The window's font is the application's only while a window builds its controls: menus and
    // message boxes keep the desktop's.
    const QFont desktop = QApplication::font();
    {
        window_test::RecordingClipboard clipboard;
        const TForm1 another(&clipboard);
    }
    QCOMPARE(QApplication::font(), desktop);
    const std::unique_ptr<QMenu> menu(edit("Edit1")->createStandardContextMenu());
    QCOMPARE(menu->font(), QApplication::font(menu.get()));
    QVERIFY(QFontInfo(menu->font()).pixelSize() != QFontInfo(m_form->font()).pixelSize());

    for (const QWidget* control : m_form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->objectName().isEmpty()) continue;
        const bool caption =
            control->objectName() == u"Label1" || control->objectName() == u"Label4";
        const QFontInfo font(control->font());
        QCOMPARE(font.pixelSize(), caption ? 16 : 11);
        QCOMPARE(font.bold(), caption);
        QCOMPARE(font.family(), QFontInfo(m_form->font()).family());
        QVERIFY(!control->font().kerning());
    }

    // A line edit lays its text out in that font, though Qt first laid it out in another.
    QLineEdit* edit1 = edit("Edit1");
    const auto caretX = [edit1](int position) {
        edit1->setCursorPosition(position);
        return edit1->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    };
    const int start = caretX(0);
    QCOMPARE(caretX(int(edit1->text().size())) - start,
             QFontMetrics(m_form->font()).horizontalAdvance(edit1->text()));
}

void TForm1Test::focusableControlsLieAbove() {
    // Children are stacked in list order: later ones are drawn above earlier ones.
    qsizetype lowestFocusable = m_form->children().size();
    qsizetype highestOther = -1;
    for (qsizetype i = 0; i < m_form->children().size(); ++i) {
        const auto* widget = qobject_cast<const QWidget*>(m_form->children().at(i));
        if (widget == nullptr || widget->objectName().isEmpty()) continue;
        if (widget->focusPolicy() == Qt::NoFocus) {
            highestOther = i;
        } else {
            lowestFocusable = std::min(lowestFocusable, i);
        }
    }
    QVERIFY(highestOther < lowestFocusable);

    // A click where Label2 overlaps Bevel1 and where the frames cover LCDDat reaches the edit.
    QVERIFY(control<QWidget>("Bevel1")->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(m_form->childAt(20, 380), edit("LCDDat"));
}

void TForm1Test::srcLenIsVisible() {
    edit("LCDSrc")->setFocus(Qt::MouseFocusReason);
    typeText(QStringLiteral("0123456789ABCDEF"));
    const auto* srcLen = control<QLabel>("SrcLen");
    QCOMPARE(srcLen->text(), QStringLiteral("16"));
    QVERIFY(srcLen->isVisible());
    // In the LCD panel, right of Label2's text, and covered by no control.
    QVERIFY(control<QWidget>("Bevel1")->geometry().contains(srcLen->geometry()));
    QVERIFY(srcLen->x() > control<QWidget>("Label2")->geometry().right());
    for (const char* name : {"Edit1", "Memo1", "Memo2", "Edit2", "Button1", "LCDSrc", "LCDDat"}) {
        QVERIFY2(!control<QWidget>(name)->geometry().intersects(srcLen->geometry()), name);
    }
}

void TForm1Test::tabOrderWrapsBothWays() {
    const QStringList forward = {"Memo1", "Memo2", "Edit2", "Button1", "LCDSrc", "LCDDat", "Edit1"};
    for (const QString& next : forward) {
        pressKey(Qt::Key_Tab);
        QCOMPARE(focused(), next);
    }
    QStringList backward = forward;
    std::reverse(backward.begin(), backward.end());
    backward.removeFirst();
    backward.append("Edit1");
    for (const QString& previous : backward) {
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), previous);
    }
    // Tab left the memos without writing a tab character into them.
    QCOMPARE(memo1()->toPlainText(), kPrefix + "11100000\n" + kPrefix + "01100000");
    QCOMPARE(memo2()->toPlainText(), QString());
}

void TForm1Test::closingTheWindowEndsTheProgram() {
    // Something changed in every tool first: the window keeps nothing and asks nothing on its
    // way out (a box would be taken down by the watchdog and fail the test).
    typeText(QStringLiteral("x"));
    clickLine(memo1(), 0);
    clickSegment("SegD");
    QTest::mouseClick(edit("LCDSrc"), Qt::LeftButton);
    typeText(QStringLiteral("A"));
    pressKey(Qt::Key_Tab);
    // The program's own event loop, as main() runs it: closing the window ends it with 0. A
    // window that stays open, or one that is not the last to keep the program, ends it with 1.
    QTimer::singleShot(0, m_form.get(), [this] { m_form->close(); });
    QTimer stuck;
    stuck.setSingleShot(true);
    connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(10000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!m_form->isVisible());
}

// Button1: the reordering

void TForm1Test::button1ReordersTheExample_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("mouse") << 0;
    QTest::newRow("space") << 1;
    QTest::newRow("enter") << 2;
}

void TForm1Test::button1ReordersTheExample() {
    QFETCH(int, how);
    auto* button = control<QPushButton>("Button1");
    const QString expected = kPrefix + "00000111\n" + kPrefix + "00000110\n";
    for (int time = 0; time < 2; ++time) {
        if (how == 0) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            button->setFocus(Qt::TabFocusReason);
            pressKey(how == 1 ? Qt::Key_Space : Qt::Key_Return);
        }
        QCOMPARE(memo2()->toPlainText(), expected);
    }
    QCOMPARE(memo1()->toPlainText(), kPrefix + "11100000\n" + kPrefix + "01100000");
}

void TForm1Test::button1WritesOneLinePerCountedLine() {
    clearMemo1();
    paste(memo1(), QStringLiteral("11100000\n\n10000001\n"));
    edit("Edit1")->setText(QStringLiteral("abcdefgp"));
    edit("Edit2")->setText(QStringLiteral("pgfedcba"));
    QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
    // The empty middle line stays a line; the empty line after the last break is no line.
    QCOMPARE(memo2()->toPlainText(), QStringLiteral("00000111\n\n10000001\n"));

    clearMemo1();
    QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(memo2()->toPlainText(), QString());
}

// Memo1Change: order lines taken out

void TForm1Test::pastedOrderLinesAreAdopted_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("edit1");
    QTest::addColumn<QString>("memo1");
    QTest::newRow("labelled order and two patterns")
        << kPrefix + "abcdefgp\n" + kPrefix + "11100000\n" + kPrefix + "01100000"
        << kPrefix + "abcdefgp" << kPrefix + "11100000\n" + kPrefix + "01100000";
    QTest::newRow("two orders in a row") << "abcdefgp\npgfedcba\n11100000"
                                         << "pgfedcba"
                                         << "11100000";
    QTest::newRow("order with flags is taken whole") << "11100000 abcdefg\n1"
                                                     << "11100000 abcdefg"
                                                     << "1";
    QTest::newRow("only orders") << "gfedcba\na b c d e f g\n"
                                 << "a b c d e f g"
                                 << "";
    QTest::newRow("upper case is no order") << "ABCDEFG\nabcdefg" << kPrefix + "abcdefgp"
                                            << "ABCDEFG\nabcdefg";
    QTest::newRow("Cyrillic look-alikes are no order")
        << QStringLiteral("аbсdеfg\n1") << kPrefix + "abcdefgp" << QStringLiteral("аbсdеfg\n1");
}

void TForm1Test::pastedOrderLinesAreAdopted() {
    QFETCH(QString, pasted);
    QFETCH(QString, edit1);
    QFETCH(QString, memo1);
    clearMemo1();
    paste(this->memo1(), pasted);
    QCOMPARE(edit("Edit1")->text(), edit1);
    QCOMPARE(this->memo1()->toPlainText(), memo1);
    if (edit1 != kPrefix + "abcdefgp") QCOMPARE(this->memo1()->textCursor().position(), 0);
}

void TForm1Test::typedOrderLineIsAdoptedWhenComplete() {
    clearMemo1();
    typeText(QStringLiteral("abcdef"));
    QCOMPARE(memo1()->toPlainText(), QStringLiteral("abcdef"));
    QCOMPARE(edit("Edit1")->text(), kPrefix + "abcdefgp");
    typeText(QStringLiteral("g"));
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("abcdefg"));
    QCOMPARE(memo1()->toPlainText(), QString());
    typeText(QStringLiteral("p"));
    QCOMPARE(memo1()->toPlainText(), QStringLiteral("p"));
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("abcdefg"));

    // An order line below the first stays until the lines above it go.
    clearMemo1();
    paste(memo1(), QStringLiteral("1110\nabcdefgh\n0001"));
    QCOMPARE(memo1()->toPlainText(), QStringLiteral("1110\nabcdefgh\n0001"));
    QTextCursor top(memo1()->document());
    top.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
    memo1()->setTextCursor(top);
    pressKey(Qt::Key_Delete);
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("abcdefgh"));
    QCOMPARE(memo1()->toPlainText(), QStringLiteral("0001"));
}

void TForm1Test::longPastedRunOfOrderLines() {
    // One nested change per deleted line would overflow the stack long before this. Where the
    // stack has no limit it would only grow, so how deep the change notifications run is
    // measured as well: the deletions' notifications run one level below the paste's, however
    // long the run.
    constexpr int kOrders = 20000;
    QString pasted;
    for (int i = 0; i < kOrders; ++i) pasted += QStringLiteral("abcdefg %1\n").arg(i);
    pasted += QStringLiteral("11100000");
    clearMemo1();
    std::uintptr_t lowest = UINTPTR_MAX;
    std::uintptr_t highest = 0;
    const auto probe = connect(memo1(), &QPlainTextEdit::textChanged, this, [&] {
        const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        lowest = std::min(lowest, frame);
        highest = std::max(highest, frame);
    });
    paste(memo1(), pasted);
    disconnect(probe);
    QVERIFY(highest > lowest);
    // A few kilobytes for the one level; a level per line would be megabytes.
    QVERIFY2(highest - lowest < 256 * 1024,
             qPrintable(QStringLiteral("%1 bytes of stack").arg(highest - lowest)));
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("abcdefg %1").arg(kOrders - 1));
    QCOMPARE(memo1()->toPlainText(), QStringLiteral("11100000"));
}

void TForm1Test::undoTakesAPasteBackWhole() {
    clearMemo1();
    typeText(QStringLiteral("0110"));
    pressKey(Qt::Key_Home, Qt::ControlModifier);
    paste(memo1(), QStringLiteral("abcdefgp\n1111\n"));
    QCOMPARE(memo1()->toPlainText(), QStringLiteral("1111\n0110"));
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("abcdefgp"));
    // One Ctrl+Z takes the paste back with the adopted line and gives Edit1 its order back; it
    // does not bring the order line back only to have it adopted again. Ctrl+Y adopts again.
    for (int round = 0; round < 2; ++round) {
        pressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo1()->toPlainText(), QStringLiteral("0110"));
        QCOMPARE(edit("Edit1")->text(), kPrefix + "abcdefgp");
        pressKey(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(memo1()->toPlainText(), QStringLiteral("1111\n0110"));
        QCOMPARE(edit("Edit1")->text(), QStringLiteral("abcdefgp"));
    }
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo1()->toPlainText(), QString());

    // The same for an order line completed by a keystroke: the typing before it, which Qt
    // keeps as one step, goes with it.
    typeText(QStringLiteral("gfedcba"));
    QCOMPARE(memo1()->toPlainText(), QString());
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("gfedcba"));
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo1()->toPlainText(), QString());
    QCOMPARE(edit("Edit1")->text(), kPrefix + "abcdefgp");
    pressKey(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("gfedcba"));
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    // Further back is the text as the window started with.
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo1()->toPlainText(), kPrefix + "11100000\n" + kPrefix + "01100000");
    QCOMPARE(edit("Edit1")->text(), kPrefix + "abcdefgp");
}

void TForm1Test::pasteEditsAndUndoesAsQtsOwn_data() {
    QTest::addColumn<QStringList>("steps");
    // "t:" types, "p:" pastes through the clipboard, "caret:" checks Memo1's caret alone; the
    // rest are keys.
    const auto steps = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* step : list) out.append(QString::fromUtf8(step));
        return out;
    };
    QTest::newRow("after typing, a step of its own")
        << steps({"t:01", "p:10", "undo", "undo", "redo", "redo"});
    QTest::newRow("typing after it") << steps({"p:11", "t:0", "t:1", "undo", "undo", "redo"});
    QTest::newRow("two pastes") << steps({"p:1", "p:0", "undo", "p:1\n", "undo", "undo"});
    QTest::newRow("CR LF lines inside a line")
        << steps({"t:0000", "left", "left", "p:11\r\n00\r\n", "undo", "redo", "home"});
    QTest::newRow("lone CR and a trailing break") << steps({"p:1\r0\r", "back", "undo", "undo"});
    QTest::newRow("over a selection")
        << steps({"t:0101", "shift+left", "shift+left", "p:1\n1", "undo", "redo"});
    QTest::newRow("an empty text over a selection")
        << steps({"t:0101", "select all", "p:", "t:1", "undo"});
    QTest::newRow("Cyrillic, and an undo at the top")
        << steps({"p:Например, 0110\nЁё", "ctrl+home", "p:abc", "undo", "caret:0", "undo"});
}

// Memo1 takes a paste through its own route; a stock memo, given the same keys, is the
// reference for what the text, the caret and each undo step must be.
void TForm1Test::pasteEditsAndUndoesAsQtsOwn() {
    QFETCH(QStringList, steps);
    QPlainTextEdit stock;
    stock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stock));
    memo1()->setPlainText(QString());
    for (QPlainTextEdit* memo : {memo1(), &stock}) QVERIFY(!memo->document()->isUndoAvailable());

    const auto run = [](QPlainTextEdit* memo, const QString& step) {
        if (step.startsWith(u"t:")) {
            window_test::SendCharacters(memo, step.mid(2));
        } else if (step.startsWith(u"p:")) {
            QGuiApplication::clipboard()->setText(step.mid(2));
            QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        } else {
            const std::pair<const char*, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys[] = {
                {"undo", {Qt::Key_Z, Qt::ControlModifier}},
                {"redo", {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}},
                {"left", {Qt::Key_Left, Qt::NoModifier}},
                {"shift+left", {Qt::Key_Left, Qt::ShiftModifier}},
                {"home", {Qt::Key_Home, Qt::NoModifier}},
                {"ctrl+home", {Qt::Key_Home, Qt::ControlModifier}},
                {"back", {Qt::Key_Backspace, Qt::NoModifier}},
                {"select all", {Qt::Key_A, Qt::ControlModifier}},
            };
            const auto* key =
                std::ranges::find_if(keys, [&](const auto& k) { return step == k.first; });
            QVERIFY2(key != std::end(keys), qPrintable(step));
            QTest::keyClick(memo, key->second.first, key->second.second);
        }
    };
    for (const QString& step : steps) {
        if (step.startsWith(u"caret:")) {
            QCOMPARE(memo1()->textCursor().position(), step.mid(6).toInt());
            continue;
        }
        run(memo1(), step);
        run(&stock, step);
        const QTextCursor ours = memo1()->textCursor();
        const QTextCursor theirs = stock.textCursor();
        QCOMPARE(memo1()->toPlainText(), stock.toPlainText());
        QCOMPARE(memo1()->document()->blockCount(), stock.document()->blockCount());
        // Qt's own route can leave the caret of an undone paste a line further on than where
        // the paste began; Memo1 leaves it where the paste began ("caret:" above).
        if (step != u"undo" && step != u"redo") {
            QCOMPARE(std::pair(ours.anchor(), ours.position()),
                     std::pair(theirs.anchor(), theirs.position()));
        }
        // Qt counts the records under a step, which differ; what each step does is compared.
        QCOMPARE(memo1()->document()->isUndoAvailable(), stock.document()->isUndoAvailable());
        QCOMPARE(memo1()->document()->isRedoAvailable(), stock.document()->isRedoAvailable());
    }
}

// Whatever edit completes an order line at the top, Ctrl+Z takes it back with the adoption and
// gives Edit1 the order it held; Ctrl+Y adopts again. Qt keeps some of these edits as steps
// that no later edit can join (typing, Backspace and Delete without a selection), others as
// blocks (typing over a selection).
void TForm1Test::undoOfAnAdoption_data() {
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("adopted");
    QTest::addColumn<QString>("left");

    QTestEventList typing;
    typing.addKeyClicks(QStringLiteral("background fe"));
    QTest::newRow("typed at the top of the list")
        << kPrefix + "11100000\n" + kPrefix + "01100000" << 0 << 0 << typing
        << "background fe" + kPrefix + "11100000" << kPrefix + "01100000";

    QTestEventList backspace;
    backspace.addKeyClick(Qt::Key_Backspace);
    QTest::newRow("Backspace joins two lines")
        << "abc\ndefg 1\n0110" << 4 << 0 << backspace << "abcdefg 1"
        << "0110";

    QTestEventList del;
    del.addKeyClick(Qt::Key_Delete);
    QTest::newRow("Delete joins two lines") << "abcd\nefg\n0110" << 4 << 0 << del << "abcdefg"
                                            << "0110";

    QTestEventList cut;
    cut.addKeyClick(Qt::Key_X, Qt::ControlModifier);
    QTest::newRow("the line above cut out") << "1110\nabcdefg\n0001" << 0 << 5 << cut << "abcdefg"
                                            << "0001";

    QTestEventList overSelection;
    overSelection.addKeyClick(Qt::Key_G);
    QTest::newRow("typed over a selection")
        << "abcdefX\n0110" << 6 << 1 << overSelection << "abcdefg"
        << "0110";
}

void TForm1Test::undoOfAnAdoption() {
    QFETCH(QString, lines);
    QFETCH(int, caret);
    QFETCH(int, selected);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, adopted);
    QFETCH(QString, left);
    const QString order = QStringLiteral("my order: abcdefgp");
    clearMemo1();
    paste(memo1(), lines);
    edit("Edit1")->setText(order);
    QTextCursor place(memo1()->document());
    place.setPosition(caret);
    place.setPosition(caret + selected, QTextCursor::KeepAnchor);
    memo1()->setTextCursor(place);

    keys.simulate(memo1());
    QCOMPARE(edit("Edit1")->text(), adopted);
    QCOMPARE(memo1()->toPlainText(), left);
    for (int round = 0; round < 2; ++round) {
        pressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo1()->toPlainText(), lines);
        QCOMPARE(edit("Edit1")->text(), order);
        pressKey(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(memo1()->toPlainText(), left);
        QCOMPARE(edit("Edit1")->text(), adopted);
    }
    // The next key is a step of its own again.
    typeText(QStringLiteral("1"));
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo1()->toPlainText(), left);
    QCOMPARE(edit("Edit1")->text(), adopted);
}

// Line breaks in the memos

void TForm1Test::everyEnterStartsANewLine_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } enters[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier},
        {"Ctrl+Shift+Enter", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier},
        {"Alt+Enter", Qt::Key_Return, Qt::AltModifier},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"Shift+keypad Enter", Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier},
        {"Ctrl+keypad Enter", Qt::Key_Enter, Qt::KeypadModifier | Qt::ControlModifier},
    };
    for (const char* memo : {"Memo1", "Memo2"}) {
        for (const auto& e : enters) {
            QTest::addRow("%s, %s", memo, e.name)
                << QString::fromLatin1(memo) << static_cast<int>(e.key) << e.modifiers;
        }
    }
}

void TForm1Test::everyEnterStartsANewLine() {
    QFETCH(QString, memo);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    auto* target = control<QPlainTextEdit>(qPrintable(memo));
    clear(target);
    typeText(QStringLiteral("11110000"));
    for (int i = 0; i < 4; ++i) pressKey(Qt::Key_Left);
    pressKey(static_cast<Qt::Key>(key), modifiers);
    QCOMPARE(window_test::Lines(target), QStringList({"1111", "0000"}));
    QCOMPARE(target->textCursor().blockNumber(), 1);
    QCOMPARE(target->textCursor().positionInBlock(), 0);
}

void TForm1Test::separatorsBecomeLineBreaks() {
    // Pasted, and typed as a character of its own, in both memos.
    for (QPlainTextEdit* memo : {memo1(), memo2()}) {
        clear(memo);
        paste(memo, QStringLiteral("1110\u20280001\u2029 0101\r\n1"));
        QCOMPARE(window_test::Lines(memo), QStringList({"1110", "0001", " 0101", "1"}));
        typeText(QStringLiteral("\u2028"));
        typeText(QStringLiteral("\u2029"));
        QCOMPARE(window_test::Lines(memo), QStringList({"1110", "0001", " 0101", "1", "", ""}));
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("01\u202810"));
        QApplication::sendEvent(memo, &composed);
        QCOMPARE(window_test::Lines(memo).mid(5), QStringList({"01", "10"}));
    }
}

void TForm1Test::shiftEnterGivesTheToolsTwoLines() {
    // The screen shows two lines after Shift+Enter; the click, the toggle and the reordering
    // see the same two.
    clickLine(memo1(), 0, 18);
    pressKey(Qt::Key_Return, Qt::ShiftModifier);
    typeText(kPrefix + "00000001");
    clickLine(memo1(), 1);
    QCOMPARE(lit(), QStringLiteral("p"));
    clickSegment("SegA");
    QCOMPARE(window_test::Lines(memo1()),
             QStringList({kPrefix + "11100000", kPrefix + "10000001", kPrefix + "01100000"}));
    QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(window_test::Lines(memo2()),
             QStringList({kPrefix + "00000111", kPrefix + "10000001", kPrefix + "00000110", ""}));
}

void TForm1Test::lineEditedInPlaceWrapsAsQtWrapsIt() {
    // The memo lays out a line edited in place itself. A stock memo of the same width, given the
    // same text whole, must break it into the same rows at the same heights, and its scroll bar
    // must count as many rows, while the line grows to three rows and shrinks back.
    QPlainTextEdit* memo = memo1();
    QPlainTextEdit stock;
    stock.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    stock.setWordWrapMode(QTextOption::WrapAnywhere);
    stock.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    stock.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The controls inherit the window's font; a memo of its own window would take the desktop's.
    stock.setFont(memo->window()->font());
    stock.setFrameStyle(memo->frameStyle());
    stock.resize(memo->size());
    stock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stock));
    memo->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(memo->window()));
    QCOMPARE(stock.viewport()->width(), memo->viewport()->width());

    const auto rows = [](const QPlainTextEdit& edit) {
        const QTextBlock top = edit.document()->firstBlock();
        edit.document()->documentLayout()->blockBoundingRect(top);
        QList<QList<qreal>> found;
        const QTextLayout* layout = top.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine row = layout->lineAt(i);
            found.append({qreal(row.textStart()), qreal(row.textLength()), row.y(), row.height()});
        }
        return found;
    };
    const auto compareWithStock = [&] {
        stock.setPlainText(memo->toPlainText());
        QCOMPARE(rows(*memo), rows(stock));
        QCOMPARE(memo->document()->lineCount(), stock.document()->lineCount());
        QCOMPARE(memo->verticalScrollBar()->maximum(), stock.verticalScrollBar()->maximum());
    };

    clickLine(memo, 0);
    pressKey(Qt::Key_Home, Qt::ControlModifier);
    pressKey(Qt::Key_Return);
    pressKey(Qt::Key_Up);
    const QString words = QStringLiteral("Шифр ёжика: 1010 ");
    int typed = 0;
    while (memo->document()->firstBlock().layout()->lineCount() < 3) {
        QVERIFY(typed < 2000);
        typeText(words.at(typed++ % words.size()));
        compareWithStock();
        if (QTest::currentTestFailed()) return;
    }
    for (; typed > 0; --typed) {
        pressKey(Qt::Key_Backspace);
        compareWithStock();
        if (QTest::currentTestFailed()) return;
    }
    QCOMPARE(memo->document()->firstBlock().text(), QString());
}

// Memo1Click: the caret line on the segments

void TForm1Test::clickShowsTheCaretLine_data() {
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("lit");
    QTest::newRow("example seven") << kPrefix + "abcdefgp"
                                   << "" << 0 << "abc";
    QTest::newRow("example one") << kPrefix + "abcdefgp"
                                 << "" << 1 << "bc";
    QTest::newRow("h is the point") << "abcdefgh"
                                    << "00000001" << 0 << "p";
    QTest::newRow("reversed order") << "pgfedcba"
                                    << "10000000" << 0 << "p";
    QTest::newRow("short line") << "abcdefgp"
                                << "111" << 0 << "abc";
    QTest::newRow("upper case names nothing") << "ABCDEFGP"
                                              << "11111111" << 0 << "";
    QTest::newRow("empty line") << "abcdefgp"
                                << "11111111\n\n1" << 1 << "";
}

void TForm1Test::clickShowsTheCaretLine() {
    QFETCH(QString, order);
    QFETCH(QString, lines);
    QFETCH(int, line);
    QFETCH(QString, lit);
    if (!lines.isEmpty()) {
        clearMemo1();
        paste(memo1(), lines);
    }
    edit("Edit1")->setText(order);
    clickLine(memo1(), line);
    QCOMPARE(memo1()->textCursor().blockNumber(), line);
    QCOMPARE(this->lit(), lit);
}

void TForm1Test::keyboardCaretMovesLeaveTheDisplay() {
    clickLine(memo1(), 0);
    QCOMPARE(lit(), QStringLiteral("abc"));
    pressKey(Qt::Key_Down);
    QCOMPARE(memo1()->textCursor().blockNumber(), 1);
    QCOMPARE(lit(), QStringLiteral("abc"));
    // Typing into the line changes it, but not the display either.
    pressKey(Qt::Key_End);
    typeText(QStringLiteral("1"));
    QCOMPARE(lit(), QStringLiteral("abc"));
}

void TForm1Test::dragShowsTheLineWhereTheSelectionEnds_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("downwards") << 1 << 3;
    QTest::newRow("upwards") << 3 << 1;
}

void TForm1Test::dragShowsTheLineWhereTheSelectionEnds() {
    QFETCH(int, from);
    QFETCH(int, to);
    clearMemo1();
    edit("Edit1")->setText(QStringLiteral("abcdefgp"));
    paste(memo1(), QStringLiteral("10000000\n01000000\n00100000\n00010000\n00001000"));
    QWidget* viewport = memo1()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, pointOnLine(memo1(), from, 4));
    QTest::mouseMove(viewport, pointOnLine(memo1(), 2, 4));
    QTest::mouseMove(viewport, pointOnLine(memo1(), to, 4));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointOnLine(memo1(), to, 4));
    QVERIFY(memo1()->textCursor().hasSelection());
    // The later end of the selection is on line 3, whichever way the drag went.
    QCOMPARE(lit(), QStringLiteral("d"));
}

void TForm1Test::pressInsideReleaseOutsideShowsNothing() {
    QWidget* viewport = memo1()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, pointOnLine(memo1(), 0));
    const QPoint outside(viewport->width() + 30, pointOnLine(memo1(), 1).y());
    QTest::mouseMove(viewport, outside);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, outside);
    QCOMPARE(lit(), QString());
}

void TForm1Test::dragFromInsideTheSelectionSelectsAnew() {
    const QString lines = QStringLiteral("10000000\n01000000\n00100000\n00010000");
    clearMemo1();
    edit("Edit1")->setText(QStringLiteral("abcdefgp"));
    paste(memo1(), lines);
    QSignalSpy clicks(control<app::Memo>("Memo1"), &app::Memo::clicked);
    QWidget* viewport = memo1()->viewport();
    // Lines 0 and 1 selected by a drag, then a press inside that selection and a drag down.
    QTest::mousePress(viewport, Qt::LeftButton, {}, pointOnLine(memo1(), 0, 1));
    QTest::mouseMove(viewport, pointOnLine(memo1(), 1, 6));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointOnLine(memo1(), 1, 6));
    QCOMPARE(memo1()->textCursor().selectedText(), QStringLiteral("0000000\u2029010000"));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mousePress(viewport, Qt::LeftButton, {}, pointOnLine(memo1(), 0, 4));
    // A new selection starts at the press, as a press anywhere else starts one; no drag of
    // the old one can start.
    QVERIFY(!memo1()->textCursor().hasSelection());
    QTest::mouseMove(viewport, pointOnLine(memo1(), 1, 4));
    QTest::mouseMove(viewport, pointOnLine(memo1(), 2, 4));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointOnLine(memo1(), 2, 4));
    QCOMPARE(memo1()->toPlainText(), lines);
    QCOMPARE(memo1()->textCursor().selectedText(), QStringLiteral("0000\u202901000000\u20290010"));
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(lit(), QStringLiteral("c"));

    // Shift still extends the selection from where it began.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, pointOnLine(memo1(), 3, 4));
    QCOMPARE(memo1()->textCursor().selectedText(),
             QStringLiteral("0000\u202901000000\u202900100000\u20290001"));
    QCOMPARE(lit(), QStringLiteral("d"));
}

void TForm1Test::pressWithASelectionOutOfSightHitsTheLineUnderIt() {
    QString lines;
    for (int i = 0; i < 200; ++i) lines += QStringLiteral("%1\n").arg(i % 2 == 0 ? "1" : "01");
    clearMemo1();
    edit("Edit1")->setText(QStringLiteral("abcdefgp"));
    paste(memo1(), lines);
    pressKey(Qt::Key_A, Qt::ControlModifier);
    memo1()->verticalScrollBar()->setValue(0);
    clickLine(memo1(), 1, 0);
    QCOMPARE(memo1()->textCursor().blockNumber(), 1);
    QCOMPARE(memo1()->verticalScrollBar()->value(), 0);
    QCOMPARE(lit(), QStringLiteral("b"));
}

void TForm1Test::dropsArePastedAsCopies() {
    // What another program drops, offering to have it moved: it is pasted where it falls, as
    // a copy, through the same filters as a paste.
    const auto drop = [](QWidget* target, QPoint at, const QString& text, Qt::DropActions offered) {
        QMimeData data;
        data.setText(text);
        // Shift asks for a move where the source allows one.
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent dropped(at, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(target, &dropped);
        return QList<std::pair<bool, Qt::DropAction>>{{enter.isAccepted(), enter.dropAction()},
                                                      {move.isAccepted(), move.dropAction()},
                                                      {dropped.isAccepted(), dropped.dropAction()}};
    };
    const QList<std::pair<bool, Qt::DropAction>> copied(3, {true, Qt::CopyAction});
    const Qt::DropActions copyOrMove = Qt::CopyAction | Qt::MoveAction;
    QMimeData probe;
    QCOMPARE(QDropEvent({}, copyOrMove, &probe, Qt::LeftButton, Qt::ShiftModifier).proposedAction(),
             Qt::MoveAction);

    clearMemo1();
    paste(memo1(), QStringLiteral("0110\n1001"));
    QCOMPARE(drop(memo1()->viewport(), pointOnLine(memo1(), 1, 0), QStringLiteral("11\u2028"),
                  copyOrMove),
             copied);
    QCOMPARE(window_test::Lines(memo1()), QStringList({"0110", "11", "1001"}));
    // At the top an order line is adopted, and one Ctrl+Z takes the drop back whole.
    QCOMPARE(drop(memo1()->viewport(), pointOnLine(memo1(), 0, 0), QStringLiteral("abcdefgp\n"),
                  copyOrMove),
             copied);
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("abcdefgp"));
    QCOMPARE(window_test::Lines(memo1()), QStringList({"0110", "11", "1001"}));
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit("Edit1")->text(), kPrefix + "abcdefgp");
    QCOMPARE(window_test::Lines(memo1()), QStringList({"0110", "11", "1001"}));

    QLineEdit* lcdSrc = edit("LCDSrc");
    QTest::mouseClick(lcdSrc, Qt::LeftButton);
    typeText(QStringLiteral("ab"));
    QString emoji;
    for (int i = 0; i < 20; ++i) emoji += QStringLiteral("😀");
    QCOMPARE(drop(lcdSrc, QPoint(2, lcdSrc->height() / 2), emoji, copyOrMove), copied);
    QCOMPARE(lcdSrc->text(), QString(14, u'?') + "ab");
    QCOMPARE(control<QLabel>("SrcLen")->text(), QStringLiteral("16"));

    // A source that allows only a move keeps its text, and the field stays as it was.
    QCOMPARE(drop(edit("Edit2"), QPoint(2, 10), QStringLiteral("x"), Qt::MoveAction).last().first,
             false);
    QCOMPARE(edit("Edit2")->text(), kPrefix + "pgfedcba");
    QCOMPARE(
        drop(memo1()->viewport(), pointOnLine(memo1(), 0, 0), QStringLiteral("x"), Qt::MoveAction)
            .last()
            .first,
        false);
    QCOMPARE(window_test::Lines(memo1()), QStringList({"0110", "11", "1001"}));
}

void TForm1Test::doubleClickInMemo1RunsTheClickOnce() {
    QSignalSpy clicks(control<app::Memo>("Memo1"), &app::Memo::clicked);
    doubleClick(memo1()->viewport(), pointOnLine(memo1(), 1));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(lit(), QStringLiteral("bc"));
}

// The first press of a double click on the half-hidden bottom line scrolls it into view, so
// the second press lands on the line below: the digit shows the line the caret is in, the
// one a segment click changes.
void TForm1Test::doubleClickOnAHalfHiddenLineShowsTheCaretLine() {
    QStringList lines;
    for (int k = 0; k < 60; ++k)
        lines << (k % 2 == 0 ? QStringLiteral("1000") : QStringLiteral("0100"));
    clearMemo1();
    paste(memo1(), lines.join(u'\n'));
    edit("Edit1")->setText(QStringLiteral("abcd"));
    memo1()->verticalScrollBar()->setValue(0);
    const int height = memo1()->viewport()->height();
    // The first line whose bottom lies below the viewport's.
    QTextBlock half = memo1()->document()->firstBlock();
    while (half.isValid() && memo1()->cursorRect(QTextCursor(half)).bottom() < height) {
        half = half.next();
    }
    QVERIFY(half.isValid());
    const QRect shown = memo1()->cursorRect(QTextCursor(half));
    QVERIFY(shown.top() < height - 2);
    const QPoint at(8, (shown.top() + height) / 2);
    doubleClick(memo1()->viewport(), at);
    const int caretLine = memo1()->textCursor().blockNumber();
    QCOMPARE(lit(), caretLine % 2 == 0 ? QStringLiteral("a") : QStringLiteral("b"));
    clickSegment("SegC");
    QCOMPARE(memo1()->document()->findBlockByNumber(caretLine).text().at(2), u'1');
}

// SegFClick: toggling

void TForm1Test::segmentClickTogglesTheCaretLine() {
    clickLine(memo1(), 0);
    clickSegment("SegD");
    QCOMPARE(memo1()->document()->findBlockByNumber(0).text(), kPrefix + "11110000");
    QCOMPARE(lit(), QStringLiteral("abcd"));
    // The caret stands at the end of the toggled line, with nothing selected.
    const QTextCursor caret = memo1()->textCursor();
    QVERIFY(!caret.hasSelection());
    QCOMPARE(caret.position(), memo1()->document()->findBlockByNumber(0).length() - 1);
    clickSegment("SegD");
    QCOMPARE(memo1()->document()->findBlockByNumber(0).text(), kPrefix + "11100000");
    QCOMPARE(lit(), QStringLiteral("abc"));

    // A segment button never takes the focus from the control that has it.
    QCOMPARE(focused(), QStringLiteral("Memo1"));
    edit("Edit2")->setFocus(Qt::MouseFocusReason);
    clickSegment("SegH");
    QCOMPARE(focused(), QStringLiteral("Edit2"));
    QCOMPARE(memo1()->document()->findBlockByNumber(0).text(), kPrefix + "11100001");
    QCOMPARE(lit(), QStringLiteral("abcp"));

    // A byte that is no flag stays, and the line is still written back.
    clearMemo1();
    paste(memo1(), QStringLiteral("11x00000\n1"));
    edit("Edit1")->setText(QStringLiteral("abcdefgp"));
    QTextCursor start(memo1()->document());
    memo1()->setTextCursor(start);
    clickSegment("SegC");
    QCOMPARE(memo1()->toPlainText(), QStringLiteral("11x00000\n1"));
    QCOMPARE(memo1()->textCursor().position(), 8);
    QCOMPARE(lit(), QStringLiteral("ab"));
}

void TForm1Test::toggleIsUndoneByCtrlZ() {
    clickLine(memo1(), 1);
    clickSegment("SegA");
    QCOMPARE(memo1()->document()->findBlockByNumber(1).text(), kPrefix + "11100000");
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo1()->toPlainText(), kPrefix + "11100000\n" + kPrefix + "01100000");
}

// A toggle on a long line writes the one character it changes, as one step of the history.
void TForm1Test::toggleChangesOneCharacterOfALongLine() {
    const QString tail = QString(200000, QLatin1Char('x'));
    clearMemo1();
    paste(memo1(), QStringLiteral("0000") + tail + QStringLiteral("\n0110"));
    edit("Edit1")->setText(QStringLiteral("abcd"));
    clickLine(memo1(), 1, 0);
    clickLine(memo1(), 0, 1);
    QTextDocument* document = memo1()->document();
    QList<QList<int>> changes;
    connect(document, &QTextDocument::contentsChange, this,
            [&](int position, int removed, int added) {
                changes.append({position, removed, added});
            });
    clickSegment("SegC");
    QCOMPARE(changes, QList<QList<int>>({{2, 1, 1}}));
    QCOMPARE(document->findBlockByNumber(0).text(), QStringLiteral("0010") + tail);
    QCOMPARE(lit(), QStringLiteral("c"));
    // One step: the first Ctrl+Z takes the toggle back, the second the paste.
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(document->findBlockByNumber(0).text(), QStringLiteral("0000") + tail);
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo1()->toPlainText(), QString());
}

// The lit face is drawn red from a palette the button keeps: a palette set on the button at
// each toggle would fill the style's pixmap cache with faces of the same red.
void TForm1Test::litSegmentIsRedWithoutAPaletteOfItsOwn() {
    clickLine(memo1(), 0);
    QCOMPARE(lit(), QStringLiteral("abc"));
    const auto redIn = [](QWidget* button) {
        const QImage face = button->grab().toImage();
        int red = 0;
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                const QColor c = face.pixelColor(x, y);
                red += c.red() - c.green() > 80 && c.red() - c.blue() > 80;
            }
        }
        return red;
    };
    for (const char* name : {"SegA", "SegD"}) {
        auto* button = control<QToolButton>(name);
        QVERIFY(!button->testAttribute(Qt::WA_SetPalette));
    }
    QVERIFY(redIn(control<QToolButton>("SegA")) > 0);
    QCOMPARE(redIn(control<QToolButton>("SegD")), 0);
    clickSegment("SegD");
    QCOMPARE(lit(), QStringLiteral("abcd"));
    QVERIFY(!control<QToolButton>("SegD")->testAttribute(Qt::WA_SetPalette));
    QVERIFY(redIn(control<QToolButton>("SegD")) > 0);
}

void TForm1Test::doubleClickOnASegmentTogglesTwice() {
    clickLine(memo1(), 0);
    auto* segG = control<QToolButton>("SegG");
    QSignalSpy clicks(segG, &QToolButton::clicked);
    doubleClick(segG, segG->rect().center());
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(memo1()->document()->findBlockByNumber(0).text(), kPrefix + "11100000");
    QCOMPARE(lit(), QStringLiteral("abc"));
}

void TForm1Test::toggleRewritesOnlyItsLine() {
    const QString lines = QStringLiteral("Ёж № 1 — «ß»\n0110\tx\n€ 10\u00A0");
    clearMemo1();
    paste(memo1(), lines);
    edit("Edit1")->setText(QStringLiteral("-bc"));
    clickLine(memo1(), 1, 0);
    clickSegment("SegB");
    // Compared block by block: toPlainText() would show the no-break space as a plain one.
    QCOMPARE(window_test::Lines(memo1()),
             QStringList({QStringLiteral("Ёж № 1 — «?»"), QStringLiteral("0010\tx"),
                          QStringLiteral("€ 10\u00A0")}));
}

// LCD: table line, clipboard, length

void TForm1Test::lcdDatEnterRules() {
    QLineEdit* lcdSrc = edit("LCDSrc");
    QLineEdit* lcdDat = edit("LCDDat");
    QTest::mouseClick(lcdSrc, Qt::LeftButton);
    typeText(QStringLiteral("Привет"));
    pressKey(Qt::Key_Tab);
    const QString line = QStringLiteral("dt 0xA8, 0x70, 0xB8, 0xB3, 0x65, 0xBF; Привет");
    QCOMPARE(focused(), QStringLiteral("LCDDat"));
    QCOMPARE(lcdDat->text(), line);
    QCOMPARE(lcdDat->selectedText(), line);
    QCOMPARE(m_clipboard->texts, QStringList{line});

    // A further click while it has the focus enters nothing.
    QTest::mouseClick(lcdDat, Qt::LeftButton);
    QCOMPARE(m_clipboard->texts.size(), 1);

    // Nor does switching to another window and back.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(focused(), QStringLiteral("LCDDat"));
    QCOMPARE(m_clipboard->texts.size(), 1);

    // A click into the window while another one is active moves the focus too; the window is
    // activated only afterwards, and Qt names that as the reason.
    QTest::mouseClick(lcdSrc, Qt::LeftButton);
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTest::mouseClick(lcdDat, Qt::LeftButton);
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(focused(), QStringLiteral("LCDDat"));
    QCOMPARE(m_clipboard->texts.size(), 2);

    // Leaving and coming back by mouse builds it again, from the text as it is now.
    QTest::mouseClick(lcdSrc, Qt::LeftButton);
    pressKey(Qt::Key_End);
    pressKey(Qt::Key_Backspace);
    QTest::mouseClick(lcdDat, Qt::LeftButton);
    QCOMPARE(m_clipboard->texts.size(), 3);
    QCOMPARE(m_clipboard->texts.last(), QStringLiteral("dt 0xA8, 0x70, 0xB8, 0xB3, 0x65; Приве"));
    QCOMPARE(lcdDat->text(), m_clipboard->texts.last());
}

void TForm1Test::shiftTabFromEdit1AtStartEntersLcdDat() {
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), QStringLiteral("LCDDat"));
    QCOMPARE(edit("LCDDat")->text(), QStringLiteral("dt ; "));
    QCOMPARE(m_clipboard->texts, QStringList{"dt ; "});
}

void TForm1Test::tableLineReachesTheSystemClipboard() {
    QVERIFY(reopenOnTheSystemClipboard());
    QTest::mouseClick(edit("LCDSrc"), Qt::LeftButton);
    typeText(QStringLiteral("Ёлка"));
    pressKey(Qt::Key_Tab);
    const QString line = QStringLiteral("dt 0xA2, 0xBB, 0xBA, 0x61; Ёлка");
    QCOMPARE(edit("LCDDat")->text(), line);
    QCOMPARE(QGuiApplication::clipboard()->text(), line);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data->hasText());
    QVERIFY(!data->hasHtml());
}

void TForm1Test::clipboardFailureShowsTheErrorBox_data() {
    QTest::addColumn<Refusal>("refusal");
    QTest::newRow("the clipboard step throws") << Refusal::Thrown;
    QTest::newRow("X11 owner warning") << Refusal::X11OwnerWarning;
    QTest::newRow("text not taken") << Refusal::TextReplaced;
}

void TForm1Test::clipboardFailureShowsTheErrorBox() {
    QFETCH(Refusal, refusal);
    const bool system = refusal != Refusal::Thrown;
    if (system) QVERIFY(reopenOnTheSystemClipboard());
    m_boxExpected = true;
    m_clipboard->fail = refusal == Refusal::Thrown;
    QClipboard* clipboard = QGuiApplication::clipboard();
    bool refusing = system;
    const auto refuse = connect(clipboard, &QClipboard::dataChanged, this, [&] {
        if (!refusing) return;
        refusing = false;
        if (refusal == Refusal::X11OwnerWarning) {
            qWarning("QXcbClipboard::setMimeData: Cannot set X11 selection owner");
        } else {
            clipboard->setText(QStringLiteral("another program's"));
        }
    });
    QTest::mouseClick(edit("LCDSrc"), Qt::LeftButton);
    typeText(QStringLiteral("A"));
    pressKey(Qt::Key_Tab);
    disconnect(refuse);
    // The line is in LCDDat before the clipboard is tried.
    QCOMPARE(edit("LCDDat")->text(), QStringLiteral("dt 0x41; A"));
    QTRY_COMPARE(m_boxes.size(), 1);
    const window_test::SeenBox& box = m_boxes.first();
    QCOMPARE(box.title, QStringLiteral("dispcode_window_test"));
    QCOMPARE(box.text, QStringLiteral("Cannot open clipboard."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    // The offscreen platform, like an X server without a window manager, gives the window back
    // no activation of its own.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(focused(), QStringLiteral("LCDDat"));

    // The window goes on working, and closing the box entered nothing again.
    QTest::qWait(100);
    QCOMPARE(m_boxes.size(), 1);
    m_clipboard->fail = false;
    QTest::mouseClick(edit("LCDSrc"), Qt::LeftButton);
    typeText(QStringLiteral("B"));
    pressKey(Qt::Key_Tab);
    const QString line = QStringLiteral("dt 0x41, 0x42; AB");
    QCOMPARE(edit("LCDDat")->text(), line);
    if (system) {
        QCOMPARE(clipboard->text(), line);
    } else {
        QCOMPARE(m_clipboard->texts, QStringList{line});
    }
    QCOMPARE(m_boxes.size(), 1);
}

// A handler's failure ends in TForm1::Run, inside the handler's own signal: the event loop's
// notify() is only the backstop, and Qt's code is not built to be unwound through. The signal
// is emitted here outside any event, so only Run stands between the failure and this test.
void TForm1Test::handlerFailureEndsInsideTheHandler() {
    m_boxExpected = true;
    m_clipboard->fail = true;
    auto* lcdDat = control<app::LineEdit>("LCDDat");
    try {
        emit lcdDat->entered();
    } catch (const std::exception& failure) {
        QFAIL(qPrintable(QStringLiteral("the failure left LCDDatEnter: ") + failure.what()));
    }
    QCOMPARE(lcdDat->text(), QStringLiteral("dt ; "));
    QTRY_COMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().text, QStringLiteral("Cannot open clipboard."));
}

void TForm1Test::lcdSrcTakesAtMostSixteen() {
    QLineEdit* lcdSrc = edit("LCDSrc");
    QTest::mouseClick(lcdSrc, Qt::LeftButton);
    typeText(QStringLiteral("0123456789ABCDEFG"));
    QCOMPARE(lcdSrc->text(), QStringLiteral("0123456789ABCDEF"));
    QCOMPARE(control<QLabel>("SrcLen")->text(), QStringLiteral("16"));

    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_Delete);
    paste(lcdSrc, QStringLiteral("ЖКИ-индикатор 16x2 HD44780"));
    QCOMPARE(lcdSrc->text(), QStringLiteral("ЖКИ-индикатор 16"));
    pressKey(Qt::Key_Tab);
    QCOMPARE(edit("LCDDat")->text().size(), 115);
}

// The limit counts the characters that LCDSrc holds once each is in the code page, a '?' for
// each one it lacks, however many UTF-16 units the character took.
void TForm1Test::lcdSrcLimitCountsCharacters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("held");
    const QString face = QStringLiteral("😀");
    QString eighteen;
    for (int i = 0; i < 18; ++i) eighteen += face;
    QTest::newRow("18 emoji pasted") << "" << eighteen << QString(16, u'?');
    QTest::newRow("emoji pasted after text")
        << "Темп 25°" << eighteen << QStringLiteral("Темп 25°????????");
    QTest::newRow("an emoji typed as the 16th")
        << QStringLiteral("0123456789ABCDE") + face + face << ""
        << "0123456789ABCDE?";
    QTest::newRow("mixed paste") << QStringLiteral("«Да»")
                                 << QStringLiteral("—✓") + face + "abcdefghijklmnop"
                                 << QStringLiteral("«Да»—??abcdefghi");
}

void TForm1Test::lcdSrcLimitCountsCharacters() {
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, held);
    QLineEdit* lcdSrc = edit("LCDSrc");
    QTest::mouseClick(lcdSrc, Qt::LeftButton);
    typeText(typed);
    if (!pasted.isEmpty()) paste(lcdSrc, pasted);
    QCOMPARE(lcdSrc->text(), held);
    QCOMPARE(control<QLabel>("SrcLen")->text(), QString::number(held.size()));
    // Full: a further key, or a paste, is refused and changes nothing, so nothing runs.
    QSignalSpy changes(lcdSrc, &QLineEdit::textChanged);
    typeText(QStringLiteral("Ж"));
    paste(lcdSrc, QStringLiteral("😀"));
    QCOMPARE(lcdSrc->text(), held);
    QCOMPARE(changes.count(), 0);
    pressKey(Qt::Key_Tab);
    QCOMPARE(edit("LCDDat")->text().size(), 7 * 16 + 3);
}

void TForm1Test::srcLenCountsCharacters() {
    const auto* srcLen = control<QLabel>("SrcLen");
    const int left = srcLen->x();
    const int top = srcLen->y();
    QTest::mouseClick(edit("LCDSrc"), Qt::LeftButton);
    typeText(QStringLiteral("Ж"));
    QCOMPARE(srcLen->text(), QStringLiteral("1"));
    typeText(QStringLiteral("123456789"));
    QCOMPARE(srcLen->text(), QStringLiteral("10"));
    // It takes the size of its text and keeps its left and top edges.
    QCOMPARE(srcLen->size(), srcLen->sizeHint());
    QCOMPARE(srcLen->pos(), QPoint(left, top));
    for (int i = 0; i < 10; ++i) pressKey(Qt::Key_Backspace);
    QCOMPARE(srcLen->text(), QStringLiteral("0"));
    QCOMPARE(m_clipboard->texts, QStringList());
}

void TForm1Test::multiLinePasteIntoAnEditKeepsTheFirstLine() {
    QLineEdit* edit2 = edit("Edit2");
    edit2->setText(QStringLiteral("abcd"));
    edit2->setFocus(Qt::MouseFocusReason);
    edit2->setCursorPosition(2);
    paste(edit2, QStringLiteral("XY\r\nZW\nV"));
    QCOMPARE(edit2->text(), QStringLiteral("abXYcd"));
    QCOMPARE(edit2->cursorPosition(), 4);
}

void TForm1Test::charactersOutsideCp1251BecomeQuestionMarks() {
    // Typed, pasted, and dropped into the memo; typed and pasted into an edit.
    clearMemo1();
    typeText(QStringLiteral("a✓b😀"));
    QCOMPARE(memo1()->toPlainText(), QStringLiteral("a?b?"));
    paste(memo1(), QStringLiteral("\nЯ€™ ✗ 中\n"));
    QCOMPARE(memo1()->toPlainText(), QStringLiteral("a?b?\nЯ€™ ? ?\n"));

    QMimeData dropped;
    dropped.setText(QStringLiteral("☺"));
    QWidget* viewport = memo1()->viewport();
    const QPoint at = pointOnLine(memo1(), 0, 0);
    QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    QCOMPARE(memo1()->document()->findBlockByNumber(0).text(), QStringLiteral("?a?b?"));

    QLineEdit* lcdSrc = edit("LCDSrc");
    QTest::mouseClick(lcdSrc, Qt::LeftButton);
    typeText(QStringLiteral("Ш✓"));
    paste(lcdSrc, QStringLiteral("😀x"));
    QCOMPARE(lcdSrc->text(), QStringLiteral("Ш??x"));
    QCOMPARE(control<QLabel>("SrcLen")->text(), QStringLiteral("4"));
    pressKey(Qt::Key_Tab);
    QCOMPARE(m_clipboard->texts, QStringList{"dt 0xAC, 0x3F, 0x3F, 0x78; Ш??x"});
}

// The application's error box

void TForm1Test::failureOfAnyEventReachesTheBox() {
    class Thrower final : public QObject {
    public:
        bool event(QEvent* event) override {
            if (event->type() == QEvent::User) throw std::runtime_error("Thrown from an event");
            return QObject::event(event);
        }
    };
    m_boxExpected = true;
    Thrower thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QTRY_COMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().text, QStringLiteral("Thrown from an event."));
    QCOMPARE(m_boxes.first().icon, QMessageBox::Critical);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
}

void TForm1Test::applicationTitle_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/dispcode"
                           << "dispcode";
    QTest::newRow("cut at the first full stop") << "/opt/DispCode.v2.exe"
                                                << "Dispcode";
    QTest::newRow("first character kept") << "build/xDISP"
                                          << "xdisp";
    QTest::newRow("one character") << "Q"
                                   << "Q";
}

void TForm1Test::applicationTitle() {
    QFETCH(QString, file);
    QFETCH(QString, title);
    QCOMPARE(app::Application::TitleFor(file), title);
}

void TForm1Test::mainIconHasEveryDrawing() {
    // A drawing that fails to read leaves a hole in the icon without a word.
    const QIcon icon = app::Application::MainIcon();
    const QList<QSize> expected{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    QCOMPARE(icon.availableSizes(), expected);
    for (const QSize& size : expected) {
        const QImage drawing = icon.pixmap(size).toImage();
        QCOMPARE(drawing.size(), size);
        QVERIFY(drawing.hasAlphaChannel());
        // Not an empty square: the digit's red segments are drawn.
        bool red = false;
        for (int y = 0; y < size.height() && !red; ++y) {
            for (int x = 0; x < size.width() && !red; ++x) {
                const QColor c = drawing.pixelColor(x, y);
                red = c.alpha() > 200 && c.red() > 150 && c.green() < 100;
            }
        }
        QVERIFY2(red, qPrintable(QStringLiteral("%1 px").arg(size.width())));
    }
}

void TForm1Test::boxText_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Cannot open clipboard"
                            << "Cannot open clipboard.";
    QTest::newRow("full stop already") << "Done."
                                       << "Done.";
    QTest::newRow("sorts before the full stop") << "Stop!"
                                                << "Stop!";
    QTest::newRow("digit sorts after") << "Code 5"
                                       << "Code 5.";
    QTest::newRow("empty") << ""
                           << "";
}

void TForm1Test::boxText() {
    QFETCH(QString, failure);
    QFETCH(QString, shown);
    QCOMPARE(app::Application::BoxText(failure), shown);
}

DISPCODE_WINDOW_TEST_MAIN(TForm1Test)

#include "tform1_test.moc"
