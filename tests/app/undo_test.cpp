// The pattern list's undo history as a timeline: after any run of edits, adoptions, toggles,
// undos and redos, undoing all the way gives back the list and order the window started with,
// and redoing all the way gives back the far end of the timeline. A storm of random steps from a
// fixed seed (DISPCODE_STORM_SEED replays one, DISPCODE_STORM_STEPS cuts it short) drives the real
// window through real key and mouse events.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include "tests/app/form_driver.h"

namespace {

// Memo1 and Edit1 together: an adoption moves a line from one to the other.
struct State {
    QString memo;
    QString order;

    bool operator==(const State&) const = default;
};

char* Describe(const State& state) {
    return QTest::toString(
        QStringLiteral("Memo1 \"%1\", Edit1 \"%2\"")
            .arg(QString(state.memo).replace('\n', QStringLiteral("\\n")), state.order));
}

}  // namespace

namespace QTest {
template <>
inline char* toString(const State& state) {
    return Describe(state);
}
}  // namespace QTest

class UndoTest final : public QObject, public window_test::FormDriver {
    Q_OBJECT

private slots:
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    void orderTypedTwiceKeepsTheHistory();
    void storms_data();
    void storms();

private:
    State state() const { return {window_test::Text(memo1()), edit("Edit1")->text()}; }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(memo1(), key, modifiers);
    }
    // Undo (or redo) until a step changes nothing more; returns the steps taken.
    int all(Qt::Key key, Qt::KeyboardModifiers modifiers);
    void step(QRandomGenerator& random, QStringList& log);
};

int UndoTest::all(Qt::Key which, Qt::KeyboardModifiers modifiers) {
    QTextDocument* document = memo1()->document();
    const bool undo = which == Qt::Key_Z && modifiers == Qt::ControlModifier;
    int steps = 0;
    while (undo ? document->isUndoAvailable() : document->isRedoAvailable()) {
        key(which, modifiers);
        // A step that Qt keeps but that does nothing would loop for ever.
        if (++steps > 10000) break;
    }
    return steps;
}

// Typing an order line that equals Edit1, twice over a list: the second adoption changes
// nothing, and must leave nothing on the redo stack that the user did not put there.
void UndoTest::orderTypedTwiceKeepsTheHistory() {
    const State start = state();
    memo1()->setFocus(Qt::MouseFocusReason);
    key(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(memo1(), QStringLiteral("gfedcba"));
    QTest::keyClicks(memo1(), QStringLiteral("gfedcba"));
    const State typed = state();
    QCOMPARE(typed.order, QStringLiteral("gfedcba"));
    QVERIFY(!memo1()->document()->isRedoAvailable());
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(state(), typed);
    for (int k = 0; k < 5; ++k) key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(state(), start);
    all(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(state(), typed);
}

void UndoTest::storms_data() {
    QTest::addColumn<quint32>("seed");
    bool given = false;
    const quint32 replay = qEnvironmentVariableIntValue("DISPCODE_STORM_SEED", &given);
    if (given) {
        QTest::newRow("replay") << replay;
        return;
    }
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
}

void UndoTest::step(QRandomGenerator& random, QStringList& log) {
    static const QString kOrders[] = {QStringLiteral("gfedcba"), QStringLiteral("abcdefgp"),
                                      QStringLiteral("pgfedcba")};
    static const char* const kSegments[] = {"SegA", "SegB", "SegG", "SegH"};
    switch (random.bounded(10)) {
        case 0: {  // an order line typed over everything, often the order already in Edit1
            const QString order =
                random.bounded(2) == 0 ? edit("Edit1")->text() : kOrders[random.bounded(3)];
            log << "select all, type " + order;
            key(Qt::Key_A, Qt::ControlModifier);
            window_test::SendCharacters(memo1(), order);
            break;
        }
        case 1: {  // an order line pasted at the top, with patterns under it
            const QString order =
                random.bounded(2) == 0 ? edit("Edit1")->text() : kOrders[random.bounded(3)];
            log << "paste " + order + " at the top";
            key(Qt::Key_Home, Qt::ControlModifier);
            paste(memo1(), order + QStringLiteral("\n1110\n0101\n"));
            break;
        }
        case 2:
            log << "type 01";
            QTest::keyClicks(memo1(), QStringLiteral("01"));
            break;
        case 3:
            log << "Enter";
            key(Qt::Key_Return);
            break;
        case 4:
            log << "Backspace";
            key(Qt::Key_Backspace);
            break;
        case 5: {
            const char* name = kSegments[random.bounded(4)];
            log << QStringLiteral("click %1").arg(name);
            clickSegment(name);
            break;
        }
        case 6:
        case 7:
            log << "Ctrl+Z";
            key(Qt::Key_Z, Qt::ControlModifier);
            break;
        case 8:
            log << "Ctrl+Y";
            key(Qt::Key_Y, Qt::ControlModifier);
            break;
        default:
            log << "Ctrl+Shift+Z";
            key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            break;
    }
}

void UndoTest::storms() {
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const State start = state();
    memo1()->setFocus(Qt::MouseFocusReason);
    QStringList log;
    bool given = false;
    const int steps = qEnvironmentVariableIntValue("DISPCODE_STORM_STEPS", &given);
    for (int k = 0; k < (given ? steps : 60); ++k) step(random, log);
    // A storm that ends in undos leaves steps to redo: the far end of the timeline lies there.
    all(Qt::Key_Y, Qt::ControlModifier);
    const State end = state();
    const QString replay =
        QStringLiteral("DISPCODE_STORM_SEED=%1: %2").arg(seed).arg(log.join(", "));

    all(Qt::Key_Z, Qt::ControlModifier);
    if (state() != start) qInfo().noquote() << replay;
    QCOMPARE(state(), start);
    all(Qt::Key_Y, Qt::ControlModifier);
    if (state() != end) qInfo().noquote() << replay;
    QCOMPARE(state(), end);
}

DISPCODE_WINDOW_TEST_MAIN(UndoTest)

#include "undo_test.moc"
