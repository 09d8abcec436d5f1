#pragma once

#include "platform/UrlOpener.h"

namespace mvt {

// The user's browser, through the desktop's URL handlers (xdg-open and the portal).
class DesktopUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override;
};

} // namespace mvt
