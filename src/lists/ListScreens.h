#pragma once

namespace mvt {

class AppDelegate;

// Puts the shopping-list screens into the main window's switch table and the target-list picker
// where the recipe screen's List tile finds it.
class ListScreens
{
public:
    static void registerScreens(AppDelegate &app);
};

} // namespace mvt
