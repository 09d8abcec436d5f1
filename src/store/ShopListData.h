/*
 * Holds one shopping list from a reply: key, version and status live in the base class, while
 * name, comments and items are filled in afterwards through the setters and the mutable list.
 */
#pragma once

#include "store/ItemData.h"
#include "store/SyncRecordData.h"

#include <QList>
#include <QString>

#include <optional>

namespace mvt {

// A shopping list as a synchronization reply carries it, with its items.
class ShopListData : public SyncRecordData
{
public:
    using SyncRecordData::SyncRecordData;

    const std::optional<QString> &name() const { return m_name; }
    const std::optional<QString> &comments() const { return m_comments; }
    void setName(const std::optional<QString> &value) { m_name = value; }
    void setComments(const std::optional<QString> &value) { m_comments = value; }

    // Hands out the list itself, so items are appended in place without a setter.
    QList<ItemData> &itemList() { return m_itemList; }
    const QList<ItemData> &itemList() const { return m_itemList; }

private:
    std::optional<QString> m_name;
    std::optional<QString> m_comments;
    QList<ItemData> m_itemList;
};

} // namespace mvt
