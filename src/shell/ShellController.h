#pragma once

#include <QString>

namespace mvt {

class Screen;

// What the shell's widgets ask of the one application controller. The controller (AppDelegate)
// sits above the shell and installs itself here, so widgets can reach it without depending on it.
class ShellController
{
public:
    virtual ~ShellController() = default;

    static ShellController *instance();
    static void setInstance(ShellController *controller);

    virtual void changeViewWithTag(int tag) = 0;
    virtual void changeViewWithTag(int tag, int param) = 0;
    virtual void changeViewWithTag(int tag, int origin, int param) = 0;
    virtual void closeChild(int tag) = 0;
    virtual void secundaryWindowsClosed() = 0;
    virtual void userRequest(int buttonTag) = 0;
    virtual void checkForUpdates() = 0;

    virtual QString appLanguage() const = 0;
    virtual QString appVersion() const = 0;
    virtual Screen *currentScreen() const = 0;
};

} // namespace mvt
