#pragma once

#include <QApplication>
#include <QString>
#include <memory>
#include <optional>

class QAbstractNativeEventFilter;
class QWidget;

namespace app {

// The place where a failure inside any handler ends up: it is shown in the standard error box
// and the event loop goes on. The window hands its handlers' failures over before they leave
// the handler (Qt's own code is not built to be unwound through); notify() catches whatever
// else would cross the event loop.
class Application final : public QApplication {
    Q_OBJECT
public:
    // The one id of the desktop entry, the AppStream metainfo and the icon; on Wayland it is
    // also the window's app id, by which docks find the entry.
    static constexpr const char* kDesktopId = "io.github.dispcode.Dispcode";

    Application(int& argc, char** argv);
    ~Application() override;

    // What happens before any window: --help and --version print and end with 0. Any other
    // argument is ignored. Returns the exit code when the program ends here. Where Qt finds no
    // platform that starts, making the Application says so in one line and ends with 1.
    static std::optional<int> EndsBeforeStart(int argc, char** argv);

    // The window drawn from every size of MAINICON.
    static QIcon MainIcon();

    // Ends the event loop with 0 when another program destroys the window's X11 window
    // (xdotool windowclose, a window manager that destroys instead of closing), which
    // otherwise leaves the program running with no window at all.
    void EndWithWindow(QWidget* window);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows a handler's failure in the error box once the event that failed is done with.
    static void ReportFailure(const QString& failure);

    // The title of the error box: the program file's name without its folder, cut at its first
    // full stop, its first character as it is and the rest in lower case.
    static QString TitleFor(const QString& programFile);
    // A full stop is appended when the last character sorts after it.
    static QString BoxText(const QString& failure);

private:
    static int& HoldStartMessages(int& argc, char** argv);
    void ShowFailure(const QString& failure);

    QString m_title;
    std::unique_ptr<QAbstractNativeEventFilter> m_watch;
};

}  // namespace app
