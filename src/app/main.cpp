#include "app/AppDelegate.h"
#include "app/CustomApplication.h"
#include "app/ScreenTable.h"
#include "platform/CredentialStore.h"
#include "platform/SingleInstance.h"
#include "shell/ImageLibrary.h"
#include "shell/StartUpWindowController.h"

#include <QIcon>
#include <QTimer>

using namespace mvt;

int main(int argc, char **argv)
{
    CustomApplication application(argc, argv);
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    // A second start hands its link, or a plain reopen, to the program already running.
    SingleInstance instance;
    if (!instance.tryBecomePrimary())
        return SingleInstance::sendToPrimary(argument) ? 0 : 1;

    application.setWindowIcon(QIcon(ImageLibrary::pixmap(QStringLiteral("Icon.png"))));
    CredentialStore secrets;
    AppDelegate delegate(secrets);
    registerScreens(delegate);
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate, [&delegate] {
        const QWidget *window = delegate.startUpWindow() ? delegate.startUpWindow()->mainWindow() : nullptr;
        delegate.applicationShouldHandleReopen(window && window->isVisible() && !window->isMinimized());
    });
    QObject::connect(&instance, &SingleInstance::linkReceived, &delegate, &AppDelegate::handleGetURLEvent);
    if (!argument.isEmpty())
        instance.handleMessage(argument);

    QTimer::singleShot(0, &delegate, [&] {
        if (!delegate.applicationDidFinishLaunching()) {
            QCoreApplication::exit(1);
            return;
        }
        instance.setLaunchFinished();
    });
    return application.exec();
}
