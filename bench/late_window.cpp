// A window that paints late on purpose, for testing the benchmarks' harness. Its first paint
// puts a one-pixel strip on the screen at once, as a window manager's resize can leave one,
// then sleeps, and only then paints the whole window: a start-up probe that stops at the strip
// reports a time that the sleep is not in. Ctrl+V paints a strip at once too, then works for
// --work milliseconds of CPU time in short pieces between which the event loop answers again,
// and only then paints the whole window: a driver that stops at the first quiet moment on the
// screen reports a time that the work is not in. The work is counted in CPU time, not on the
// clock, so that a busy machine stretches it and never shortens it.
//
//   late_window [--delay MS] [--work MS]

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would break Qt's headers.
#include <X11/Xlib.h>

namespace {

class LateWindow final : public QWidget {
public:
    LateWindow(int delayMs, int workMs) : m_delayMs(delayMs), m_workMs(workMs) {
        setWindowTitle(QStringLiteral("Form1"));
        resize(542, 427);
        m_piece.setInterval(0);
        connect(&m_piece, &QTimer::timeout, this, &LateWindow::WorkAPiece);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_painted) {
            m_painted = true;
            StripThroughXlib();
            std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
        }
        QPainter(this).fillRect(rect(), m_colour);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() != Qt::Key_V || event->modifiers() != Qt::ControlModifier) return;
        StripThroughXlib();
        m_workStartMs = CpuMs();
        m_piece.start();
    }

private:
    static double CpuMs() {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }

    // A few milliseconds of work, then back to the event loop, until the work is done.
    void WorkAPiece() {
        const double pieceStartMs = CpuMs();
        while (CpuMs() - pieceStartMs < 5) {
        }
        if (CpuMs() - m_workStartMs < m_workMs) return;
        m_piece.stop();
        m_colour = m_colour == kBlue ? kGreen : kBlue;
        update();
    }

    // Drawn past Qt's backing store, so that it reaches the screen before the sleep.
    void StripThroughXlib() const {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return;
        const auto window = static_cast<::Window>(winId());
        GC gc = XCreateGC(display, window, 0, nullptr);
        XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
        XFillRectangle(display, window, gc, 0, 0, static_cast<unsigned>(width()), 1);
        XFreeGC(display, gc);
        XSync(display, False);
        XCloseDisplay(display);
    }

    static constexpr QColor kBlue{0x20, 0x60, 0xA0};
    static constexpr QColor kGreen{0x20, 0xA0, 0x60};

    int m_delayMs;
    int m_workMs;
    bool m_painted = false;
    QColor m_colour = kBlue;
    QTimer m_piece;
    double m_workStartMs = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int delayMs = 400, workMs = 400;
    for (int k = 1; k + 1 < argc; ++k) {
        if (std::strcmp(argv[k], "--delay") == 0) delayMs = std::atoi(argv[k + 1]);
        if (std::strcmp(argv[k], "--work") == 0) workMs = std::atoi(argv[k + 1]);
    }
    LateWindow window(delayMs, workMs);
    window.show();
    return application.exec();
}
