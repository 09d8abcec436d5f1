/*
 * Holds one shopping list row in memory and writes it back. The constructor reads the row, the
 * setters note differences in m_dirty, loadData reads the quantity again, and unloadData merges
 * rows of the same name into this one before dropping the quantity. A single row is addressed by
 * item, list and device identifier together. Only name and quantity are written back; the done
 * mark and the position are just read.
 */
#include "store/Item.h"

#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/FieldChange.h"
#include "store/RowRead.h"
#include "store/ShoppingList.h"
#include "store/UniqueName.h"
#include "texts/Resource.h"

namespace mvt {

namespace {
// The list's other items whose name equals this one with the 26 ASCII letters folded (SQLite's NOCASE);
// accented letters must match exactly and "%" or "_" are ordinary characters, as with any "=".
constexpr const char *kSameNameQuantities = "SELECT Quantity FROM ShoppingListItems WHERE ShoppingListId = ? AND "
                                            "DeviceId = ? AND ItemId <> ? AND ItemName = ? COLLATE NOCASE";
// The condition must stay the same as in kSameNameQuantities: a row matched here but not there
// would be deleted without its quantity having been collected.
constexpr const char *kDeleteSameName = "DELETE FROM ShoppingListItems WHERE ShoppingListId = ? AND "
                                        "DeviceId = ? AND ItemId <> ? AND ItemName = ? COLLATE NOCASE";
constexpr const char *kReadQuantity = "SELECT Quantity FROM ShoppingListItems "
                                      "WHERE ItemId = ? AND ShoppingListId = ? AND DeviceId = ?";

// Serves both same-name statements, so their four placeholders must keep the same order.
void bindSameName(Statement &statement, int listId, const QString &deviceId, int itemId,
                  const std::optional<QString> &name)
{
    statement.bind(1, listId);
    statement.bind(2, deviceId);
    statement.bind(3, itemId);
    statement.bind(4, name);
}

// collected is a run of ", " plus quantity for each merged row. With own "2" and collected ", 3, 1
// kg" the result is "2, 3, 1 kg"; without an own quantity the leading separator is cut off and "3,
// 1 kg" remains.
QString mergedQuantity(const std::optional<QString> &own, const QString &collected)
{
    // A length of 2 is a lone separator, left by one merged row with an empty quantity, and adds
    // nothing.
    if (own && !own->isEmpty())
        return collected.size() > 2 ? *own + collected : *own;
    return collected.size() > 2 ? collected.mid(2) : QString(QLatin1String(""));
}
} // namespace

Item::Item(int primaryKey, const ShoppingList &list, Database &db)
    : m_db(db), m_primaryKey(primaryKey), m_shoppingListId(list.primaryKey()), m_deviceId(list.devId())
{
    auto read = m_db.cached("SELECT ItemName, Quantity, Completed, Ordering FROM ShoppingListItems "
                            "WHERE ItemId = ? AND ShoppingListId = ? AND DeviceId = ?");
    read->bind(1, m_primaryKey);
    read->bind(2, m_shoppingListId);
    read->bind(3, m_deviceId);
    if (readRow(*read)) {
        // The position has no setter, so it is assigned directly and never affects m_dirty.
        m_ordering = read->columnOptionalInt(3);
        setCompleted(read->columnInt(2));
        setItemName(read->columnText(0));
        setQuantity(read->columnOptionalText(1));
    } else {
        // These texts live in memory only; with the flag cleared below, creating the object does
        // not cause them to be stored.
        setItemName(QStringLiteral("No item name"));
        setQuantity(QStringLiteral("No quantity"));
    }
    // Filling the fields through the setters can raise the flag. It is cleared last, so that an
    // item merely read is not merged and written by unloadData.
    m_dirty = false;
}

// The comparison follows the column's own collation, whereas the merge in unloadData asks for
// NOCASE explicitly.
bool Item::nameExistInDatabase(const QString &name, Database &db, const ShoppingList &list)
{
    Statement test(db.handle(), "SELECT ItemId FROM ShoppingListItems "
                                "WHERE ItemName = ? AND ShoppingListId = ? AND DeviceId = ?");
    test.bind(1, name);
    test.bind(2, list.primaryKey());
    test.bind(3, list.devId());
    return anyRow(test);
}

// The probe looks only at this list, so the same default name can be in use in several lists at
// once.
QString Item::nameForItem(Database &db, const ShoppingList &list)
{
    return firstFreeName(Resource::Form_NewItem(),
                         [&db, &list](const QString &candidate) { return nameExistInDatabase(candidate, db, list); });
}

// Returns the new row's ItemId, which together with the same list is what the constructor needs to
// read the row.
int Item::insertNewItemIntoDatabase(Database &db, const ShoppingList &list)
{
    const int id = db.updateLastId();
    const QString name = nameForItem(db, list);
    auto insert = db.cached("INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId, ItemName, Completed) "
                            "VALUES (?, ?, ?, ?, 0)");
    insert->bind(1, id);
    insert->bind(2, list.primaryKey());
    insert->bind(3, list.devId());
    insert->bind(4, name);
    if (!insert->run())
        throw DatabaseError::insert(db.errorMessage());
    return id;
}

// Repeated calls do nothing until unloadData clears m_loaded, so an edit made after loading is not
// overwritten by the stored quantity. A missing row gives "--".
void Item::loadData()
{
    if (m_loaded)
        return;
    auto read = m_db.cached(kReadQuantity);
    read->bind(1, m_primaryKey);
    read->bind(2, m_shoppingListId);
    read->bind(3, m_deviceId);
    setQuantity(readRow(*read) ? read->columnText(0) : QStringLiteral("--"));
    // The quantity read at creation is usually the one read here, which the setter would not count as a
    // change; a loaded item is still always saved, so that every save of a loaded item merges.
    m_dirty = true;
    // setQuantity raises this flag only when the value differs, so it is set here whatever that
    // comparison gave.
    m_quantityHeld = true;
    m_loaded = true;
}

// The answer is absent both for a row without a quantity and for a missing row.
std::optional<QString> Item::storedQuantity()
{
    auto read = m_db.cached(kReadQuantity);
    read->bind(1, m_primaryKey);
    read->bind(2, m_shoppingListId);
    read->bind(3, m_deviceId);
    return readRow(*read) ? read->columnOptionalText(0) : std::nullopt;
}

// The merge deletes rows, so it runs in one transaction with the update: a failure anywhere leaves
// every row as it was instead of losing the merged items' quantities.
void Item::unloadData()
{
    if (m_dirty) {
        m_db.inTransaction([this] {
            // Renaming an unloaded item makes it dirty while its quantity is not held. The stored
            // quantity is then read first, since the UPDATE below always writes the Quantity
            // column and would otherwise wipe it.
            const std::optional<QString> own = m_quantityHeld ? m_quantity : storedQuantity();
            QString collected;
            {
                auto select = m_db.cached(kSameNameQuantities);
                bindSameName(*select, m_shoppingListId, m_deviceId, m_primaryKey, m_itemName);
                while (readRow(*select)) {
                    // A row without a quantity adds no separator either, so it leaves no gap in
                    // the joined text.
                    if (!select->isNull(0))
                        collected += QLatin1String(", ") + select->columnText(0);
                }
            }
            {
                // Must come after the reading loop, because the collected quantities exist nowhere
                // else once these rows are gone.
                auto remove = m_db.cached(kDeleteSameName);
                bindSameName(*remove, m_shoppingListId, m_deviceId, m_primaryKey, m_itemName);
                if (!remove->run())
                    throw DatabaseError::remove(m_db.errorMessage());
            }
            auto update = m_db.cached("UPDATE ShoppingListItems SET ItemName = ?, Quantity = ? "
                                      "WHERE ItemId = ? AND ShoppingListId = ? AND DeviceId = ?");
            update->bind(1, m_itemName);
            update->bind(2, mergedQuantity(own, collected));
            update->bind(3, m_primaryKey);
            update->bind(4, m_shoppingListId);
            update->bind(5, m_deviceId);
            if (!update->run())
                throw DatabaseError::unload(m_db.errorMessage());
        });
        // Reached only when the transaction did not throw. After a failure the item stays dirty
        // and keeps its quantity, so the save can be tried again.
        m_dirty = false;
    }
    // Done for an unchanged item too. The cleared flag tells a dropped quantity from one that is
    // really absent.
    m_quantity.reset();
    m_quantityHeld = false;
    m_loaded = false;
}

// Only the row goes; the object's fields and flags keep their values.
void Item::deleteFromDatabase()
{
    auto remove = m_db.cached("DELETE FROM ShoppingListItems WHERE ItemId = ? AND ShoppingListId = ? AND DeviceId = ?");
    remove->bind(1, m_primaryKey);
    remove->bind(2, m_shoppingListId);
    remove->bind(3, m_deviceId);
    if (!remove->run())
        throw DatabaseError::remove(m_db.errorMessage());
}

void Item::setItemName(const std::optional<QString> &value)
{
    changeField(m_itemName, value, m_dirty);
}

// Setting an absent quantity on an unloaded item is no change, so the flag stays false and the
// next save still uses the stored quantity.
void Item::setQuantity(const std::optional<QString> &value)
{
    if (changeField(m_quantity, value, m_dirty))
        m_quantityHeld = true;
}

// A changed mark makes the item dirty and so triggers the merge in unloadData, whose UPDATE leaves
// the Completed column alone.
void Item::setCompleted(std::optional<int> value)
{
    changeField(m_completed, value, m_dirty);
}

} // namespace mvt
