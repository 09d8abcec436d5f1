#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace mvt {

// The alerts and the file chooser the screens open. The program uses the standard dialogs; tests
// install a subclass that answers at once and records what was asked, so no nested loop runs.
class ScreenDialogs
{
public:
    virtual ~ScreenDialogs() = default;

    static ScreenDialogs &instance();
    // Null restores the standard dialogs; the caller keeps ownership.
    static void setInstance(ScreenDialogs *dialogs);

    // A warning with the message and one OK button, on the window of parent (a sheet there).
    virtual void showAlert(QWidget *parent, const QString &message);
    // An application-modal warning panel with a title, no message and its default button.
    virtual void showAlertPanel(QWidget *parent, const QString &title);
    // One existing file of the given extensions, or an empty text when the user cancelled.
    virtual QString chooseFile(QWidget *parent, const QString &title, const QStringList &extensions);
};

} // namespace mvt
