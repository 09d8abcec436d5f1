#include "service/LinkKey.h"

namespace mvt {

std::optional<LinkKey> LinkKey::parse(const QString &text)
{
    QString rest = text;
    QString language;
    // The short form ends with the decimal id; anything else at the end is the language code.
    qsizetype dash = rest.lastIndexOf(QLatin1Char('-'));
    if (dash < 0)
        return std::nullopt;
    if (!RecordKey::parseId(rest.mid(dash + 1))) {
        language = rest.mid(dash + 1);
        rest.truncate(dash);
        dash = rest.lastIndexOf(QLatin1Char('-'));
        if (dash < 0 || language.isEmpty())
            return std::nullopt;
    }
    const std::optional<int> id = RecordKey::parseId(rest.mid(dash + 1));
    rest.truncate(dash);
    const qsizetype deviceDash = rest.lastIndexOf(QLatin1Char('-'));
    if (!id || deviceDash <= 0)
        return std::nullopt;
    const QString device = rest.mid(deviceDash + 1);
    if (!RecordKey::isValidDevice(device))
        return std::nullopt;
    return LinkKey{rest.left(deviceDash), RecordKey{*id, device}, language};
}

} // namespace mvt
