// A window that paints late on purpose, for testing the start-up probe: its first paint puts
// a one-pixel strip on the screen at once, as a window manager's resize can leave one, then
// sleeps, and only then paints the whole window. A probe that stops at the strip reports a
// time that the sleep is not in.
//
//   late_window [--delay MS]

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would break Qt's headers.
#include <X11/Xlib.h>

namespace {

class LateWindow final : public QWidget {
public:
    explicit LateWindow(int delayMs) : m_delayMs(delayMs) {
        setWindowTitle(QStringLiteral("Form1"));
        resize(542, 427);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_painted) {
            m_painted = true;
            StripThroughXlib();
            std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
        }
        QPainter(this).fillRect(rect(), QColor(0x20, 0x60, 0xA0));
    }

private:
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

    int m_delayMs;
    bool m_painted = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int delayMs = 400;
    for (int k = 1; k + 1 < argc; ++k) {
        if (std::strcmp(argv[k], "--delay") == 0) delayMs = std::atoi(argv[k + 1]);
    }
    LateWindow window(delayMs);
    window.show();
    return application.exec();
}
