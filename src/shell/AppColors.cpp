/*
 * Folds the leading hexadecimal digits of a string into one number and takes the three lowest
 * bytes as an opaque colour.
 */
#include "shell/AppColors.h"

namespace mvt {

namespace {
int hexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}
} // namespace

QColor AppColors::colorWithHexColorString(const QString &hexColor)
{
    // Digits fill from the right, so "FF" alone gives pure blue, and of eight digits the first two
    // are shifted past the red byte and have no effect.
    constexpr quint64 kLargest = 0xFFFFFFFFu;
    quint64 value = 0;
    for (const QChar c : hexColor) {
        const int digit = hexDigit(c);
        if (digit < 0)
            break;
        // A number too large for 32 bits stays at the largest one instead of wrapping around.
        value = qMin(kLargest, (value << 4) | static_cast<quint64>(digit));
    }
    const auto component = [value](int shift) { return static_cast<float>((value >> shift) & 0xFF) / 255.0f; };
    return QColor::fromRgbF(component(16), component(8), component(0), 1.0f);
}

} // namespace mvt
