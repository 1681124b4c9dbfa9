#pragma once

// The one window of the program. It is built from the table of control descriptions in
// tform1.cpp; each of its six handlers reads its controls through the views of
// control_views.h, calls one operation of the core libraries and writes the result back.

#include <QWidget>
#include <memory>

#include "app/clipboard.h"
#include "app/control_views.h"
#include "segments/segments.h"

class QButtonGroup;
class QPushButton;

namespace app {
class AutoSizeLabel;
class LineEdit;
class Memo;
class SteadyCaret;
}  // namespace app

class TForm1 final : public QWidget {
    Q_OBJECT
public:
    // `clipboard` receives the table line; the system clipboard when none is given.
    explicit TForm1(app::ClipboardWriter* clipboard = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    // The handlers, each given the control that raised its event.
    void Button1Click(QObject* sender);
    void Memo1Click(QObject* sender);
    void LCDDatEnter(QObject* sender);
    void LCDSrcChange(QObject* sender);
    void SegFClick(QObject* sender);
    void Memo1Change(QObject* sender);

    static constexpr QSize kOuterSize{542, 427};
    static constexpr QPoint kPlace{224, 107};

protected:
    bool event(QEvent* event) override;

private:
    // Labels marked for it take `captionFont`, all other controls the window's font.
    void BuildControls(const QFont& captionFont);
    void BindEvents();
    // Runs a handler for an event of `sender`; a failure ends it and goes to the error box.
    void Run(void (TForm1::*handler)(QObject*), QObject* sender);
    void ShowLitSegments(segments::LitSet lit);
    void FitOuterSize();

    app::LineEdit* m_edit1 = nullptr;
    app::Memo* m_memo1 = nullptr;
    app::Memo* m_memo2 = nullptr;
    app::LineEdit* m_edit2 = nullptr;
    QPushButton* m_button1 = nullptr;
    app::LineEdit* m_lcdSrc = nullptr;
    app::LineEdit* m_lcdDat = nullptr;
    app::AutoSizeLabel* m_srcLen = nullptr;
    // The eight segment buttons, each with its segment letter as its id.
    QButtonGroup* m_segmentGroup = nullptr;

    std::unique_ptr<app::MemoLines> m_memo1Lines;
    std::unique_ptr<app::MemoResultLines> m_memo2Lines;
    std::unique_ptr<app::LineEditField> m_edit1Field;
    std::unique_ptr<app::LineEditField> m_edit2Field;
    std::unique_ptr<app::LineEditField> m_lcdSrcField;
    std::unique_ptr<app::LineEditField> m_lcdDatField;
    std::unique_ptr<app::LabelCaption> m_srcLenCaption;

    std::unique_ptr<app::SystemClipboard> m_systemClipboard;
    app::ClipboardWriter* m_clipboard;

    // Set while Memo1Change runs. Its own edits raise the change signal again; the adoption
    // already loops over the whole run of order lines, and nesting one call per line would
    // overflow the stack on a long pasted run.
    bool m_inMemo1Change = false;
    bool m_outerSizeFitted = false;

    // Last, so that it goes before the fields it watches.
    std::unique_ptr<app::SteadyCaret> m_steadyCaret;
};
