#include "shell/ScreenDialogs.h"

#include "texts/Resource.h"

#include <QFileDialog>
#include <QMessageBox>

namespace mvt {

namespace {
ScreenDialogs *g_dialogs = nullptr;
}

ScreenDialogs &ScreenDialogs::instance()
{
    static ScreenDialogs standard;
    return g_dialogs ? *g_dialogs : standard;
}

void ScreenDialogs::setInstance(ScreenDialogs *dialogs)
{
    g_dialogs = dialogs;
}

void ScreenDialogs::showAlert(QWidget *parent, const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::NoButton,
                                parent ? parent->window() : nullptr);
    box->setTextFormat(Qt::PlainText);
    box->addButton(Resource::Form_OK(), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

void ScreenDialogs::showAlertPanel(QWidget *parent, const QString &title)
{
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::Ok, parent ? parent->window() : nullptr);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString ScreenDialogs::chooseFile(QWidget *parent, const QString &title, const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    return QFileDialog::getOpenFileName(parent ? parent->window() : nullptr, title, QString(),
                                        QStringLiteral("%1 (%2)").arg(title, patterns.join(QLatin1Char(' '))));
}

} // namespace mvt
