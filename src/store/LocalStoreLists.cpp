/*
 * Reads and changes shopping lists and their items in SQLite, and keeps the in-memory lists in
 * step where a method shows its result. A row is addressed by its id together with a device id,
 * because ids are unique per device only. The inspect methods refill m_shoppingLists and
 * m_itemsByShoppingList from queries, while the methods that announce an addition or removal write
 * the database first and touch the in-memory list afterwards. Steps that must succeed together run
 * inside m_db.inTransaction. Methods such as updateItem and addFromHistory write rows only, so a
 * loaded list shows their effect after a new inspect call.
 */
#include "store/LocalStore.h"

#include "store/Database.h"
#include "store/Ingredients2ShoppingList.h"
#include "store/Item.h"
#include "store/Recipe.h"
#include "store/RowRead.h"
#include "store/ShoppingList.h"
#include "store/Statement.h"

#include <algorithm>

namespace mvt {

namespace {
// Fills two neighbouring parameters, so the SQL must name ShoppingListId directly before DeviceId.
// With first = 2 the id goes to parameter 2 and the device to parameter 3.
void bindListKey(Statement &statement, int first, int shoppingListId, const QString &deviceId)
{
    statement.bind(first, shoppingListId);
    statement.bind(first + 1, deviceId);
}

// One number column of one item; a missing item or a NULL reads as 0.
int itemNumber(Database &db, const char *sql, int itemId, int shoppingListId, const QString &deviceId)
{
    Statement query(db.handle(), sql);
    query.bind(1, itemId);
    bindListKey(query, 2, shoppingListId, deviceId);
    return readRow(query) ? query.columnInt(0) : 0;
}
} // namespace

void LocalStore::inspectShoppingLists()
{
    m_shoppingLists->clear();
    Statement query(m_db.handle(), "SELECT ShoppingListId, DeviceId FROM ShoppingLists ORDER BY ShoppingListName");
    while (readRow(query))
        m_shoppingLists->append(std::make_shared<ShoppingList>(query.columnInt(0), query.columnText(1), m_db));
}

// ItemId breaks ties, so items that were never reordered keep a stable order.
void LocalStore::inspectShoppingList(const std::shared_ptr<ShoppingList> &list)
{
    // The check comes before the clear, so a list that m_shoppingLists does not hold leaves the
    // items already loaded as they are.
    if (!m_shoppingLists->contains(list))
        return;
    m_itemsByShoppingList->clear();
    // SQLite sorts NULL ahead of numbers, so items whose Ordering is NULL come before those with a
    // position.
    Statement query(m_db.handle(), "SELECT ItemId FROM ShoppingListItems WHERE ShoppingListId = ? AND DeviceId = ? "
                                   "ORDER BY Ordering, ItemId");
    bindListKey(query, 1, list->primaryKey(), list->devId());
    while (readRow(query)) {
        auto item = std::make_shared<Item>(query.columnInt(0), *list, m_db);
        item->loadData();
        m_itemsByShoppingList->append(std::move(item));
    }
}

// The row is inserted first because the object is built from its id. The new list belongs to this
// device, hence the device identifier as the second half of its key.
void LocalStore::addShoppingList()
{
    const int id = ShoppingList::insertNewShoppingListIntoDatabase(m_db);
    appendAnnounced(QStringLiteral("shoppingLists"), *m_shoppingLists,
                    std::make_shared<ShoppingList>(id, m_db.deviceIdentifier(), m_db));
}

// The items and the tombstone go in the same transaction as the row, the tombstone first.
void LocalStore::removeShoppingList(const std::shared_ptr<ShoppingList> &list)
{
    // The position is looked up before anything is deleted: a list that is not held is left alone
    // in the database too.
    const auto index = static_cast<int>(m_shoppingLists->indexOf(list));
    if (index < 0)
        return;
    // The version has to be read while the row still exists. A missing version counts as 0.
    list->loadData();
    const int syncVersion = list->syncVersion().value_or(0);
    m_db.inTransaction([&] {
        // Only a list with a version leaves a tombstone: version 7 stores the key with 7, version
        // 0 stores nothing.
        if (syncVersion != 0) {
            execute(
                "INSERT INTO DeletedShoppingLists (ShoppingListId, DeviceId, SyncVersion) VALUES (?, ?, ?)",
                [&](Statement &insert) {
                    bindListKey(insert, 1, list->primaryKey(), list->devId());
                    insert.bind(3, syncVersion);
                },
                &DatabaseError::unload);
        }
        removeAllItems(list);
        list->deleteFromDatabase();
    });
    // The entry leaves the in-memory list only after the transaction call has returned, so the
    // list does not run ahead of the rows.
    removeAnnounced(QStringLiteral("shoppingLists"), *m_shoppingLists, index);
}

void LocalStore::addItem(const std::shared_ptr<ShoppingList> &list)
{
    int id = 0;
    // The new item and the modification mark on its list are stored as one unit. The id is carried
    // out of the lambda because the object is built after the transaction.
    m_db.inTransaction([&] {
        id = Item::insertNewItemIntoDatabase(m_db, *list);
        shoppListHasBeenModified(list);
    });
    auto item = std::make_shared<Item>(id, *list, m_db);
    appendAnnounced(QStringLiteral("itemsByShoppingList"), *m_itemsByShoppingList, item);
    item->unloadData();
}

// The row goes by its key, and the list entry of the same key leaves the list.
void LocalStore::removeItem(const std::shared_ptr<Item> &item)
{
    item->deleteFromDatabase();
    const auto &items = *m_itemsByShoppingList;
    // All three parts of the key are compared instead of the pointers, since inspectShoppingList
    // builds new Item objects on each call and the caller may hold one from an earlier load.
    const auto found = std::find_if(items.cbegin(), items.cend(), [&](const std::shared_ptr<Item> &entry) {
        return entry->primaryKey() == item->primaryKey() && entry->shoppingListId() == item->shoppingListId() &&
               entry->deviceId() == item->deviceId();
    });
    if (found == items.cend())
        return;
    const auto index = static_cast<int>(found - items.cbegin());
    removeAnnounced(QStringLiteral("itemsByShoppingList"), *m_itemsByShoppingList, index);
}

// Deletes the rows only; m_itemsByShoppingList keeps its entries. It opens no transaction, so
// removeShoppingList can call it inside its own.
void LocalStore::removeAllItems(const std::shared_ptr<ShoppingList> &list)
{
    execute(
        "DELETE FROM ShoppingListItems WHERE ShoppingListId = ? AND DeviceId = ?",
        [&](Statement &remove) { bindListKey(remove, 1, list->primaryKey(), list->devId()); }, &DatabaseError::remove);
}

// Takes the bare key so that updateItem, which has no ShoppingList object, can use it as well. The
// mark stays at 1 until commitShopListSync or a fresh copy from the service resets it.
void LocalStore::reportShoppListModified(int shoppingListId, const QString &devId)
{
    execute(
        "UPDATE ShoppingLists SET ModifiedSinceSync = 1 WHERE ShoppingListId = ? AND DeviceId = ?",
        [&](Statement &update) { bindListKey(update, 1, shoppingListId, devId); }, &DatabaseError::unload);
}

void LocalStore::shoppListHasBeenModified(const std::shared_ptr<ShoppingList> &list)
{
    reportShoppListModified(list->primaryKey(), list->devId());
}

// A result of 0 does not tell an item that is not done from one that has no row.
int LocalStore::isCompleted(int itemId, int shoppingListId, const QString &deviceId)
{
    return itemNumber(m_db,
                      "SELECT Completed FROM ShoppingListItems "
                      "WHERE ItemId = ? AND ShoppingListId = ? AND DeviceId = ?",
                      itemId, shoppingListId, deviceId);
}

int LocalStore::getItemOrder(int itemId, int shoppingListId, const QString &deviceId)
{
    return itemNumber(m_db,
                      "SELECT Ordering FROM ShoppingListItems "
                      "WHERE ItemId = ? AND ShoppingListId = ? AND DeviceId = ?",
                      itemId, shoppingListId, deviceId);
}

// The mark, the list's modification and the purchase count are stored together or not at all.
void LocalStore::updateItem(const QString &itemName, int itemId, int shoppingListId, const QString &deviceId, int done)
{
    m_db.inTransaction([&] {
        execute(
            "UPDATE ShoppingListItems SET Completed = ? WHERE ItemId = ? AND ShoppingListId = ? AND DeviceId = ?",
            [&](Statement &update) {
                update.bind(1, done);
                update.bind(2, itemId);
                bindListKey(update, 3, shoppingListId, deviceId);
            },
            &DatabaseError::unload);
        reportShoppListModified(shoppingListId, deviceId);
        // Only the exact value 1 counts as a purchase. Setting the mark back to 0 stores the mark
        // but takes nothing off the count, and storing 1 twice counts twice.
        if (done == 1)
            countPurchase(itemName);
    });
}

// The list argument is not used: each map names its own row. A map with order 3, itemId 12 and
// shoppingListId 4 sets Ordering to 3 on item 12 of list 4 for the device it names. A missing
// number reads as 0. One transaction covers the whole new order, so it is not stored half.
void LocalStore::updateItemsOrder(const std::shared_ptr<ShoppingList> &, const QList<QVariantMap> &items)
{
    m_db.inTransaction([&] {
        for (const QVariantMap &row : items) {
            execute(
                "UPDATE ShoppingListItems SET Ordering = ? WHERE ItemId = ? AND ShoppingListId = ? AND DeviceId = ?",
                [&](Statement &update) {
                    update.bind(1, row.value(QStringLiteral("order")).toInt());
                    update.bind(2, row.value(QStringLiteral("itemId")).toInt());
                    bindListKey(update, 3, row.value(QStringLiteral("shoppingListId")).toInt(),
                                row.value(QStringLiteral("deviceId")).toString());
                },
                &DatabaseError::unload);
        }
    });
}

bool LocalStore::ItemExistInDatabase(const std::shared_ptr<ShoppingList> &list, const QString &itemName)
{
    Statement query(m_db.handle(), "SELECT 1 FROM ShoppingListItems "
                                   "WHERE ShoppingListId = ? AND DeviceId = ? AND ItemName = ?");
    bindListKey(query, 1, list->primaryKey(), list->devId());
    query.bind(3, itemName);
    return anyRow(query);
}

void LocalStore::addFromHistory(const std::shared_ptr<ShoppingList> &list, const QString &itemName)
{
    // The id is drawn before the name is checked, so a name already on the list uses up an id
    // without a row. Gaps in the ids are therefore normal.
    const int id = m_db.updateLastId();
    if (ItemExistInDatabase(list, itemName))
        return;
    execute(
        "INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId, ItemName, Completed) VALUES (?, ?, ?, ?, 0)",
        [&](Statement &insert) {
            insert.bind(1, id);
            bindListKey(insert, 2, list->primaryKey(), list->devId());
            insert.bind(4, itemName);
        },
        &DatabaseError::insert);
}

LocalStore::TransferTarget LocalStore::sendIngredients2ShoppingList(const std::shared_ptr<Recipe> &recipe,
                                                                    const std::shared_ptr<ShoppingList> &list)
{
    // The ingredients are sent before any position is looked up, so they are sent even when the
    // list is not held in memory.
    Ingredients2ShoppingList(m_db, todayAsInteger()).sendList(*list, *recipe);
    TransferTarget target;
    target.listIndex = static_cast<int>(m_shoppingLists->indexOf(list));
    const auto &recipes = *m_recipes;
    // The recipe is matched by key because the category and filter lists hold Recipe objects of
    // their own for the same row.
    const auto found = std::find_if(recipes.cbegin(), recipes.cend(), [&](const std::shared_ptr<Recipe> &entry) {
        return entry->primaryKey() == recipe->primaryKey() && entry->deviceId() == recipe->deviceId();
    });
    if (found != recipes.cend())
        target.recipeIndex = static_cast<int>(found - recipes.cbegin());
    // Without a list position no signal goes out and the caller sees the negative listIndex. A
    // recipe that is not found does not stop the signal. With the recipe at position 5 and the
    // list at 2, the signal carries (5, 2).
    if (target.listIndex < 0) {
        qWarning("The ingredients were sent to a list that the lists screen does not hold; it is not shown");
        return target;
    }
    emit ingredientsSent(target.recipeIndex, target.listIndex);
    return target;
}

} // namespace mvt
