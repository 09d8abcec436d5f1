/*
 * Makes a flat button whose style sheet also removes background, border and outline, leaving its
 * click area and accessible name.
 */
#include "shell/TransparentButton.h"

#include <QPushButton>

namespace mvt {

QPushButton *transparentButton(const QString &accessibleName, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; outline: none; }"));
    button->setAccessibleName(accessibleName);
    return button;
}

} // namespace mvt
