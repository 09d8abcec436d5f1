#pragma once

#include <QColor>
#include <QString>

namespace mvt {

// The program writes its colours as six hexadecimal digits ("333333", "8DCCCC").
class AppColors
{
public:
    AppColors() = delete;

    // Reads leading hexadecimal digits only (no "#"); anything unreadable is black.
    static QColor colorWithHexColorString(const QString &hexColor);
};

} // namespace mvt
