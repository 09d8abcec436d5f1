/*
 * Checks device identifiers and makes new ones in a form that passes the check.
 */
#include "store/DeviceId.h"

#include <QRandomGenerator>

namespace mvt {

bool isValidDeviceId(const QString &deviceId)
{
    if (deviceId.isEmpty() || deviceId.size() > 64)
        return false;
    for (const QChar c : deviceId) {
        const char16_t u = c.unicode();
        // Explicit ranges, because QChar's own letter and digit tests also accept other alphabets.
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')))
            return false;
    }
    return true;
}

QString newDeviceIdentifier()
{
    // The mask keeps 48 bits, hence 12 digits; 0x1f is padded to 00000000001f.
    const quint64 random = QRandomGenerator::system()->generate64() & 0xffffffffffffULL;
    return QStringLiteral("%1").arg(random, 12, 16, QLatin1Char('0'));
}

} // namespace mvt
