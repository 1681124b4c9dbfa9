#include "app/application.h"

// DISPCODE_X11: a desktop whose window systems are X11 and Wayland, where a display may be
// missing and another program may destroy the window. Windows and macOS have one window
// system of their own, there whenever a program runs in a session.
#if DISPCODE_X11
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>
#endif

#include <QAbstractNativeEventFilter>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

namespace app {

namespace {

#if DISPCODE_X11
// The value after "-name" or "--name" among the arguments, as QGuiApplication reads its own.
QString ArgumentValue(int argc, char** argv, std::string_view name) {
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--")) arg.remove_prefix(1);
        if (arg == name) return QString::fromLocal8Bit(argv[i + 1]);
    }
    return {};
}

// The connection that found the X server open. An X server started without -noreset, as
// xvfb-run starts Xvfb, resets when its last client leaves, and a connection made during the
// reset fails; so this one stays until Qt has its own.
xcb_connection_t* heldXConnection = nullptr;

void ReleaseXConnection() {
    if (heldXConnection) xcb_disconnect(heldXConnection);
    heldXConnection = nullptr;
}

// Connecting is the only sure test: DISPLAY may name a server that is gone, or one that
// refuses this user.
// Why the X display cannot be used, or an empty text. A screen it lacks (":0.7") makes Qt
// abort with a message of many lines, so it is asked about here too.
QString XDisplayProblem(const QString& display) {
    const QByteArray name = display.toLocal8Bit();
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(name.constData(), &screen);
    const int error = xcb_connection_has_error(connection);
    if (error == XCB_CONN_CLOSED_INVALID_SCREEN) {
        xcb_disconnect(connection);
        return QStringLiteral("the X display %1 has no screen %2").arg(display).arg(screen);
    }
    if (error != 0) {
        xcb_disconnect(connection);
        return QStringLiteral("cannot open the X display %1").arg(display);
    }
    if (screen >= xcb_setup_roots_length(xcb_get_setup(connection))) {
        xcb_disconnect(connection);
        return QStringLiteral("the X display %1 has no screen %2").arg(display).arg(screen);
    }
    ReleaseXConnection();
    heldXConnection = connection;
    return {};
}

// Whether a platform plugin whose file name matches `pattern` ("libqwayland*.so") is where
// Qt looks for it. Without one Qt aborts with a message of many lines.
bool PlatformPluginInstalled(const QString& pattern) {
    QStringList folders{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    folders += qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        if (!QDir(folder + QStringLiteral("/platforms"))
                 .entryList({pattern}, QDir::Files)
                 .isEmpty()) {
            return true;
        }
    }
    return false;
}

// Why the Wayland platform cannot start, or an empty text. The socket is found as libwayland
// finds it: WAYLAND_DISPLAY (default wayland-0), relative to XDG_RUNTIME_DIR unless absolute.
QString WaylandProblem() {
    if (!PlatformPluginInstalled(QStringLiteral("libqwayland*.so"))) {
        return QStringLiteral(
            "Qt's Wayland platform plugin is not installed (package qt6-wayland)");
    }
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return {};
    QString socketName = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (socketName.isEmpty()) socketName = QStringLiteral("wayland-0");
    QString path = socketName;
    if (!path.startsWith(u'/')) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) {
            return QStringLiteral(
                       "XDG_RUNTIME_DIR is empty, so the Wayland socket %1 cannot be found")
                .arg(socketName);
        }
        path = runtime + u'/' + socketName;
    }
    const QByteArray file = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bool answers = false;
    if (static_cast<std::size_t>(file.size()) < sizeof address.sun_path) {
        std::memcpy(address.sun_path, file.constData(), static_cast<std::size_t>(file.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0) {
            answers =
                ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            ::close(fd);
        }
    }
    if (!answers) return QStringLiteral("no Wayland compositor answers at %1").arg(path);
    return {};
}

QString XProblem(const QString& display) {
    if (display.isEmpty()) return QStringLiteral("DISPLAY is empty");
    return XDisplayProblem(display);
}

// Ends the event loop once the watched window's X11 window is destroyed by someone else. Qt
// destroys its own native windows only after dropping them from the widget, so a destruction
// of the id the widget still holds came from outside.
class WindowWatch final : public QAbstractNativeEventFilter {
public:
    explicit WindowWatch(QWidget* window) : m_window(window) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t" || !m_window) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        if (destroyed->window != m_window->internalWinId()) return false;
        m_window = nullptr;
        // On the way out Qt destroys the window once more and would report the server's
        // refusal of a window that is gone already.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.xcb.warning=false"));
        QCoreApplication::exit(0);
        return false;
    }

private:
    QPointer<QWidget> m_window;
};
#endif

}  // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), m_title(TitleFor(applicationFilePath())) {
#if DISPCODE_X11
    ReleaseXConnection();
#endif
    setApplicationVersion(QStringLiteral(DISPCODE_VERSION));
    setDesktopFileName(QString::fromLatin1(kDesktopId));
}

Application::~Application() {
    if (m_watch) removeNativeEventFilter(m_watch.get());
}

std::optional<int> Application::EndsBeforeStart(int argc, char** argv) {
    if (argc > 1) {
        QStringList arguments;
        for (int i = 0; i < argc; ++i) arguments += QString::fromLocal8Bit(argv[i]);
        const QString name = QFileInfo(arguments.first()).fileName();
        QCoreApplication::setApplicationName(name);
        QCoreApplication::setApplicationVersion(QStringLiteral(DISPCODE_VERSION));
        QCommandLineParser parser;
        parser.setApplicationDescription(QStringLiteral(
            "Seven-segment patterns and HD44780 Cyrillic LCD codes for PIC firmware, in one "
            "window.\nThe window takes no arguments; other arguments are ignored."));
        // Qt's own one-dash options (-platform, -reverse) must not read as bundles of letters.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                      QStringLiteral("Displays this help."));
        parser.addOption(help);
        const QCommandLineOption version = parser.addVersionOption();
        // Unknown options only make parse() report an error, which is ignored on purpose.
        (void)parser.parse(arguments);
        if (parser.isSet(help)) {
            std::fputs(
                qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"), name)),
                stdout);
            return 0;
        }
        if (parser.isSet(version)) {
            std::printf("%s %s\n", qPrintable(name), DISPCODE_VERSION);
            return 0;
        }
    }
    const QString missing = MissingDisplay(argc, argv);
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }
    return std::nullopt;
}

QString Application::MissingDisplay(int argc, char** argv) {
#if !DISPCODE_X11
    (void)argc;
    (void)argv;
    return {};
#else
    QString platforms = ArgumentValue(argc, argv, "-platform");
    if (platforms.isEmpty()) platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    QString display = ArgumentValue(argc, argv, "-display");
    if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");

    QStringList problems;
    if (!platforms.isEmpty()) {
        // A list such as "wayland;xcb" is tried in order; one platform that starts is enough.
        for (const QString& entry : platforms.split(u';', Qt::SkipEmptyParts)) {
            const QString platform = entry.section(u':', 0, 0);
            QString problem;
            if (platform == u"xcb") {
                problem = XProblem(display);
            } else if (platform.startsWith(u"wayland")) {
                problem = WaylandProblem();
            } else if (!PlatformPluginInstalled(QStringLiteral("libq%1.so").arg(platform))) {
                problem = QStringLiteral("Qt has no platform plugin named %1").arg(platform);
            }
            if (problem.isEmpty()) return {};
            problems += problem;
        }
    } else {
        const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                             qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland";
        if (display.isEmpty() && !wayland) {
            problems += QStringLiteral("DISPLAY and WAYLAND_DISPLAY are both empty");
        } else {
            if (!display.isEmpty()) {
                const QString problem = XProblem(display);
                if (problem.isEmpty()) return {};
                problems += problem;
            }
            if (wayland) {
                const QString problem = WaylandProblem();
                if (problem.isEmpty()) return {};
                problems += problem;
            }
        }
    }
    if (problems.isEmpty()) return {};
    // The command as it was started, so that the hint works as typed: from a build folder the
    // program is not on PATH.
    const QString command = argc > 0 && std::strchr(argv[0], '/') != nullptr
                                ? QString::fromLocal8Bit(argv[0])
                                : QStringLiteral("dispcode");
    return QStringLiteral(
               "dispcode: no display to open: %1; start it in a desktop session or over ssh -X, "
               "or on a virtual X server: xvfb-run -a %2 (package xvfb)")
        .arg(problems.join(QStringLiteral("; ")), command);
#endif
}

QIcon Application::MainIcon() {
    // MAINICON is the 32-pixel drawing; the other sizes are the same drawing for panels and
    // title bars. Docks and menus take the 128- and 256-pixel ones from the installed icon
    // theme, by the desktop entry: read and sent to the window manager at every start, they
    // cost start-up 5 %.
    //
    // The drawings are read as PNG by name: left to guess the format, Qt would load every
    // image format plugin installed to ask each whether it reads the file, a millisecond of
    // start-up.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64}) {
        QImageReader reader(QStringLiteral(":/icons/dispcode-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

void Application::EndWithWindow(QWidget* window) {
#if !DISPCODE_X11
    // Elsewhere no other program can destroy the window.
    (void)window;
#else
    if (m_watch || platformName() != u"xcb") return;
    window->winId();
    m_watch = std::make_unique<WindowWatch>(window);
    installNativeEventFilter(m_watch.get());
#endif
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        ShowFailure(QString::fromUtf8(failure.what()));
    } catch (...) {
        ShowFailure(QStringLiteral("Unknown failure"));
    }
    return false;
}

void Application::ReportFailure(const QString& failure) {
    if (auto* application = qobject_cast<Application*>(QCoreApplication::instance())) {
        application->ShowFailure(failure);
    } else {
        qCritical("%s", qPrintable(failure));
    }
}

QString Application::TitleFor(const QString& programFile) {
    QString name = QFileInfo(programFile).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString Application::BoxText(const QString& failure) {
    if (!failure.isEmpty() && failure.back() > u'.') return failure + u'.';
    return failure;
}

void Application::ShowFailure(const QString& failure) {
    // The box waits until the event that failed has been unwound, so that no focus change or
    // key press is left half done under a modal loop.
    QMetaObject::invokeMethod(
        this,
        [this, text = BoxText(failure)] {
            QMessageBox box(QMessageBox::Critical, m_title, text, QMessageBox::Ok, activeWindow());
            box.exec();
        },
        Qt::QueuedConnection);
}

}  // namespace app
