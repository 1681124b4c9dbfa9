#include "app/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "app/cp1251_text.h"

namespace app {

namespace {

// QClipboard::setText returns nothing; the clipboard itself is asked afterwards (PutText).
// The xcb plugin's warning when another client keeps the selection is a second sign, caught
// while the text is set; its wording may change with any Qt release.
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

// Whether the clipboard now gives `text` back: a client that kept it, or a platform that
// dropped the text, gives something else. Qt's own word on ownership cannot settle it: the xcb
// plugin reports the clipboard as owned from the moment it claims it, also when the X server
// ignored the claim.
bool Holds(const QClipboard& clipboard, const QString& text) {
    return clipboard.text(QClipboard::Clipboard) == text;
}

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
    if (refused || !Holds(*clipboard, text)) throw HandlerFailure(kClipboardFailure);
}

}  // namespace app
