#pragma once

#include "shell/ShellController.h"

#include <QList>

namespace mvt::test {

// Stands in for the application controller (the test installs it): records what the widgets asked
// of it and answers with fixed values the test may change.
class RecordingController : public ShellController
{
public:
    void changeViewWithTag(int tag) override { switches << tag; }
    void changeViewWithTag(int, int) override {}
    void changeViewWithTag(int, int, int) override {}
    void closeChild(int) override {}
    void secundaryWindowsClosed() override { ++closings; }
    void userRequest(int) override {}
    void checkForUpdates() override { ++updateChecks; }
    QString appLanguage() const override { return language; }
    QString appVersion() const override { return QStringLiteral("1.2.2"); }
    Screen *currentScreen() const override { return screen; }

    QList<int> switches;
    int closings = 0;
    int updateChecks = 0;
    QString language = QStringLiteral("en");
    Screen *screen = nullptr;
};

} // namespace mvt::test
