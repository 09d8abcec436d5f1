#include "shell/MenuDialogs.h"

#include <QDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>

namespace mvt {

namespace {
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

void MenuDialogs::showAbout(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::about(parent, title, text);
}

void MenuDialogs::runPageLayout(QWidget *parent, QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, parent);
    dialog.exec();
}

bool MenuDialogs::runPrintPanel(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace mvt
