#pragma once

#include "sync/UpdaterUi.h"

namespace mvt {

// The update check's panels as the program's alerts, its download page in the browser, and a poll
// timer that stands still while a panel is open.
class DesktopUpdaterUi : public UpdaterUi
{
public:
    bool runPanel(const UpdatePanel &panel) override;
    void openUrl(const QUrl &url) override;
    std::unique_ptr<PollTimer> createPollTimer() override;
};

} // namespace mvt
