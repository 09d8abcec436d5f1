#include "sync/Formatters.h"

#include <QByteArray>
#include <QUrl>

namespace mvt {

namespace {

// Characters a URL may hold as they are besides the unreserved ones: the reserved characters other
// than the four that separate form fields or stand for a space ("&", ";", "/", "+").
const QByteArray keptInUrl = QByteArrayLiteral("!*'()?:@=$,");

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x000a && u <= 0x000d) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

QString trimNewlines(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isNewline(text.at(begin)))
        ++begin;
    while (end > begin && isNewline(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString Formatters::formatStringForURL(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keptInUrl));
}

QString Formatters::formatStringForXmlTagContent(const QString &text)
{
    QString escaped = trimNewlines(text);
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return escaped;
}

QString Formatters::formatStringForXmlAttribute(const QString &text)
{
    QString escaped = formatStringForXmlTagContent(text);
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    escaped.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    return escaped;
}

} // namespace mvt
