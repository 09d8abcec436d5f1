#pragma once

namespace mvt {

class AppDelegate;

// The one place where the screens of the folders above the controller join the main window's
// switch table; main calls it before the launch, and so do the tests that launch the program.
void registerScreens(AppDelegate &app);

} // namespace mvt
