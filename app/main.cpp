#include <QIcon>

#include "app/application.h"
#include "app/tform1.h"

int main(int argc, char** argv) {
    app::Application application(argc, argv);
    // MAINICON is the 32-pixel drawing, the 48-pixel one the same drawing for task bars. The
    // 256-pixel one is only installed, for menus and docks, which take it from the desktop
    // entry: read and sent to the window manager at every start, it cost start-up 4 %.
    QIcon icon;
    for (const int size : {32, 48}) {
        icon.addFile(QStringLiteral(":/icons/dispcode-%1.png").arg(size), QSize(size, size));
    }
    application.setWindowIcon(icon);
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
