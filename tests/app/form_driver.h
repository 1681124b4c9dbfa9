#pragma once

// What the window suites share to drive a real TForm1: the program's own application class, a
// clipboard that keeps what the window puts on it, a watchdog that takes down modal boxes, a
// record of the warnings Qt logs, and the controls found by name and used through real key and
// mouse events.

#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string_view>

#include "app/application.h"
#include "app/clipboard.h"
#include "app/controls.h"
#include "app/tform1.h"
#include "segments/segments.h"

namespace window_test {

// Records every table line and fails on demand, like a clipboard that another program holds.
class RecordingClipboard final : public app::ClipboardWriter {
public:
    void PutText(std::string_view cp1251Text) override;
    bool fail = false;
    QStringList texts;
};

// The lines of a memo as its blocks hold them; toPlainText() would turn a no-break space into
// a plain one and hide what the memo really keeps.
QStringList Lines(const QPlainTextEdit* memo);

// The memo's text as its blocks hold it, lines joined by '\n': its positions are those of the
// memo's cursors.
QString Text(const QPlainTextEdit* memo);

// The test's own reading of an order line: it holds each of "a" to "g" somewhere.
bool HoldsAllOfAToG(const QString& line);

// Where a click lands on `line` of `memo`, in the middle of the character at `column` (or of
// the line's end when it is shorter), in viewport coordinates.
QPoint PointOnLine(const QPlainTextEdit* memo, int line, int column);

// One key event per character, as a keyboard (or an input method) delivers it; a surrogate
// pair, or a lone surrogate, arrives as one event. QTest::keyClicks drops anything outside
// Latin-1.
void SendCharacters(QWidget* target, const QString& text);

// A modal box as the watchdog found it before closing it.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

// The window of a suite and its controls, found by object name as the user knows them.
class FormDriver {
protected:
    FormDriver();
    ~FormDriver() = default;
    FormDriver(const FormDriver&) = delete;
    FormDriver& operator=(const FormDriver&) = delete;

    // From a suite's init(): a new window writing to a new recording clipboard, shown and
    // active, with the watchdog running and the warnings recorded afresh.
    void openForm();
    // The window replaced by one that writes to the system clipboard; true once it is shown
    // and active.
    [[nodiscard]] bool reopenOnTheSystemClipboard();
    // From a suite's cleanup(): the window gone, and the test failed by a box it did not
    // expect or by a warning Qt logged.
    void closeForm();

    template <typename T>
    T* control(const char* name) const {
        auto* found = m_form->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) qFatal("no control %s", name);
        return found;
    }
    QPlainTextEdit* memo1() const { return control<QPlainTextEdit>("Memo1"); }
    QPlainTextEdit* memo2() const { return control<QPlainTextEdit>("Memo2"); }
    QLineEdit* edit(const char* name) const { return control<QLineEdit>(name); }

    // The button of a segment letter, found through the window's segment group as the handler
    // finds it.
    app::SegmentButton* segment(segments::SegmentLetter letter) const;
    // The letters lit on the segment buttons, in the order of segments::kDisplayLetters.
    QString lit() const;

    // Select all and delete, as the user empties a field.
    void clear(QWidget* field);
    void paste(QWidget* field, const QString& text);
    void clickSegment(const char* name);

    std::unique_ptr<RecordingClipboard> m_clipboard;
    std::unique_ptr<TForm1> m_form;
    // Every modal box that came up while the window was open, each closed by its OK button.
    QList<SeenBox> m_boxes;
    // Set by a test that means a box to come up.
    bool m_boxExpected = false;

private:
    bool showForm();
    void watchForModalBoxes();

    // A modal box that nobody expects would wait for a click for ever.
    QTimer m_watchdog;
};

// The main() of a window suite, on the program's own application class, so that a failing
// handler takes the program's own way to the error box.
template <typename Suite>
int RunSuite(int argc, char** argv) {
    app::Application application(argc, argv);
    Suite suite;
    return QTest::qExec(&suite, argc, argv);
}

}  // namespace window_test

#define DISPCODE_WINDOW_TEST_MAIN(Suite)                 \
    int main(int argc, char** argv) {                    \
        return window_test::RunSuite<Suite>(argc, argv); \
    }
