/*
 * Forwards the updater's panels, links and timer requests to the platform layer and keeps no state
 * of its own.
 */
#include "app/DesktopUpdaterUi.h"

#include "platform/Alerts.h"
#include "platform/ModalSafeTimer.h"
#include "platform/UrlOpener.h"
#include "sync/UpdatePanel.h"

namespace mvt {

bool DesktopUpdaterUi::runPanel(const UpdatePanel &panel)
{
    // The answer of the alert goes back to the updater unchanged.
    return Alerts::current().runPanel(Alerts::Style::Informational, panel.title, panel.text, panel.defaultButton,
                                      panel.alternateButton);
}

void DesktopUpdaterUi::openUrl(const QUrl &url)
{
    UrlOpener::current().openUrl(url);
}

std::unique_ptr<PollTimer> DesktopUpdaterUi::createPollTimer()
{
    return std::make_unique<ModalSafeTimer>();
}

} // namespace mvt
