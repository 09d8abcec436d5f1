#pragma once

#include "store/DeviceId.h"

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace mvt {

// A record's name everywhere in the protocol: the program's id and the device identifier of the
// computer that made the record, written "id,device".
struct RecordKey
{
    int id = 0;
    QString device;

    bool operator<(const RecordKey &other) const { return id != other.id ? id < other.id : device < other.device; }
    bool operator==(const RecordKey &other) const { return id == other.id && device == other.device; }

    QString text() const { return QString::number(id) + QLatin1Char(',') + device; }

    static bool isValidDevice(const QString &device) { return isValidDeviceId(device); }

    // A decimal id that fits an int.
    static std::optional<int> parseId(const QString &text)
    {
        static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,10}$"));
        if (!pattern.match(text).hasMatch())
            return std::nullopt;
        bool ok = false;
        const int value = text.toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    }

    // "integer,device identifier"; anything else is no key.
    static std::optional<RecordKey> parse(const QString &text)
    {
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        if (comma < 0)
            return std::nullopt;
        const std::optional<int> id = parseId(text.left(comma));
        const QString device = text.mid(comma + 1);
        if (!id || !isValidDevice(device))
            return std::nullopt;
        return RecordKey{*id, device};
    }
};

} // namespace mvt
