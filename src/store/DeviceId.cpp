#include "store/DeviceId.h"

namespace mvt {

bool isValidDeviceId(const QString &deviceId)
{
    if (deviceId.isEmpty() || deviceId.size() > 64)
        return false;
    for (const QChar c : deviceId) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')))
            return false;
    }
    return true;
}

} // namespace mvt
