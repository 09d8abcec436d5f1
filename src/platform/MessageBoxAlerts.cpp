#include "platform/MessageBoxAlerts.h"

#include <QMessageBox>
#include <QPushButton>

namespace mvt {

namespace {

QMessageBox::Icon iconOf(Alerts::Style style)
{
    return style == Alerts::Style::Warning ? QMessageBox::Warning : QMessageBox::Information;
}

} // namespace

bool MessageBoxAlerts::runPanel(Style style, const QString &title, const QString &text, const QString &defaultButton,
                                const QString &alternateButton)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Morvantelo"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(iconOf(style));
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

void MessageBoxAlerts::showSheet(QWidget *window, Style style, const QString &message, const QString &button,
                                 SheetClosed closed)
{
    auto *box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Morvantelo"));
    box->setTextFormat(Qt::PlainText);
    box->setIcon(iconOf(style));
    box->setText(message);
    box->setDefaultButton(box->addButton(button, QMessageBox::AcceptRole));
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    if (closed)
        QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed)](int) { closed(); });
    box->open();
}

} // namespace mvt
