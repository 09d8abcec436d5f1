#pragma once

#include <QString>

#include <optional>

namespace mvt {

class Database;

// One row of ShoppingLists, keyed by (ShoppingListId, DeviceId); the comments are read by loadData.
class ShoppingList
{
public:
    // A missing row gives the name "No shopping list name".
    ShoppingList(int primaryKey, const QString &device, Database &db);

    static bool nameExistInDatabase(const QString &name, Database &db);
    static QString nameForShoppingList(Database &db);
    // A new row of this computer with the default name and empty comments.
    static int insertNewShoppingListIntoDatabase(Database &db);

    void loadData();
    void unloadData();
    // Removes this row alone; its items and tombstone are the caller's.
    void deleteFromDatabase();

    int primaryKey() const { return m_primaryKey; }
    const QString &devId() const { return m_devId; }
    bool dirty() const { return m_dirty; }
    bool loaded() const { return m_loaded; }

    const std::optional<QString> &shoppingListName() const { return m_shoppingListName; }
    const std::optional<QString> &shoppingListComments() const { return m_shoppingListComments; }
    const std::optional<QString> &shoppingListCommentsHTML() const { return m_shoppingListCommentsHTML; }
    std::optional<int> syncVersion() const { return m_syncVersion; }
    std::optional<int> modifiedSinceSync() const { return m_modifiedSinceSync; }

    void setShoppingListName(const std::optional<QString> &value);
    void setShoppingListComments(const std::optional<QString> &value);
    void setShoppingListCommentsHTML(const std::optional<QString> &value);
    // In memory only; the columns are written by the list operations and the synchronization.
    void setSyncVersion(std::optional<int> value);
    void setModifiedSinceSync(std::optional<int> value);

private:
    Database &m_db;
    int m_primaryKey;
    QString m_devId;
    std::optional<QString> m_shoppingListName;
    std::optional<QString> m_shoppingListComments;
    std::optional<QString> m_shoppingListCommentsHTML;
    std::optional<int> m_syncVersion;
    std::optional<int> m_modifiedSinceSync;
    // The comments are written back only while the record holds them (loaded or set since the last write).
    bool m_commentsHeld = false;
    bool m_loaded = false;
    bool m_dirty = false;
};

} // namespace mvt
