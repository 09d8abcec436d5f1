#pragma once

#include <QUrl>

#include <memory>

namespace mvt {

class PollTimer;
struct UpdatePanel;

// What the update check needs of the desktop, all on the main thread. The program shows real
// application-modal panels; tests answer them.
class UpdaterUi
{
public:
    virtual ~UpdaterUi() = default;
    // Shows the panel and returns once it is closed; true when its alternate button was pressed.
    virtual bool runPanel(const UpdatePanel &panel) = 0;
    virtual void openUrl(const QUrl &url) = 0;
    virtual std::unique_ptr<PollTimer> createPollTimer() = 0;
};

} // namespace mvt
