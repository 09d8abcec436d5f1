#pragma once

#include <QString>

#include <optional>

namespace mvt {

// What every record of a synchronization reply carries: its key, the server's version and the
// status code ("U", "M", "D", "MS", "MM", "DM" or "MD"), which the engine and the conflict choices change.
class SyncRecordData
{
public:
    SyncRecordData(int primaryKey, const QString &devId, int syncVer, const std::optional<QString> &modif)
        : m_primaryKey(primaryKey), m_deviceId(devId), m_syncVersion(syncVer), m_modifiedSinceSync(modif)
    {}

    int primaryKey() const { return m_primaryKey; }
    const QString &deviceId() const { return m_deviceId; }
    int syncVersion() const { return m_syncVersion; }
    const std::optional<QString> &modifiedSinceSync() const { return m_modifiedSinceSync; }
    void setModifiedSinceSync(const std::optional<QString> &status) { m_modifiedSinceSync = status; }

private:
    int m_primaryKey;
    QString m_deviceId;
    int m_syncVersion;
    std::optional<QString> m_modifiedSinceSync;
};

} // namespace mvt
