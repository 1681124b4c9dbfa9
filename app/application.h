#pragma once

#include <QApplication>
#include <QString>

namespace app {

// The place where a failure inside any handler ends up: it is shown in the standard error box
// and the event loop goes on. No exception crosses Qt's event loop.
class Application final : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The title of the error box: the program file's name without its folder, cut at its first
    // full stop, its first character as it is and the rest in lower case.
    static QString TitleFor(const QString& programFile);
    // A full stop is appended when the last character sorts after it.
    static QString BoxText(const QString& failure);

    QString title() const { return m_title; }

private:
    void ShowFailure(const QString& failure);

    QString m_title;
};

}  // namespace app
