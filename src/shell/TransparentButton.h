#pragma once

class QPushButton;
class QString;
class QWidget;

namespace mvt {

// A push button that draws nothing: the pictures of the tile under it show through and it only
// takes the clicks. Its name is what assistive tools read, since it shows no text.
QPushButton *transparentButton(const QString &accessibleName, QWidget *parent);

} // namespace mvt
