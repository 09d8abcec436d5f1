#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

namespace mvt::test {

// Keeps a picture of the widget under the build folder's screenshots/, for a person to look at;
// no test compares it with a stored picture. False when it could not be written.
inline bool saveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = QStringLiteral(MVT_BINARY_DIR "/screenshots");
    return QDir().mkpath(folder) && widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace mvt::test
