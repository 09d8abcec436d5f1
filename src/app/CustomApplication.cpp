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
        return true;
    }
}

void CustomApplication::checkForUpdates()
{
    emit updateCheckRequested();
}

} // namespace mvt
