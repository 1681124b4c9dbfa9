#include "app/application.h"
#include "app/tform1.h"

int main(int argc, char** argv) {
    if (const auto exitCode = app::Application::EndsBeforeStart(argc, argv)) return *exitCode;
    app::Application application(argc, argv);
    application.setWindowIcon(app::Application::MainIcon());
    TForm1 Form1;
    Form1.show();
    application.EndWithWindow(&Form1);
    return application.exec();
}
