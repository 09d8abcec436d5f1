/*
 * Shows alerts and the file chooser through one replaceable object, so that callers needn't know
 * whether the standard dialogs or a test's double answers them.
 */
#include "shell/ScreenDialogs.h"

#include "platform/Alerts.h"
#include "texts/Resource.h"

#include <QFileDialog>

namespace mvt {

namespace {
ScreenDialogs *g_dialogs = nullptr;
}

ScreenDialogs &ScreenDialogs::instance()
{
    static ScreenDialogs standard;
    // The standard object stands in until a double is installed and again after
    // setInstance(nullptr).
    return g_dialogs ? *g_dialogs : standard;
}

void ScreenDialogs::setInstance(ScreenDialogs *dialogs)
{
    g_dialogs = dialogs;
}

// The program's alerts draw both; the screens' own double answers them in the tests.
void ScreenDialogs::showAlert(QWidget *parent, const QString &message)
{
    Alerts::current().showSheet(parent ? parent->window() : nullptr, Alerts::Style::Warning, message,
                                Resource::Form_OK());
}

void ScreenDialogs::showAlertPanel(QWidget *, const QString &title)
{
    Alerts::current().runPanel(Alerts::Style::Warning, title, QString(), Resource::Form_OK(), QString());
}

QString ScreenDialogs::chooseFile(QWidget *parent, const QString &title, const QStringList &extensions)
{
    QStringList patterns;
    // Extensions come without a dot: "png" and "jpg" under the title "Picture" give the filter
    // "Picture (*.png *.jpg)".
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    return QFileDialog::getOpenFileName(parent ? parent->window() : nullptr, title, QString(),
                                        QStringLiteral("%1 (%2)").arg(title, patterns.join(QLatin1Char(' '))));
}

} // namespace mvt
