#pragma once

#include <QString>

#include <optional>

namespace mvt {

class Database;
class ShoppingList;

// One row of ShoppingListItems, addressed by (ItemId, ShoppingListId, DeviceId).
class Item
{
public:
    // Takes the list's key; a missing row gives the name "No item name" and the quantity "No quantity".
    Item(int primaryKey, const ShoppingList &list, Database &db);

    // Among that one list's items only.
    static bool nameExistInDatabase(const QString &name, Database &db, const ShoppingList &list);
    static QString nameForItem(Database &db, const ShoppingList &list);
    // A new row with the list's default item name, not done, without quantity or position.
    static int insertNewItemIntoDatabase(Database &db, const ShoppingList &list);

    void loadData();
    // When dirty, folds the list's other items of the same name (ASCII letter case aside) into this
    // one, joining their quantities, and stores name and merged quantity; all of it or nothing.
    void unloadData();
    void deleteFromDatabase();

    int primaryKey() const { return m_primaryKey; }
    int shoppingListId() const { return m_shoppingListId; }
    const QString &deviceId() const { return m_deviceId; }
    bool dirty() const { return m_dirty; }
    bool loaded() const { return m_loaded; }

    const std::optional<QString> &itemName() const { return m_itemName; }
    const std::optional<QString> &quantity() const { return m_quantity; }
    // Read at creation; the done mark is stored by the list operations, never by the record.
    std::optional<int> completed() const { return m_completed; }
    // The stored position, read at creation; absent for an item never placed. Stored by the list
    // operations, never by the record.
    std::optional<int> ordering() const { return m_ordering; }

    void setItemName(const std::optional<QString> &value);
    void setQuantity(const std::optional<QString> &value);
    void setCompleted(std::optional<int> value);

private:
    std::optional<QString> storedQuantity();

    Database &m_db;
    int m_primaryKey;
    std::optional<QString> m_itemName;
    std::optional<QString> m_quantity;
    int m_shoppingListId;
    QString m_deviceId;
    std::optional<int> m_completed;
    std::optional<int> m_ordering;
    // False once unloadData has dropped the quantity: the stored one is then merged instead of nothing.
    bool m_quantityHeld = true;
    bool m_loaded = false;
    bool m_dirty = false;
};

} // namespace mvt
