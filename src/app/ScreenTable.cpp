#include "app/ScreenTable.h"

#include "app/AppDelegate.h"
#include "lists/ListScreens.h"
#include "online/AccountSettings.h"
#include "online/RecipeSharingController.h"
#include "online/RequestUserView.h"
#include "online/SyncOptionsView.h"
#include "recipes/RecipeScreens.h"
#include "shell/ModalWindowController.h"
#include "shell/StartUpWindowController.h"

namespace mvt {

void registerScreens(AppDelegate &app)
{
    RecipeScreens::registerScreens(app);
    RecipeSharingController::registerActions(app);
    StartUpWindowController::registerScreen(AccountSettings::kViewTag,
                                            StartUpWindowController::PlainFactory([] { return new AccountSettings; }));
    ListScreens::registerScreens(app);
    StartUpWindowController::registerScreen(SyncOptionsView::kViewTag, [&app]() -> Screen * {
        return new SyncOptionsView(
            app.syncEngine(), app.responsesParser(), [&app] { return app.connectedToNetwork(); },
            [&app] {
                app.inspectOptions();
                return !app.accountPasswordUnreadable();
            });
    });
    ModalWindowController::registerPrompt([](const QString &message, const QString &option1, const QString &option2) {
        return new RequestUserView(message, option1, option2);
    });
}

} // namespace mvt
