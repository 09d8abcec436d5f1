#pragma once

#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;

namespace mvt {

// The one print routine of the recipe and list screens: an HTML document laid out whole by
// QTextDocument and printed on the shared printer with 50-point margins, centred across the page.
class HtmlPrinter
{
public:
    // Sets the shared printer to the print layout (50-point margins), shows the print panel and, when
    // the user confirms, prints. False when the panel was cancelled.
    static bool printWithPanel(QWidget *parent, const QString &html);
    // Prints on a printer whose panel has already been answered.
    static void print(const QString &html, QPrinter &printer);

    // Qt's HTML layout reads a few attributes of the documents otherwise than browsers do; this turns
    // them into the forms it renders as meant ("105px" widths, an image tag broken by a stray "/").
    static QString adaptForTextLayout(const QString &html);

private:
    // An image file that is there but holds no picture would print as Qt's file icon stretched over
    // the image's box; a transparent image in its place leaves the box empty, at its size.
    static void blankUnreadableImages(QTextDocument &document);
};

} // namespace mvt
