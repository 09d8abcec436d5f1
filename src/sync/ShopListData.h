/*
 * Holds one shopping list on its way between a reply, the store and the next message. Key, device
 * id and version are given at construction and have no setters, while status, name, comments and
 * items are filled in afterwards.
 */
#pragma once

#include "sync/ItemData.h"

#include <QList>
#include <QString>

#include <optional>

namespace mvt {

// A shopping list as a synchronization reply carries it (see RecipeData for the key and status).
class ShopListData
{
public:
    ShopListData(int primaryKey, const QString &devId, int syncVer, const std::optional<QString> &modif)
        : m_primaryKey(primaryKey), m_deviceId(devId), m_syncVersion(syncVer), m_modifiedSinceSync(modif)
    {}

    int primaryKey() const { return m_primaryKey; }
    const QString &deviceId() const { return m_deviceId; }
    int syncVersion() const { return m_syncVersion; }
    const std::optional<QString> &modifiedSinceSync() const { return m_modifiedSinceSync; }
    // SyncDataBuilderV2 writes a complete node for "M" or "D" and the empty text for other values
    // or none.
    void setModifiedSinceSync(const std::optional<QString> &status) { m_modifiedSinceSync = status; }

    // Absent and empty are distinct values here.
    const std::optional<QString> &name() const { return m_name; }
    const std::optional<QString> &comments() const { return m_comments; }
    void setName(const std::optional<QString> &value) { m_name = value; }
    void setComments(const std::optional<QString> &value) { m_comments = value; }

    // Gives the list's own items for changing in place; the reference is valid while this object
    // lives.
    QList<ItemData> &itemList() { return m_itemList; }
    const QList<ItemData> &itemList() const { return m_itemList; }

private:
    int m_primaryKey;
    QString m_deviceId;
    int m_syncVersion;
    std::optional<QString> m_modifiedSinceSync;
    std::optional<QString> m_name;
    std::optional<QString> m_comments;
    QList<ItemData> m_itemList;
};

} // namespace mvt
