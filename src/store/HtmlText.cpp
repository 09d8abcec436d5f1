#include "store/HtmlText.h"

namespace mvt {

QString HtmlText::fromPlainText(const QString &text)
{
    QString html = escaped(text);
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

QString HtmlText::escaped(const QString &text)
{
    QString html = text;
    // "&" goes first so the entities written for "<" and ">" are not escaped again.
    html.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    html.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    html.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return html;
}

} // namespace mvt
