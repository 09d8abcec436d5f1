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
        made->setPageMargins(QMarginsF(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints), QPageLayout::Point);
        return made;
    }();
    return *printer;
}

} // namespace mvt
