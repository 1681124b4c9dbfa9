#include "app/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "app/cp1251_text.h"

namespace app {

namespace {

// QClipboard::setText returns nothing. On X11 the one sign that another client keeps the
// selection is this warning from the xcb plugin, so it is caught while the text is set.
constexpr QStringView kX11OwnerWarning = u"Cannot set X11 selection owner";

bool g_ownerRefused = false;
QtMessageHandler g_previousHandler = nullptr;

void CatchOwnerWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(kX11OwnerWarning)) {
        g_ownerRefused = true;
        return;
    }
    if (g_previousHandler != nullptr) g_previousHandler(type, context, message);
}

class OwnerWarningCatcher {
public:
    OwnerWarningCatcher() {
        g_ownerRefused = false;
        g_previousHandler = qInstallMessageHandler(CatchOwnerWarning);
    }
    ~OwnerWarningCatcher() { qInstallMessageHandler(g_previousHandler); }
    OwnerWarningCatcher(const OwnerWarningCatcher&) = delete;
    OwnerWarningCatcher& operator=(const OwnerWarningCatcher&) = delete;

    bool refused() const { return g_ownerRefused; }
};

}  // namespace

void SystemClipboard::PutText(std::string_view cp1251Text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) throw HandlerFailure(kClipboardFailure);
    const QString text = FromCp1251(cp1251Text);
    bool refused = false;
    {
        const OwnerWarningCatcher catcher;
        clipboard->setText(text, QClipboard::Clipboard);
        refused = catcher.refused();
    }
    // Reading back also catches a platform that drops the text without a word.
    if (refused || clipboard->text(QClipboard::Clipboard) != text) {
        throw HandlerFailure(kClipboardFailure);
    }
}

}  // namespace app
