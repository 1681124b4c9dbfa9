#include "app/application.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QMetaObject>
#include <exception>

namespace app {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), m_title(TitleFor(applicationFilePath())) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        ShowFailure(QString::fromUtf8(failure.what()));
    } catch (...) {
        ShowFailure(QStringLiteral("Unknown failure"));
    }
    return false;
}

void Application::ReportFailure(const QString& failure) {
    if (auto* application = qobject_cast<Application*>(QCoreApplication::instance())) {
        application->ShowFailure(failure);
    } else {
        qCritical("%s", qPrintable(failure));
    }
}

QString Application::TitleFor(const QString& programFile) {
    QString name = QFileInfo(programFile).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString Application::BoxText(const QString& failure) {
    if (!failure.isEmpty() && failure.back() > u'.') return failure + u'.';
    return failure;
}

void Application::ShowFailure(const QString& failure) {
    // The box waits until the event that failed has been unwound, so that no focus change or
    // key press is left half done under a modal loop.
    QMetaObject::invokeMethod(
        this,
        [this, text = BoxText(failure)] {
            QMessageBox box(QMessageBox::Critical, m_title, text, QMessageBox::Ok, activeWindow());
            box.exec();
        },
        Qt::QueuedConnection);
}

}  // namespace app
