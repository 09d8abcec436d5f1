#include "platform/XdgEmailComposer.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace mvt {

bool XdgEmailComposer::openMessage(const QString &mailtoUri)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!program.isEmpty() && QProcess::startDetached(program, {mailtoUri}))
        return true;
    if (QDesktopServices::openUrl(QUrl::fromEncoded(mailtoUri.toLatin1(), QUrl::StrictMode)))
        return true;
    // The URI holds the user's texts, so only the failure is logged.
    qWarning("No mail program could be asked to write the message");
    return false;
}

} // namespace mvt
