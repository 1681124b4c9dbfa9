// The yardstick for start-up time and memory: the least a Qt Widgets program can show, one
// window with one label.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Form1"));
    label.resize(542, 427);
    label.show();
    return application.exec();
}
