#include "app/CustomApplication.h"
#include "app/ProgramLaunch.h"
#include "app/ScreenTable.h"
#include "platform/CredentialStore.h"
#include "shell/ImageLibrary.h"

#include <QIcon>

using namespace mvt;

int main(int argc, char **argv)
{
    CustomApplication application(argc, argv);
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    application.setWindowIcon(QIcon(ImageLibrary::pixmap(QStringLiteral("Icon.png"))));

    // A second start hands its link, or a plain reopen, to the program already running.
    CredentialStore secrets;
    ProgramLaunch launch(secrets, argument, &registerScreens);
    if (const std::optional<int> exitCode = launch.start())
        return *exitCode;
    return application.exec();
}
