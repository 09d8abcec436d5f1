#include "app/CustomApplication.h"

#include "app/AppDelegate.h"
#include "store/DatabaseError.h"

namespace mvt {

CustomApplication::CustomApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Morvantelo"));
    setApplicationVersion(QString::fromLatin1(AppDelegate::kAppVersion));
    setDesktopFileName(QStringLiteral("morvantelo"));
    // Closing the main window keeps the program; starting it again brings the window back.
    setQuitOnLastWindowClosed(false);
}

bool CustomApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DatabaseError &error) {
        qCritical("%s", qPrintable(error.text()));
        databaseFailed(error);
        return true;
    }
}

// The alert is shown outside the failed handler's own code; a failure of the handler itself is only
// logged, so one failure never turns into a chain of alerts.
void CustomApplication::databaseFailed(const DatabaseError &error)
{
    if (!m_databaseFailureHandler)
        return;
    try {
        m_databaseFailureHandler(error);
    } catch (const DatabaseError &again) {
        qCritical("%s", qPrintable(again.text()));
    }
}

void CustomApplication::checkForUpdates()
{
    emit updateCheckRequested();
}

} // namespace mvt
