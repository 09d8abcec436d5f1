#include "app/ScreenTable.h"

#include "lists/ListScreens.h"
#include "online/AccountSettings.h"
#include "online/RecipeSharingController.h"
#include "recipes/RecipeScreens.h"
#include "shell/StartUpWindowController.h"

namespace mvt {

void registerScreens(AppDelegate &app)
{
    RecipeScreens::registerScreens(app);
    RecipeSharingController::registerActions(app);
    StartUpWindowController::registerScreen(AccountSettings::kViewTag,
                                            StartUpWindowController::PlainFactory([] { return new AccountSettings; }));
    ListScreens::registerScreens(app);
}

} // namespace mvt
