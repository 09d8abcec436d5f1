#include "shell/PrintSettings.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>

namespace mvt {

QPrinter &PrintSettings::sharedPrinter()
{
    // Never destroyed: printing may run up to the last moment, and a printer must not outlive the
    // application object it was made under.
    static QPrinter *printer = [] {
        auto *made = new QPrinter(QPrinter::HighResolution);
        applyPrintLayout(*made);
        return made;
    }();
    return *printer;
}

QPrinter &PrintSettings::preparedPrinter()
{
    QPrinter &printer = sharedPrinter();
    applyPrintLayout(printer);
    return printer;
}

void PrintSettings::applyPrintLayout(QPrinter &printer)
{
    printer.setPageMargins(QMarginsF(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints), QPageLayout::Point);
}

} // namespace mvt
