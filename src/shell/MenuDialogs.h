#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace mvt {

// The panels the menu bar opens. The program uses these standard dialogs; tests install a
// subclass that answers at once, so no nested event loop runs.
class MenuDialogs
{
public:
    virtual ~MenuDialogs() = default;

    static MenuDialogs &instance();
    // Null restores the standard dialogs; the caller keeps ownership.
    static void setInstance(MenuDialogs *dialogs);

    virtual void showAbout(QWidget *parent, const QString &title, const QString &text);
    virtual void runPageLayout(QWidget *parent, QPrinter &printer);
    // True when the user chose to print.
    virtual bool runPrintPanel(QWidget *parent, QPrinter &printer);
};

} // namespace mvt
