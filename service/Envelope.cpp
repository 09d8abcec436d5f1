/*
 * Joins the parts of a web method's reply and wraps them in XML; success and failure only choose
 * the flag and what make is given.
 */
#include "service/Envelope.h"

#include "sync/Formatters.h"

namespace mvt {

QByteArray Envelope::make(bool success, const QString &message, const QString &payload)
{
    // The program splits at the first three "|", so the message must not hold one.
    QString safeMessage = message;
    safeMessage.replace(QLatin1Char('|'), QLatin1Char('/'));
    // The payload may hold "|": message "a|b" and payload "x|y" give "true||a/b|x|y", whose fourth
    // part is still "x|y" whole.
    const QString inner = (success ? QLatin1String("true") : QLatin1String("false")) + QLatin1String("||") +
                          safeMessage + QLatin1Char('|') + payload;
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><string>") +
           Formatters::formatStringForXmlTagContent(inner).toUtf8() + QByteArrayLiteral("</string>");
}

QByteArray Envelope::success(const QString &payload, const QString &message)
{
    return make(true, message, payload);
}

QByteArray Envelope::failure(const QString &message)
{
    return make(false, message);
}

} // namespace mvt
