/*
 * Hands out the object that opens the menu bar's panels: an installed replacement if there is one,
 * otherwise a standard object built on first use.
 */
#include "shell/MenuDialogs.h"

#include "platform/Alerts.h"
#include "texts/Resource.h"

#include <QDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>

namespace mvt {

namespace {
// Not owned: an installed object must stay alive until it is replaced or reset with null.
MenuDialogs *g_dialogs = nullptr;
}

MenuDialogs &MenuDialogs::instance()
{
    static MenuDialogs standard;
    return g_dialogs ? *g_dialogs : standard;
}

void MenuDialogs::setInstance(MenuDialogs *dialogs)
{
    g_dialogs = dialogs;
}

// The program's own panel: titled only, its texts plain.
void MenuDialogs::showAbout(QWidget *, const QString &title, const QString &text)
{
    Alerts::current().runPanel(Alerts::Style::Informational, title, text, Resource::Form_OK(), QString());
}

void MenuDialogs::runPageLayout(QWidget *parent, QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, parent);
    // The result is not needed, because an accepted dialog writes its settings into the printer
    // itself.
    dialog.exec();
}

bool MenuDialogs::runPrintPanel(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace mvt
