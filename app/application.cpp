#include "app/application.h"

// DISPCODE_X11: a desktop whose window systems are X11 and Wayland, where a display may be
// missing and another program may destroy the window. Windows and macOS have one window
// system of their own, there whenever a program runs in a session.
#if DISPCODE_X11
#include <xcb/xcb.h>
#endif

#include <QAbstractNativeEventFilter>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QList>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace app {

namespace {

// Qt chooses the platform itself (-platform, QT_QPA_PLATFORM, the session's window system) and,
// when none of them starts (no display, a display that does not answer, a platform plugin
// missing), ends the program through qFatal: a message of many lines and an abort. While the
// application is made, what Qt logs is held back; if Qt gives up, the program says in one line
// why, in Qt's words, and ends with 1; otherwise what was held goes out as Qt would have
// written it.
//
// Nothing looks at the display before Qt does: an X server started without -noreset, as
// xvfb-run starts it, resets when its last client leaves, and a connection made and dropped
// just before Qt's own would make Qt's fail in the reset.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QList<HeldMessage> g_heldMessages;
QString g_startCommand;
QtMessageHandler g_previousHandler = nullptr;

QString NoDisplayLine(const QString& reasons, const QString& command) {
    return QStringLiteral(
               "dispcode: no display to open: %1; start it in a desktop session or over ssh -X, "
               "or on a virtual X server: xvfb-run -a %2 (package xvfb)")
        .arg(reasons, command);
}

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        g_heldMessages.append({type, QByteArray(context.category), text});
        return;
    }
    QStringList reasons;
    for (const HeldMessage& held : std::as_const(g_heldMessages)) {
        if (held.type == QtWarningMsg || held.type == QtCriticalMsg) reasons += held.text.trimmed();
    }
    if (reasons.isEmpty()) reasons += text.section(u'\n', 0, 0).trimmed();
    std::fprintf(stderr, "%s\n",
                 qPrintable(NoDisplayLine(reasons.join(QStringLiteral("; ")), g_startCommand)));
    std::fflush(stderr);
    std::_Exit(1);
}

#if DISPCODE_X11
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
    : QApplication(HoldStartMessages(argc, argv), argv), m_title(TitleFor(applicationFilePath())) {
    qInstallMessageHandler(g_previousHandler);
    for (const HeldMessage& held : std::as_const(g_heldMessages)) {
        const QMessageLogContext context(
            nullptr, 0, nullptr, held.category.isEmpty() ? nullptr : held.category.constData());
        qt_message_output(held.type, context, held.text);
    }
    g_heldMessages.clear();
    setApplicationVersion(QStringLiteral(DISPCODE_VERSION));
    setDesktopFileName(QString::fromLatin1(kDesktopId));
}

int& Application::HoldStartMessages(int& argc, char** argv) {
    // The command as it was started, so that the hint works as typed: from a build folder the
    // program is not on PATH.
    g_startCommand = argc > 0 && std::strchr(argv[0], '/') != nullptr
                         ? QString::fromLocal8Bit(argv[0])
                         : QStringLiteral("dispcode");
    g_previousHandler = qInstallMessageHandler(HoldStartMessage);
    return argc;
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
    return std::nullopt;
}

QIcon Application::MainIcon() {
    // MAINICON is the 32-pixel drawing; the other sizes are the same drawing for panels and
    // title bars. Docks and menus take the 128- and 256-pixel ones from the installed icon
    // theme, by the desktop entry: read and sent to the window manager at every start, they
    // would slow every start for a picture the window never shows.
    //
    // The drawings are read as PNG by name: left to guess the format, Qt would load every
    // image format plugin installed to ask each whether it reads the file.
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
