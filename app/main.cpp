#include <QIcon>

#include "app/application.h"
#include "app/tform1.h"

int main(int argc, char** argv) {
    app::Application application(argc, argv);
    // MAINICON is the 32-pixel drawing; the larger ones are the same drawing for docks.
    QIcon icon;
    for (const int size : {32, 48, 256}) {
        icon.addFile(QStringLiteral(":/icons/dispcode-%1.png").arg(size), QSize(size, size));
    }
    application.setWindowIcon(icon);
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
