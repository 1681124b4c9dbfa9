#include <QIcon>

#include "app/application.h"
#include "app/tform1.h"

#ifdef DISPCODE_EARLY_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <thread>
#endif

int main(int argc, char** argv) {
#ifdef DISPCODE_EARLY_FONTCONFIG
    // Reading the system's font configuration is a quarter of start-up, and the window needs it
    // for its first control; nothing of it needs the display, so it runs while Qt connects to
    // the display and loads the icon. Qt then finds it done.
    std::thread fontConfiguration([] { FcInit(); });
#endif
    app::Application application(argc, argv);
    // MAINICON is the 32-pixel drawing, the 48-pixel one the same drawing for task bars. The
    // 256-pixel one is only installed, for menus and docks, which take it from the desktop
    // entry: read and sent to the window manager at every start, it cost start-up 4 %.
    QIcon icon;
    for (const int size : {32, 48}) {
        icon.addFile(QStringLiteral(":/icons/dispcode-%1.png").arg(size), QSize(size, size));
    }
    application.setWindowIcon(icon);
#ifdef DISPCODE_EARLY_FONTCONFIG
    fontConfiguration.join();
#endif
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
