#pragma once

// What the window suites share to drive a real TForm1: a clipboard that keeps what the window
// puts on it, a record of the warnings Qt logs, and the controls found by name and used through
// real key and mouse events.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>
#include <string_view>

#include "app/clipboard.h"
#include "app/tform1.h"

namespace window_test {

// Records every table line and fails on demand, like a clipboard that another program holds.
class RecordingClipboard final : public app::ClipboardWriter {
public:
    void PutText(std::string_view cp1251Text) override;
    bool fail = false;
    QStringList texts;
};

// From now on keeps every message above info level, except those that contain one of `noise`,
// and passes every message on to the handler that was there before. Called from initTestCase,
// after qExec has put in its own handler, so that the test log still shows them.
void RecordWarnings(const QStringList& noise = {});
// What has been kept; a suite clears it before each test and expects it empty after.
QStringList& RecordedWarnings();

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

// The window of a suite and its controls, found by object name as the user knows them.
class FormDriver {
protected:
    FormDriver() = default;
    ~FormDriver() = default;
    FormDriver(const FormDriver&) = delete;
    FormDriver& operator=(const FormDriver&) = delete;

    // A new window writing to a new recording clipboard; the suite shows it.
    void createForm();
    void destroyForm();

    template <typename T>
    T* control(const char* name) const {
        auto* found = m_form->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) qFatal("no control %s", name);
        return found;
    }
    QPlainTextEdit* memo1() const { return control<QPlainTextEdit>("Memo1"); }
    QPlainTextEdit* memo2() const { return control<QPlainTextEdit>("Memo2"); }
    QLineEdit* edit(const char* name) const { return control<QLineEdit>(name); }

    // The letters lit on the segment buttons, in the order of the buttons.
    QString lit() const;

    // Select all and delete, as the user empties a field.
    void clear(QWidget* field);
    void paste(QWidget* field, const QString& text);
    void clickSegment(const char* name);

    std::unique_ptr<RecordingClipboard> m_clipboard;
    std::unique_ptr<TForm1> m_form;
};

}  // namespace window_test
