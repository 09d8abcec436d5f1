#include "platform/MessageBoxAlerts.h"

#include <QMessageBox>
#include <QPushButton>

namespace mvt {

bool MessageBoxAlerts::runPanel(const QString &title, const QString &text, const QString &defaultButton,
                                const QString &alternateButton)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Morvantelo"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QMessageBox::Information);
    box.setText(title);
    box.setInformativeText(text);
    QPushButton *defaultChoice = box.addButton(defaultButton, QMessageBox::AcceptRole);
    QPushButton *alternateChoice =
        alternateButton.isEmpty() ? nullptr : box.addButton(alternateButton, QMessageBox::ActionRole);
    box.setDefaultButton(defaultChoice);
    // Escape never picks the alternate answer.
    box.setEscapeButton(defaultChoice);
    box.exec();
    return alternateChoice && box.clickedButton() == alternateChoice;
}

void MessageBoxAlerts::showSheet(QWidget *window, Style style, const QString &message, const QString &button)
{
    auto *box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Morvantelo"));
    box->setTextFormat(Qt::PlainText);
    box->setIcon(style == Style::Warning ? QMessageBox::Warning : QMessageBox::Information);
    box->setText(message);
    box->setDefaultButton(box->addButton(button, QMessageBox::AcceptRole));
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

} // namespace mvt
