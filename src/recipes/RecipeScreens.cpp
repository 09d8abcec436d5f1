#include "recipes/RecipeScreens.h"

#include "recipes/RecipeListView.h"
#include "shell/StartUpWindowController.h"

namespace mvt {

void RecipeScreens::registerScreens(AppDelegate &app)
{
    StartUpWindowController::registerScreen(
        RecipeListView::kViewTag, StartUpWindowController::PlainFactory([&app] { return new RecipeListView(app); }));
}

} // namespace mvt
