#include "app/application.h"
#include "app/tform1.h"

#ifdef DISPCODE_EARLY_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <thread>
#endif

int main(int argc, char** argv) {
    if (const auto exitCode = app::Application::EndsBeforeStart(argc, argv)) return *exitCode;
#ifdef DISPCODE_EARLY_FONTCONFIG
    // Reading the system's font configuration is a large part of start-up, and the window needs
    // it for its first control; nothing of it needs the display, so it runs while Qt connects
    // to the display and loads the icon. Qt then finds it done.
    std::thread fontConfiguration([] { FcInit(); });
#endif
    app::Application application(argc, argv);
    application.setWindowIcon(app::Application::MainIcon());
#ifdef DISPCODE_EARLY_FONTCONFIG
    fontConfiguration.join();
#endif
    TForm1 Form1;
    Form1.show();
    application.EndWithWindow(&Form1);
    return application.exec();
}
