// The window under input that no one types on purpose: every Windows-1251 character in every
// field, characters the code page cannot hold, a 1 MB line, a 100,000-line paste and clicks
// faster than a hand. Everything goes in through real key, mouse and clipboard events.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <optional>
#include <random>

#include "app/cp1251_text.h"
#include "app/steady_caret.h"
#include "app/tform1.h"
#include "codepage/cp1251.h"
#include "lcd/lcd.h"
#include "segments/segments.h"
#include "tests/app/form_driver.h"

namespace {

using window_test::Lines;

QChar Cp1251Char(int byte) {
    return QChar(
        static_cast<char16_t>(codepage::Cp1251ToUnicode(static_cast<unsigned char>(byte))));
}

QString Text(const QWidget* field) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(field)) return edit->text();
    return Lines(qobject_cast<const QPlainTextEdit*>(field)).join(u'\n');
}

std::string Bytes(const QString& text) {
    return app::ToCp1251(text);
}
QString Chars(std::string_view bytes) {
    return app::FromCp1251(bytes);
}

// A line far taller than a memo once it wraps, with no order line in it: flags, blanks and
// Cyrillic, the way a long table row looks.
QString LongLine(int length = 900) {
    QString line = QStringLiteral("Например, ");
    while (line.size() < length) line += QStringLiteral("0110 1001 Щ ");
    return line.left(length);
}

// One key as the storm presses it: a character typed, or a key with its modifiers.
struct Key {
    Key() = default;
    Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) : key(k), modifiers(m) {}
    explicit Key(QChar c) : typed(c) {}

    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QChar typed;
};

QString Describe(const Key& k) {
    if (!k.typed.isNull()) return QStringLiteral("typed '%1'").arg(k.typed);
    return QKeySequence(k.key | k.modifiers).toString();
}

void Press(QWidget* target, const Key& k) {
    if (!k.typed.isNull()) {
        window_test::SendCharacters(target, QString(k.typed));
    } else {
        QTest::keyClick(target, k.key, k.modifiers);
    }
}

// What a key leaves in a memo, worked out from the text, caret and anchor before it without
// asking Qt; nothing for undo and redo, whose steps the test does not follow.
std::optional<QString> TextAfter(QString text, int anchor, int caret, const Key& k,
                                 const QString& clipboard) {
    const int from = std::min(anchor, caret);
    const int length = std::abs(anchor - caret);
    const auto replaceSelection = [&](const QString& with) {
        return text.replace(from, length, with);
    };
    if (!k.typed.isNull()) return replaceSelection(QString(k.typed));
    switch (k.key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return replaceSelection(QStringLiteral("\n"));
        case Qt::Key_Backspace:
            if (length > 0) return replaceSelection({});
            return caret > 0 ? text.remove(caret - 1, 1) : text;
        case Qt::Key_Delete:
            if (length > 0) return replaceSelection({});
            return caret < text.size() ? text.remove(caret, 1) : text;
        case Qt::Key_V:
            return replaceSelection(clipboard);
        case Qt::Key_Z:
        case Qt::Key_Y:
            return std::nullopt;
        default:
            return text;
    }
}

// The adoption as the test reads it: order lines at the top go, the last of them into Edit1.
void Adopt(QString& text, QString& edit1) {
    for (;;) {
        const qsizetype end = text.indexOf(u'\n');
        const QString first = end < 0 ? text : text.left(end);
        if (!window_test::HoldsAllOfAToG(first)) return;
        edit1 = first;
        text = end < 0 ? QString() : text.mid(end + 1);
    }
}

QString LitByCore(const QString& order, const QString& line) {
    const segments::LitSet lit = segments::ShowPatternOnSegments(Bytes(order), Bytes(line));
    QString letters;
    for (const char c : segments::kDisplayLetters) {
        if (lit.contains(c)) letters += QChar::fromLatin1(c);
    }
    return letters;
}

}  // namespace

Q_DECLARE_METATYPE(Key)

class BadInputTest final : public QObject, private window_test::FormDriver {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyCharacterInEveryField_data();
    void everyCharacterInEveryField();
    void everyCharacterThroughTheTools();
    void charactersOutsideCp1251_data();
    void charactersOutsideCp1251();
    void handlersChangeOnlyTheirLine();
    void longOrderLineIsAdoptedWhole();
    void megabyteLine();
    void hundredThousandLinePaste();
    void caretThresholdIsOneForEveryField_data();
    void caretThresholdIsOneForEveryField();
    void caretStaysLitInALongLine();
    void longTextInAnotherFieldLeavesTheCaretBlinking();
    void rapidClicksOnTheSegments();
    void keysOnALongWrappedLine_data();
    void keysOnALongWrappedLine();
    void keyStormOnLongWrappedLines_data();
    void keyStormOnLongWrappedLines();

private:
    // Presses each key on `memo` and checks after each that the memo (and, for Memo1, Edit1)
    // holds what the test works out for it; `where` names the run in a failure.
    void pressAndCheck(QPlainTextEdit* memo, const QList<Key>& keys, const QString& where);
    void type(QWidget* field, const QString& text);
    void setField(QWidget* field, const QString& text);
    void clickLine(int line);
};

void BadInputTest::init() {
    openForm();
}

void BadInputTest::cleanup() {
    closeForm();
}

void BadInputTest::type(QWidget* field, const QString& text) {
    field->setFocus(Qt::MouseFocusReason);
    window_test::SendCharacters(field, text);
}

void BadInputTest::setField(QWidget* field, const QString& text) {
    clear(field);
    paste(field, text);
    QCOMPARE(Text(field), text);
}

void BadInputTest::clickLine(int line) {
    const QTextBlock block = memo1()->document()->findBlockByNumber(line);
    memo1()->setTextCursor(QTextCursor(block));
    memo1()->ensureCursorVisible();
    const QPoint at = window_test::PointOnLine(memo1(), line, 0) + QPoint(2, 0);
    QTest::mouseClick(memo1()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(memo1()->textCursor().blockNumber(), line);
}

// Every character

void BadInputTest::everyCharacterInEveryField_data() {
    QTest::addColumn<QString>("field");
    for (const char* name : {"Edit1", "Edit2", "Memo1", "Memo2", "LCDSrc", "LCDDat"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

// Each of the 256 characters typed and pasted alone into an emptied field. A character the
// field takes at all it takes as it is: none of them may come out as '?', which is kept for
// characters that Windows-1251 cannot hold. Control characters a field may refuse; a line
// break pasted into a memo starts a line, and a single-line field keeps the line before it.
void BadInputTest::everyCharacterInEveryField() {
    QFETCH(QString, field);
    QWidget* target = control<QWidget>(qPrintable(field));
    const bool memo = qobject_cast<QPlainTextEdit*>(target) != nullptr;
    for (int b = 0; b < 256; ++b) {
        const QChar c = Cp1251Char(b);
        const QString expected(c);
        const bool lineBreak = b == 0x0A || b == 0x0D;
        const auto check = [&](const char* how) {
            const QString got = Text(target);
            const bool allowed = got == expected || (got.isEmpty() && !c.isPrint()) ||
                                 (lineBreak && got == (memo ? QStringLiteral("\n") : QString()));
            QVERIFY2(allowed, qPrintable(QStringLiteral("%1 byte 0x%2 gave \"%3\"")
                                             .arg(QString::fromLatin1(how))
                                             .arg(b, 2, 16, QChar(u'0'))
                                             .arg(got)));
        };
        clear(target);
        type(target, expected);
        check("typed");
        clear(target);
        paste(target, expected);
        check("pasted");
    }
    // Whatever these did to Memo1, its first line is no order line afterwards.
    QVERIFY(!segments::IsOrderLine(Bytes(Lines(memo1()).first())));
}

// Each character on its way through the handlers: from Memo1 through the reordering into
// Memo2, and from LCDSrc into the table line and its length.
void BadInputTest::everyCharacterThroughTheTools() {
    setField(edit("Edit1"), QStringLiteral("a"));
    setField(edit("Edit2"), QStringLiteral("a"));
    for (int b = 0; b < 256; ++b) {
        if (b == 0x0A || b == 0x0D) continue;
        const QString c(Cp1251Char(b));
        const std::string byte(1, static_cast<char>(b));
        const QString at = QStringLiteral("byte 0x%1").arg(b, 2, 16, QChar(u'0'));

        setField(memo1(), c);
        QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
        QVERIFY2(Lines(memo2()) == (QStringList{c, QString()}), qPrintable(at));

        setField(edit("LCDSrc"), c);
        QCOMPARE(control<QWidget>("SrcLen")->property("text").toString(), QStringLiteral("1"));
        edit("LCDSrc")->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(edit("LCDSrc"), Qt::Key_Tab);
        QVERIFY2(!m_clipboard->texts.isEmpty() &&
                     m_clipboard->texts.last() == Chars(lcd::BuildLcdTableLine(byte)),
                 qPrintable(at));
        QCOMPARE(edit("LCDDat")->text(), m_clipboard->texts.last());
    }
}

void BadInputTest::charactersOutsideCp1251_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");
    const QString cases[][3] = {
        {"emoji", QStringLiteral("a😀b"), QStringLiteral("a?b")},
        {"CJK", QStringLiteral("中文"), QStringLiteral("??")},
        {"combining acute after e", QStringLiteral("e\u0301"), QStringLiteral("e?")},
        {"precomposed e acute", QStringLiteral("\u00E9"), QStringLiteral("?")},
        {"lone high surrogate", QString(QChar(0xD800)) + u'x', QStringLiteral("?x")},
        {"lone low surrogate", QString(QChar(0xDC00)), QStringLiteral("?")},
        {"Cyrillic outside the code page", QStringLiteral("ѢӘ"), QStringLiteral("??")},
        {"Ukrainian letters the code page holds", QStringLiteral("Ґґ"), QStringLiteral("Ґґ")},
        {"in the code page", QStringLiteral("Ё№€"), QStringLiteral("Ё№€")},
    };
    for (const char* field : {"Edit1", "Edit2", "Memo1", "Memo2", "LCDSrc", "LCDDat"}) {
        for (const auto& [name, input, shown] : cases) {
            QTest::addRow("%s, %s", field, qPrintable(name))
                << QString::fromLatin1(field) << input << shown;
        }
    }
}

// Typed and pasted alike: each character (a surrogate pair is one) that Windows-1251 cannot
// hold becomes one '?', and the rest stays.
void BadInputTest::charactersOutsideCp1251() {
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    QWidget* target = control<QWidget>(qPrintable(field));
    clear(target);
    paste(target, input);
    QCOMPARE(Text(target), shown);
    clear(target);
    type(target, input);
    // A key event that carries a lone surrogate may be refused as no text at all; what a
    // field takes, it takes as '?'.
    if (input.front().isSurrogate() && !(input.size() > 1 && input[1].isLowSurrogate())) {
        const QString got = Text(target);
        QVERIFY2(got == shown || got == shown.mid(1), qPrintable(got));
    } else {
        QCOMPARE(Text(target), shown);
    }
}

// The handlers on lines full of odd bytes

// Eight lines of 40 characters: 32 of the 256 characters each (a line break byte shown as
// '.'), then eight flags. Only the line a handler means may change, and only as the core says.
void BadInputTest::handlersChangeOnlyTheirLine() {
    QStringList lines;
    for (int k = 0; k < 8; ++k) {
        QString line;
        for (int b = 32 * k; b < 32 * (k + 1); ++b) {
            line += (b == 0x0A || b == 0x0D) ? QChar(u'.') : Cp1251Char(b);
        }
        lines.append(line + QStringLiteral("01010101"));
    }
    // Line 3 holds "`a".."z": an order line, left alone below the top.
    QVERIFY(segments::IsOrderLine(Bytes(lines[3])));
    const QString order = QString(32, u'-') + QStringLiteral("abcdefgp");
    const QString newOrder = QString(32, u'-') + QStringLiteral("pgfedcba");
    setField(edit("Edit1"), order);
    setField(edit("Edit2"), newOrder);
    setField(memo1(), lines.join(u'\n'));

    clickLine(5);
    QCOMPARE(lit(), LitByCore(order, lines[5]));
    clickSegment("SegD");
    QStringList toggled = lines;
    toggled[5] = Chars(segments::ToggleSegmentBit(Bytes(order), Bytes(lines[5]), 'd'));
    QVERIFY(toggled[5] != lines[5]);
    QCOMPARE(Lines(memo1()), toggled);
    QCOMPARE(lit(), LitByCore(order, toggled[5]));

    QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
    QStringList reordered;
    for (const QString& line : toggled) {
        reordered.append(
            Chars(segments::ReorderPatternLine(Bytes(line), Bytes(order), Bytes(newOrder))));
    }
    reordered.append(QString());
    QCOMPARE(Lines(memo2()), reordered);
    QCOMPARE(Lines(memo1()), toggled);

    // An order line of odd bytes pasted at the top goes into Edit1 as it is; nothing else moves.
    const QString oddOrder = Cp1251Char(0x01) + QStringLiteral("g\u00A0fe") + Cp1251Char(0x98) +
                             QStringLiteral("dcba\tЯ") + Cp1251Char(0x00) + u'~';
    QVERIFY(segments::IsOrderLine(Bytes(oddOrder)));
    memo1()->moveCursor(QTextCursor::Start);
    QGuiApplication::clipboard()->setText(oddOrder + u'\n');
    QTest::keyClick(memo1(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit("Edit1")->text(), oddOrder);
    QCOMPARE(Lines(memo1()), toggled);
}

// The adoption puts the whole line into Edit1, however long: an order of 40,000 characters
// is still an order.
void BadInputTest::longOrderLineIsAdoptedWhole() {
    const QString order = QString(40000 - 8, u'-') + QStringLiteral("abcdefgp");
    clear(memo1());
    paste(memo1(), order + QStringLiteral("\n11100000"));
    QCOMPARE(edit("Edit1")->text().size(), order.size());
    QCOMPARE(edit("Edit1")->text(), order);
    QCOMPARE(Lines(memo1()), QStringList{QStringLiteral("11100000")});
}

// A line of 1 MB in Memo1: typing, a click, a toggle and the reordering all work on it.
void BadInputTest::megabyteLine() {
    const QString order = QStringLiteral("Например, abcdefgp");
    QString line = QStringLiteral("Например, 01100000");
    line += QString((1 << 20) - line.size(), u'0');
    clear(memo1());
    paste(memo1(), line);
    QCOMPARE(memo1()->document()->blockCount(), 1);
    QCOMPARE(memo1()->document()->firstBlock().length() - 1, 1 << 20);

    clickLine(0);
    QCOMPARE(lit(), QStringLiteral("bc"));
    clickSegment("SegA");
    QCOMPARE(lit(), QStringLiteral("abc"));
    const QString first = memo1()->document()->firstBlock().text();
    QCOMPARE(first.size(), line.size());
    QCOMPARE(first.left(18), QStringLiteral("Например, 11100000"));
    QVERIFY(first.mid(18) == line.mid(18));

    memo1()->moveCursor(QTextCursor::Start);
    type(memo1(), QStringLiteral("x"));
    QCOMPARE(memo1()->document()->firstBlock().text().left(3), QStringLiteral("xНа"));

    QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
    const std::string typed = Bytes(memo1()->document()->firstBlock().text());
    const std::string reordered =
        segments::ReorderPatternLine(typed, Bytes(order), Bytes(edit("Edit2")->text()));
    QCOMPARE(reordered.size(), std::size_t{18});
    QCOMPARE(Lines(memo2()), (QStringList{Chars(reordered), QString()}));
}

// 100,000 lines pasted at once: the list stays whole and every tool still reaches its end.
void BadInputTest::hundredThousandLinePaste() {
    constexpr int kLines = 100000;
    QString text;
    for (int k = 0; k < kLines; ++k) {
        text += QStringLiteral("Например, ");
        text += QString::number(k & 0xFF, 2).rightJustified(8, u'0');
        text += u'\n';
    }
    clear(memo1());
    paste(memo1(), text);
    QCOMPARE(memo1()->document()->blockCount(), kLines + 1);

    const QString order = edit("Edit1")->text();
    const QString last = memo1()->document()->findBlockByNumber(kLines - 1).text();
    clickLine(kLines - 1);
    QCOMPARE(lit(), LitByCore(order, last));
    clickSegment("SegH");
    const QString toggled = Chars(segments::ToggleSegmentBit(Bytes(order), Bytes(last), 'p'));
    QCOMPARE(memo1()->document()->findBlockByNumber(kLines - 1).text(), toggled);
    QCOMPARE(lit(), LitByCore(order, toggled));

    QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(memo2()->document()->blockCount(), kLines + 1);
    QCOMPARE(memo2()->document()->findBlockByNumber(kLines - 1).text(),
             Chars(segments::ReorderPatternLine(Bytes(toggled), Bytes(order),
                                                Bytes(edit("Edit2")->text()))));
    QCOMPARE(memo2()->document()->findBlockByNumber(1).text(),
             QStringLiteral("Например, 10000000"));
}

namespace {

// A flash time short enough that a blinking caret shows within a few tenths of a second.
constexpr int kTestFlashTime = 60;

// Counts the blinks of a field's caret: the timer events that reach the objects Qt keeps inside
// the field to edit its text (the field's children that are no widgets).
class BlinkCounter final : public QObject {
public:
    explicit BlinkCounter(QWidget* field) {
        for (QObject* child : field->children()) {
            if (!child->isWidgetType()) child->installEventFilter(this);
        }
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Timer) ++blinks;
        return false;
    }
    int blinks = 0;
};

// Whether the caret of `field` blinks: twice within a few flash times, where a steady one does
// not blink at all.
bool Blinks(QWidget* field) {
    const BlinkCounter counter(field);
    return QTest::qWaitFor([&counter] { return counter.blinks >= 2; }, 6 * kTestFlashTime);
}

// The desktop's flash time comes back at the end of a test that shortened it.
auto ShortFlashTime() {
    QStyleHints* hints = QGuiApplication::styleHints();
    const int desktop = hints->cursorFlashTime();
    hints->setCursorFlashTime(kTestFlashTime);
    return qScopeGuard([hints, desktop] { hints->setCursorFlashTime(desktop); });
}

}  // namespace

void BadInputTest::caretThresholdIsOneForEveryField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("steady");
    const int longLine = app::SteadyCaret::kLongLine;
    for (const char* name : {"Edit2", "LCDDat", "Memo1", "Memo2"}) {
        QTest::addRow("%s, one character short", name)
            << QString::fromLatin1(name) << longLine - 1 << false;
        QTest::addRow("%s, long", name) << QString::fromLatin1(name) << longLine << true;
    }
}

// One length makes a line long, in a memo as in a single-line edit.
void BadInputTest::caretThresholdIsOneForEveryField() {
    QFETCH(QString, field);
    QFETCH(int, length);
    QFETCH(bool, steady);
    const auto restore = ShortFlashTime();

    auto* target = control<QWidget>(qPrintable(field));
    setField(target, QString(length, u'1'));
    QVERIFY(target->hasFocus());
    QCOMPARE(Blinks(target), !steady);
    // The application's flash time stays as it was: the field's caret alone is steady.
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), kTestFlashTime);
}

// A caret blink in a very long line would lay the whole line out again twice a second; there
// the caret stays lit, and it blinks again wherever the focus and the caret go next.
void BadInputTest::caretStaysLitInALongLine() {
    const auto restore = ShortFlashTime();
    const QString longLine = QString(app::SteadyCaret::kLongLine, u'0');

    QLineEdit* edit2 = edit("Edit2");
    setField(edit2, longLine);
    QVERIFY(!Blinks(edit2));
    QTest::keyClick(edit2, Qt::Key_Backspace);
    QVERIFY(Blinks(edit2));
    type(edit2, QStringLiteral("1"));
    QVERIFY(!Blinks(edit2));
    // Keys that change nothing still make a field start its caret anew.
    QTest::keyClick(edit2, Qt::Key_Left);
    QTest::keyClick(edit2, Qt::Key_Home);
    QVERIFY(!Blinks(edit2));
    QTest::keyClick(edit2, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(memo2()->hasFocus());
    QVERIFY(Blinks(memo2()));
    // Back in the long line: steady again.
    QTest::keyClick(memo2(), Qt::Key_Tab);
    QVERIFY(edit2->hasFocus());
    QVERIFY(!Blinks(edit2));

    // A blink lays out the lines beside the caret's too: the one above the long line is as
    // costly, the one above that is not.
    clear(memo1());
    paste(memo1(), QStringLiteral("11100000\n0110\n") + longLine);
    QVERIFY(!Blinks(memo1()));
    clickLine(0);
    QVERIFY(Blinks(memo1()));
    clickLine(1);
    QVERIFY(!Blinks(memo1()));
    clickLine(2);
    QVERIFY(!Blinks(memo1()));
    clickLine(0);
    QVERIFY(Blinks(memo1()));

    // Delete joins the line to the next without moving the caret: the long line comes beside
    // it. Then, at the start of the long line, Delete makes it one character too short.
    clear(memo1());
    paste(memo1(), QStringLiteral("0110\n1\n") + longLine + QStringLiteral("\n1\n0110"));
    clickLine(0);
    QTest::keyClick(memo1(), Qt::Key_End);
    QVERIFY(Blinks(memo1()));
    QTest::keyClick(memo1(), Qt::Key_Delete);
    QCOMPARE(memo1()->document()->firstBlock().text(), QStringLiteral("01101"));
    QVERIFY(!Blinks(memo1()));
    clickLine(1);
    QTest::keyClick(memo1(), Qt::Key_Home);
    QVERIFY(!Blinks(memo1()));
    QTest::keyClick(memo1(), Qt::Key_Delete);
    QCOMPARE(memo1()->document()->findBlockByNumber(1).length() - 1,
             app::SteadyCaret::kLongLine - 1);
    QCOMPARE(memo1()->textCursor().positionInBlock(), 0);
    QVERIFY(Blinks(memo1()));
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), kTestFlashTime);
}

// A long line that changes in a field without the focus leaves the focused field's caret as it
// was: a segment toggled in a long line of Memo1 while the focus is in Edit2, and an order line
// of many thousand characters that moves from Memo1 into Edit1.
void BadInputTest::longTextInAnotherFieldLeavesTheCaretBlinking() {
    const auto restore = ShortFlashTime();
    const QString longPattern =
        QStringLiteral("Например, ") + QString(app::SteadyCaret::kLongLine, u'1');
    setField(memo1(), longPattern);
    setField(edit("Edit2"), QStringLiteral("pgfedcba"));
    QVERIFY(Blinks(edit("Edit2")));
    clickSegment("SegA");
    QCOMPARE(memo1()->document()->firstBlock().text().mid(10, 2), QStringLiteral("01"));
    QVERIFY(edit("Edit2")->hasFocus());
    QVERIFY(Blinks(edit("Edit2")));

    const QString longOrder =
        QStringLiteral("abcdefg") + QString(app::SteadyCaret::kLongLine, u'p');
    clear(memo1());
    paste(memo1(), longOrder + QStringLiteral("\n0110\n1"));
    QCOMPARE(edit("Edit1")->text(), longOrder);
    QCOMPARE(window_test::Text(memo1()), QStringLiteral("0110\n1"));
    QVERIFY(memo1()->hasFocus());
    QVERIFY(Blinks(memo1()));
    // The long text shows where it went, once the focus is there.
    QTest::keyClick(memo1(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(edit("Edit1")->hasFocus());
    QVERIFY(!Blinks(edit("Edit1")));
}

// Double clicks on every segment, then single clicks through all eight faster than a hand:
// each click is one toggle, and the buttons always show the line as it now stands.
void BadInputTest::rapidClicksOnTheSegments() {
    const QString order = edit("Edit1")->text();
    clickLine(0);
    const QString line = memo1()->document()->firstBlock().text();
    for (const char letter : segments::kDisplayLetters) {
        auto* button = segment(letter);
        const QPoint at = button->rect().center();
        QTest::mousePress(button, Qt::LeftButton, {}, at);
        QTest::mouseRelease(button, Qt::LeftButton, {}, at);
        QTest::mouseDClick(button, Qt::LeftButton, {}, at);
        QTest::mouseRelease(button, Qt::LeftButton, {}, at);
        QCOMPARE(memo1()->document()->firstBlock().text(), line);
        QCOMPARE(lit(), LitByCore(order, line));
    }
    QString expected = line;
    for (int round = 0; round < 3; ++round) {
        for (const char letter : segments::kDisplayLetters) {
            QTest::mouseClick(segment(letter), Qt::LeftButton);
            expected = Chars(segments::ToggleSegmentBit(Bytes(order), Bytes(expected), letter));
            const QString now = memo1()->document()->firstBlock().text();
            QCOMPARE(now, expected);
            QCOMPARE(lit(), LitByCore(order, now));
        }
    }
    QCOMPARE(Lines(memo1()).mid(1), QStringList{QStringLiteral("Например, 01100000")});
}

void BadInputTest::pressAndCheck(QPlainTextEdit* memo, const QList<Key>& keys,
                                 const QString& where) {
    const bool isMemo1 = memo == memo1();
    QLineEdit* edit1 = edit("Edit1");
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const Key& k = keys[i];
        const QTextCursor before = memo->textCursor();
        const std::optional<QString> text =
            TextAfter(window_test::Text(memo), before.anchor(), before.position(), k,
                      QGuiApplication::clipboard()->text());
        QString expectedEdit1 = edit1->text();
        Press(memo, k);
        const QString at = QStringLiteral("%1, key %2 (%3)").arg(where).arg(i).arg(Describe(k));
        const QString got = window_test::Text(memo);
        QVERIFY2(memo->hasFocus(), qPrintable(at));
        if (isMemo1) {
            QVERIFY2(!window_test::HoldsAllOfAToG(Lines(memo).first()), qPrintable(at));
        }
        if (!text) continue;
        QString expected = *text;
        if (isMemo1) Adopt(expected, expectedEdit1);
        QVERIFY2(
            got == expected,
            qPrintable(at +
                       QStringLiteral(": the memo holds \"%1\", not \"%2\"").arg(got, expected)));
        QVERIFY2(edit1->text() == expectedEdit1, qPrintable(at + QStringLiteral(": Edit1")));
    }
}

// The keys with which a line taller than the memo used to bring the program down, on a
// wrapped line with the caret at its end or at its start.
void BadInputTest::keysOnALongWrappedLine_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<bool>("fromStart");
    QTest::addColumn<QList<Key>>("keys");
    const Key pageUp{Qt::Key_PageUp};
    const Key pageDown{Qt::Key_PageDown};
    const Key enter{Qt::Key_Return};
    const Key backspace{Qt::Key_Backspace};
    const Key left{Qt::Key_Left};
    const Key down{Qt::Key_Down};
    const Key del{Qt::Key_Delete};
    const Key typed{QChar(u'1')};
    const struct {
        const char* name;
        bool fromStart;
        QList<Key> keys;
    } sequences[] = {
        {"Page_Up Page_Down Enter Backspace", false, {pageUp, pageDown, enter, backspace}},
        {"Enter Left Down Enter Backspace", false, {enter, left, down, enter, backspace}},
        {"from the start: Page_Down twice, Enter, Backspace",
         true,
         {pageDown, pageDown, enter, backspace, pageUp, enter, backspace}},
        {"typing and deleting after Page_Down",
         true,
         {pageDown, typed, typed, backspace, del, pageDown, enter, pageUp, backspace}},
    };
    for (const char* memo : {"Memo1", "Memo2"}) {
        for (const auto& s : sequences) {
            QTest::addRow("%s, %s", memo, s.name)
                << QString::fromLatin1(memo) << s.fromStart << s.keys;
        }
    }
}

void BadInputTest::keysOnALongWrappedLine() {
    QFETCH(QString, memo);
    QFETCH(bool, fromStart);
    QFETCH(QList<Key>, keys);
    auto* target = control<QPlainTextEdit>(qPrintable(memo));
    setField(target, LongLine());
    const QTextBlock wrapped = target->document()->firstBlock();
    QVERIFY(target->document()->documentLayout()->blockBoundingRect(wrapped).height() >
            target->viewport()->height());
    if (fromStart) target->moveCursor(QTextCursor::Start);
    pressAndCheck(target, keys, QString::fromLatin1(QTest::currentDataTag()));
}

void BadInputTest::keyStormOnLongWrappedLines_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<unsigned>("seed");
    for (const char* memo : {"Memo1", "Memo2"}) {
        for (const unsigned seed : {1u, 2u, 3u}) {
            QTest::addRow("%s, seed %u", memo, seed) << QString::fromLatin1(memo) << seed;
        }
    }
}

// Thousands of keys drawn at random from a seed, on lines taller than the memo. A failure
// names the seed and the key; DISPCODE_STORM_SEED runs every row with another seed instead.
void BadInputTest::keyStormOnLongWrappedLines() {
    QFETCH(QString, memo);
    QFETCH(unsigned, seed);
    constexpr int kKeys = 3000;
    bool given = false;
    const unsigned other = qEnvironmentVariableIntValue("DISPCODE_STORM_SEED", &given);
    if (given) seed = other;
    std::mt19937 random(seed);

    auto* target = control<QPlainTextEdit>(qPrintable(memo));
    setField(target, LongLine() + QStringLiteral("\n11100000\n") + LongLine(450));
    QGuiApplication::clipboard()->setText(QStringLiteral("01\n") + LongLine(500));

    // Mostly editing and moving; now and then a selection, an undo or redo, a paste of another
    // long line, a letter that may complete an order line, or an order typed at the top.
    const QString ordinary = QStringLiteral("0101 xЖё.");
    const QString letters = QStringLiteral("abcdefg");
    const struct {
        int weight;
        Key key;
    } table[] = {
        {12, {Qt::Key_Return}},
        {2, {Qt::Key_Enter, Qt::KeypadModifier}},
        {2, {Qt::Key_Return, Qt::ShiftModifier}},
        {1, {Qt::Key_Return, Qt::ControlModifier}},
        {12, {Qt::Key_Backspace}},
        {8, {Qt::Key_Delete}},
        {4, {Qt::Key_Left}},
        {4, {Qt::Key_Right}},
        {5, {Qt::Key_Up}},
        {5, {Qt::Key_Down}},
        {6, {Qt::Key_PageUp}},
        {6, {Qt::Key_PageDown}},
        {2, {Qt::Key_Down, Qt::ShiftModifier}},
        {2, {Qt::Key_PageUp, Qt::ShiftModifier}},
        {3, {Qt::Key_Home}},
        {3, {Qt::Key_End}},
        {1, {Qt::Key_Home, Qt::ControlModifier}},
        {1, {Qt::Key_End, Qt::ControlModifier}},
        {4, {Qt::Key_Z, Qt::ControlModifier}},
        {3, {Qt::Key_Y, Qt::ControlModifier}},
        {1, {Qt::Key_V, Qt::ControlModifier}},
    };
    constexpr int kTypedWeight = 30;
    constexpr int kLetterWeight = 3;
    constexpr int kOrderAtTopWeight = 1;
    std::vector<int> weights{kTypedWeight, kLetterWeight, kOrderAtTopWeight};
    for (const auto& row : table) weights.push_back(row.weight);
    std::discrete_distribution<int> pick(weights.begin(), weights.end());

    QList<Key> keys;
    for (int i = 0; i < kKeys; ++i) {
        const int choice = pick(random);
        if (choice == 0) {
            keys.append(Key(ordinary[random() % ordinary.size()]));
        } else if (choice == 1) {
            keys.append(Key(letters[random() % letters.size()]));
        } else if (choice == 2) {
            keys.append({Qt::Key_Home, Qt::ControlModifier});
            for (const QChar c : QStringLiteral("gfedcba")) keys.append(Key(c));
        } else {
            keys.append(table[choice - 3].key);
        }
    }
    pressAndCheck(target, keys, QStringLiteral("seed %1").arg(seed));
}

DISPCODE_WINDOW_TEST_MAIN(BadInputTest)
#include "badinput_test.moc"
