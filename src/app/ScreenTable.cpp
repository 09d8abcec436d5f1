#include "app/ScreenTable.h"

#include "recipes/RecipeScreens.h"

namespace mvt {

void registerScreens(AppDelegate &app)
{
    RecipeScreens::registerScreens(app);
}

} // namespace mvt
