#pragma once

#include <QPixmap>
#include <QString>

namespace mvt {

// The program's own images, looked up by the names the screens use: the exact name first, then the
// name with ".png" added, the extension compared without regard to case.
class ImageLibrary
{
public:
    static QPixmap pixmap(const QString &name);
    static QString resourcePath(const QString &name); // empty when there is no such image
};

} // namespace mvt
