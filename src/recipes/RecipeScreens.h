#pragma once

namespace mvt {

class AppDelegate;

// Puts the recipe screens into the main window's switch table.
class RecipeScreens
{
public:
    static void registerScreens(AppDelegate &app);
};

} // namespace mvt
