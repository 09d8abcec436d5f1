#include "shell/HtmlPrinter.h"

#include "shell/MenuDialogs.h"
#include "shell/PrintSettings.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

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

void HtmlPrinter::blankUnreadableImages(QTextDocument &document)
{
    QImage blank(1, 1, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QUrl address(format.toImageFormat().name());
            if (address.isLocalFile() && QImage(address.toLocalFile()).isNull())
                document.addResource(QTextDocument::ImageResource, address, blank);
        }
    }
}

void HtmlPrinter::print(const QString &html, QPrinter &printer)
{
    QTextDocument document;
    // Laid out for the printer itself, so fonts, pixel widths and images take their printed sizes; the
    // base font is a browser's medium one.
    document.documentLayout()->setPaintDevice(&printer);
    document.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    document.setHtml(adaptForTextLayout(html));
    blankUnreadableImages(document);
    const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    document.setPageSize(page);

    // Columns of fixed widths wider than the page are printed smaller rather than cut off.
    double scale = 1;
    if (document.idealWidth() > page.width()) {
        scale = page.width() / document.idealWidth();
        document.setPageSize(page / scale);
    }
    const QSizeF laidOut = page / scale;
    // Centred across the page: the document is only as wide as its widest line needs.
    const double left = (laidOut.width() - std::min(document.idealWidth(), laidOut.width())) / 2;

    QPainter painter(&printer);
    painter.scale(scale, scale);
    for (int number = 0; number < document.pageCount(); ++number) {
        if (number > 0)
            printer.newPage();
        painter.save();
        const QRectF slice(0, number * laidOut.height(), laidOut.width(), laidOut.height());
        painter.translate(left, -slice.top());
        document.drawContents(&painter, slice);
        painter.restore();
    }
}

} // namespace mvt
