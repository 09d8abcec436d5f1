#include "platform/MessageBoxAlerts.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

namespace mvt {

namespace {

QMessageBox::Icon iconOf(Alerts::Style style)
{
    switch (style) {
    case Alerts::Style::Warning:
        return QMessageBox::Warning;
    case Alerts::Style::Critical:
        return QMessageBox::Critical;
    case Alerts::Style::Informational:
        break;
    }
    return QMessageBox::Information;
}

// The window a panel belongs to: the program's main window once it is shown.
QWidget *mainWindow()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (qobject_cast<QMainWindow *>(window) && window->isVisible())
            return window;
    }
    return nullptr;
}

// The texts come from the service, from names the user typed and from file names: each label shows
// its characters, never markup (a link to follow, a picture to load). The labels exist once their
// texts are set.
void showLabelsAsPlainText(QMessageBox &box)
{
    for (QLabel *label : box.findChildren<QLabel *>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
}

// The window manager is asked for a title bar alone; a close request it offers anyway closes the box
// with its default answer. Set after the modality, which sets the window type and its controls anew.
void askForTitleBarOnly(QMessageBox &box)
{
    box.setWindowFlags((box.windowFlags() & Qt::WindowType_Mask) | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

} // namespace

bool MessageBoxAlerts::runPanel(Style style, const QString &title, const QString &text, const QString &defaultButton,
                                const QString &alternateButton)
{
    QMessageBox box(mainWindow());
    box.setWindowTitle(QStringLiteral("Morvantelo"));
    box.setWindowModality(Qt::ApplicationModal);
    askForTitleBarOnly(box);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(iconOf(style));
    box.setText(title);
    box.setInformativeText(text);
    showLabelsAsPlainText(box);
    QPushButton *defaultChoice = box.addButton(defaultButton, QMessageBox::AcceptRole);
    QPushButton *alternateChoice =
        alternateButton.isEmpty() ? nullptr : box.addButton(alternateButton, QMessageBox::ActionRole);
    box.setDefaultButton(defaultChoice);
    // Escape never picks the alternate answer.
    box.setEscapeButton(defaultChoice);
    box.exec();
    return alternateChoice && box.clickedButton() == alternateChoice;
}

void MessageBoxAlerts::showSheet(QWidget *window, Style style, const QString &message, const QString &button,
                                 SheetClosed closed)
{
    auto *box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Morvantelo"));
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    askForTitleBarOnly(*box);
    box->setTextFormat(Qt::PlainText);
    box->setIcon(iconOf(style));
    box->setText(message);
    showLabelsAsPlainText(*box);
    box->setDefaultButton(box->addButton(button, QMessageBox::AcceptRole));
    if (closed)
        QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed)](int) { closed(); });
    box->open();
}

} // namespace mvt
