// The real window, offscreen, with long pattern lists in Memo1: a quick developer tool beside
// the figures on X that scripts/bench.sh takes with bench/xdrive. The handlers as the user
// reaches them, through Qt's own mouse and key events, each followed by the event processing
// (layout, paint) that a real event loop does before the next user event.
//
// Each case runs at 1,000, 10,000 and 100,000 lines of 18 characters.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/tform1.h"

namespace {

class NullClipboard final : public app::ClipboardWriter {
public:
    void PutText(std::string_view) override {}
};

QString PatternLines(int count) {
    QString text;
    text.reserve(count * 19);
    for (int k = 0; k < count; ++k) {
        if (k > 0) text += u'\n';
        text += QStringLiteral("Например, ");
        text += QString::number(k & 0xFF, 2).rightJustified(8, u'0');
    }
    return text;
}

// One window per case, shown offscreen with `lines` pattern lines in Memo1.
struct Window {
    explicit Window(int lines) : form(&clipboard) {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) std::abort();
        memo1 = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        memo2 = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo2"));
        button1 = form.findChild<QPushButton*>(QStringLiteral("Button1"));
        memo1->setPlainText(PatternLines(lines));
        Settle();
    }

    static void Settle() { QCoreApplication::processEvents(); }

    // The caret at the end of the last line, scrolled into view.
    void CaretOnLastLine() {
        memo1->moveCursor(QTextCursor::End);
        memo1->ensureCursorVisible();
        Settle();
    }

    NullClipboard clipboard;
    TForm1 form;
    QPlainTextEdit* memo1 = nullptr;
    QPlainTextEdit* memo2 = nullptr;
    QPushButton* button1 = nullptr;
};

void SetLines(benchmark::State& state) {
    state.counters["lines"] = static_cast<double>(state.range(0));
}

void BM_Button1(benchmark::State& state) {
    Window w(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QTest::mouseClick(w.button1, Qt::LeftButton);
        Window::Settle();
    }
    if (w.memo2->document()->blockCount() != state.range(0) + 1) state.SkipWithError("Memo2 wrong");
    SetLines(state);
}

// One character typed at the top of Memo1 and the Backspace that takes it back, both timed:
// each runs Memo1Change, and the Backspace is where a long list costs most.
void BM_TypeAndBackspaceAtTop(benchmark::State& state) {
    Window w(static_cast<int>(state.range(0)));
    w.memo1->setFocus();
    w.memo1->moveCursor(QTextCursor::Start);
    Window::Settle();
    for (auto _ : state) {
        QTest::keyClick(w.memo1, Qt::Key_X);
        Window::Settle();
        QTest::keyClick(w.memo1, Qt::Key_Backspace);
        Window::Settle();
    }
    if (w.memo1->document()->firstBlock().text().contains(u'x')) state.SkipWithError("typing lost");
    SetLines(state);
}

// A click on SegD with the caret on the last line: the toggle, the line written back, the
// nested Memo1Change and the refresh of the display.
void BM_ToggleLastLine(benchmark::State& state) {
    Window w(static_cast<int>(state.range(0)));
    w.CaretOnLastLine();
    auto* segD = w.form.findChild<QToolButton*>(QStringLiteral("SegD"));
    const QString before = w.memo1->document()->lastBlock().text();
    QTest::mouseClick(segD, Qt::LeftButton);
    if (w.memo1->document()->lastBlock().text() == before) state.SkipWithError("no toggle");
    for (auto _ : state) {
        QTest::mouseClick(segD, Qt::LeftButton);
        Window::Settle();
    }
    SetLines(state);
}

// A click on the last line of Memo1, scrolled into view: the caret placed, then Memo1Click.
void BM_ClickLastLine(benchmark::State& state) {
    Window w(static_cast<int>(state.range(0)));
    w.CaretOnLastLine();
    QTextCursor lineStart(w.memo1->document()->lastBlock());
    const QPoint at = w.memo1->cursorRect(lineStart).center() + QPoint(20, 0);
    for (auto _ : state) {
        QTest::mouseClick(w.memo1->viewport(), Qt::LeftButton, {}, at);
        Window::Settle();
    }
    if (w.memo1->textCursor().blockNumber() != state.range(0) - 1) state.SkipWithError("missed");
    SetLines(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(BM_Button1)->Apply(Sizes);
BENCHMARK(BM_TypeAndBackspaceAtTop)->Apply(Sizes);
BENCHMARK(BM_ToggleLastLine)->Apply(Sizes);
BENCHMARK(BM_ClickLastLine)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    // The window is measured, not the screen: no X server needed, nothing shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app::Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
