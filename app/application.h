#pragma once

#include <QApplication>
#include <QString>

namespace app {

// The place where a failure inside any handler ends up: it is shown in the standard error box
// and the event loop goes on. The window hands its handlers' failures over before they leave
// the handler (Qt's own code is not built to be unwound through); notify() catches whatever
// else would cross the event loop.
class Application final : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows a handler's failure in the error box once the event that failed is done with.
    static void ReportFailure(const QString& failure);

    // The title of the error box: the program file's name without its folder, cut at its first
    // full stop, its first character as it is and the rest in lower case.
    static QString TitleFor(const QString& programFile);
    // A full stop is appended when the last character sorts after it.
    static QString BoxText(const QString& failure);

private:
    void ShowFailure(const QString& failure);

    QString m_title;
};

}  // namespace app
