/*
 * Builds a percent-encoded mailto URI and passes it to the installed composer, or to the desktop's
 * when none is installed.
 */
#include "platform/MailComposer.h"

#include "platform/XdgEmailComposer.h"

#include <QUrl>

namespace mvt {

namespace {

MailComposer *installed = nullptr;

} // namespace

QString MailComposer::mailtoUri(const QString &subject, const QString &body)
{
    // A subject "Salt & oil" becomes "Salt%20%26%20oil", so its ampersand cannot start another
    // field.
    return QLatin1String("mailto:?subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)) +
           QLatin1String("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
}

bool MailComposer::composeMessage(const QString &subject, const QString &body)
{
    return current().openMessage(mailtoUri(subject, body));
}

MailComposer &MailComposer::current()
{
    static XdgEmailComposer desktop;
    return installed ? *installed : desktop;
}

void MailComposer::setCurrent(MailComposer *composer)
{
    installed = composer;
}

} // namespace mvt
