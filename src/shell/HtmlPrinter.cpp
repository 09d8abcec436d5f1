#include "shell/HtmlPrinter.h"

#include "shell/MenuDialogs.h"
#include "shell/PrintSettings.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>

namespace mvt {

bool HtmlPrinter::printWithPanel(QWidget *parent, const QString &html)
{
    QPrinter &printer = PrintSettings::preparedPrinter();
    if (!MenuDialogs::instance().runPrintPanel(parent, printer))
        return false;
    print(html, printer);
    return true;
}

QString HtmlPrinter::adaptForTextLayout(const QString &html)
{
    QString adapted = html;
    // Lengths in pixels are plain numbers to Qt; with the unit left on they are dropped.
    static const QRegularExpression pixels(QStringLiteral("(width|height)='(\\d+)px'"));
    adapted.replace(pixels, QStringLiteral("\\1='\\2'"));
    // "<img src='...'/ border=0 ...>": the slash would end the tag's attributes before the size.
    static const QRegularExpression strayClose(QStringLiteral("(<img [^>]*?')/ "));
    adapted.replace(strayClose, QStringLiteral("\\1 "));
    return adapted;
}

void HtmlPrinter::print(const QString &html, QPrinter &printer)
{
    QTextDocument document;
    // Laid out for the printer itself, so fonts, pixel widths and images take their printed sizes.
    document.documentLayout()->setPaintDevice(&printer);
    document.setHtml(adaptForTextLayout(html));
    const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    document.setPageSize(page);

    // Centred across the page: the document is only as wide as its widest line needs.
    const double used = std::min(document.idealWidth(), page.width());
    const double left = (page.width() - used) / 2;

    QPainter painter(&printer);
    for (int number = 0; number < document.pageCount(); ++number) {
        if (number > 0)
            printer.newPage();
        painter.save();
        const QRectF slice(0, number * page.height(), page.width(), page.height());
        painter.translate(left, -slice.top());
        document.drawContents(&painter, slice);
        painter.restore();
    }
}

} // namespace mvt
