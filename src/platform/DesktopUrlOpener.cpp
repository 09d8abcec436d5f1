/*
 * Hands a URL to the desktop and logs a refusal, leaving any user name and password out.
 */
#include "platform/DesktopUrlOpener.h"

#include <QDebug>
#include <QDesktopServices>

namespace mvt {

bool DesktopUrlOpener::openUrl(const QUrl &url)
{
    if (QDesktopServices::openUrl(url))
        return true;
    qWarning().noquote() << "Could not open" << url.toDisplayString(QUrl::RemoveUserInfo);
    return false;
}

} // namespace mvt
