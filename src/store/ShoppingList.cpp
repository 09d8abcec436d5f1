/*
 * Keeps one ShoppingLists row in memory and writes it back on demand. The constructor reads the
 * name and sync version, loadData adds the comments and the modified mark, and the setters pass
 * m_dirty to changeField. unloadData then updates the row if m_dirty is set and drops the comments
 * and sync values. The static methods pick a free name and insert a new row.
 */
#include "store/ShoppingList.h"

#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/FieldChange.h"
#include "store/HtmlText.h"
#include "store/RowRead.h"
#include "store/UniqueName.h"
#include "texts/Resource.h"

namespace mvt {

ShoppingList::ShoppingList(int primaryKey, const QString &device, Database &db)
    : m_db(db), m_primaryKey(primaryKey), m_devId(device)
{
    auto read = m_db.cached("SELECT ShoppingListName, SyncVersion FROM ShoppingLists "
                            "WHERE ShoppingListId = ? AND DeviceId = ?");
    read->bind(1, m_primaryKey);
    read->bind(2, m_devId);
    if (readRow(*read)) {
        setShoppingListName(read->columnText(0));
        setSyncVersion(read->columnInt(1));
    } else {
        setShoppingListName(QStringLiteral("No shopping list name"));
    }
    // The setters above share m_dirty with later edits; clearing it here keeps a record that was
    // just read from being written back by unloadData.
    m_dirty = false;
}

bool ShoppingList::nameExistInDatabase(const QString &name, Database &db)
{
    // No DeviceId in the condition: a list of another device with the same name counts as taken
    // too.
    Statement test(db.handle(), "SELECT ShoppingListId FROM ShoppingLists WHERE ShoppingListName = ?");
    test.bind(1, name);
    return anyRow(test);
}

QString ShoppingList::nameForShoppingList(Database &db)
{
    // With the default text and its " 2" form both in the table, the lambda answers true twice and
    // the result ends in " 3".
    return firstFreeName(Resource::Form_NewList(),
                         [&db](const QString &candidate) { return nameExistInDatabase(candidate, db); });
}

int ShoppingList::insertNewShoppingListIntoDatabase(Database &db)
{
    const int id = db.updateLastId();
    const QString name = nameForShoppingList(db);
    auto insert = db.cached("INSERT INTO ShoppingLists (ShoppingListId, DeviceId, ShoppingListName, Comments, "
                            "SyncVersion, ModifiedSinceSync) VALUES (?, ?, ?, '', 0, 1)");
    insert->bind(1, id);
    insert->bind(2, db.deviceIdentifier());
    insert->bind(3, name);
    if (!insert->run())
        throw DatabaseError::insert(db.errorMessage());
    return id;
}

void ShoppingList::loadData()
{
    // A repeated call does nothing until unloadData clears the flag, so edits made since the first
    // load are not overwritten by the stored values.
    if (m_loaded)
        return;
    auto read = m_db.cached("SELECT ShoppingListName, SyncVersion, ModifiedSinceSync, Comments FROM ShoppingLists "
                            "WHERE ShoppingListId = ? AND DeviceId = ?");
    read->bind(1, m_primaryKey);
    read->bind(2, m_devId);
    if (readRow(*read)) {
        const QString comments = read->columnText(3);
        setShoppingListName(read->columnText(0));
        setSyncVersion(read->columnInt(1));
        setModifiedSinceSync(read->columnInt(2));
        setShoppingListComments(comments);
        setShoppingListCommentsHTML(HtmlText::fromPlainText(comments));
    } else {
        setShoppingListName(QStringLiteral("No shopping list name"));
        setSyncVersion(std::nullopt);
        setModifiedSinceSync(std::nullopt);
        setShoppingListComments(QStringLiteral("No comments"));
        setShoppingListCommentsHTML(std::nullopt);
    }
    // Set outright because setShoppingListComments raises it only when changeField returns true.
    m_commentsHeld = true;
    m_loaded = true;
}

// Without loaded or newly set comments only the name is written, so stored comments are never lost.
void ShoppingList::unloadData()
{
    if (m_dirty) {
        auto update = m_commentsHeld ? m_db.cached("UPDATE ShoppingLists SET ShoppingListName = ?, Comments = ? "
                                                   "WHERE ShoppingListId = ? AND DeviceId = ?")
                                     : m_db.cached("UPDATE ShoppingLists SET ShoppingListName = ? "
                                                   "WHERE ShoppingListId = ? AND DeviceId = ?");
        // The key positions shift with the chosen SQL: id and device are parameters 3 and 4 with
        // comments, 2 and 3 without.
        int index = 1;
        update->bind(index++, m_shoppingListName);
        if (m_commentsHeld)
            update->bind(index++, m_shoppingListComments);
        update->bind(index++, m_primaryKey);
        update->bind(index, m_devId);
        // On a throw m_dirty and the comments are still in place, so a later unloadData can try
        // the write again.
        if (!update->run())
            throw DatabaseError::unload(m_db.errorMessage());
        m_dirty = false;
    }
    m_shoppingListComments.reset();
    m_syncVersion.reset();
    m_modifiedSinceSync.reset();
    m_commentsHeld = false;
    m_loaded = false;
}

void ShoppingList::deleteFromDatabase()
{
    // A row that is already gone counts as success, since a DELETE that matches nothing still runs
    // to done.
    auto remove = m_db.cached("DELETE FROM ShoppingLists WHERE ShoppingListId = ? AND DeviceId = ?");
    remove->bind(1, m_primaryKey);
    remove->bind(2, m_devId);
    if (!remove->run())
        throw DatabaseError::remove(m_db.errorMessage());
}

void ShoppingList::setShoppingListName(const std::optional<QString> &value)
{
    changeField(m_shoppingListName, value, m_dirty);
}

void ShoppingList::setShoppingListComments(const std::optional<QString> &value)
{
    // Comments set before loadData become held, which makes unloadData include their column.
    if (changeField(m_shoppingListComments, value, m_dirty))
        m_commentsHeld = true;
}

void ShoppingList::setShoppingListCommentsHTML(const std::optional<QString> &value)
{
    changeField(m_shoppingListCommentsHTML, value, m_dirty);
}

void ShoppingList::setSyncVersion(std::optional<int> value)
{
    changeField(m_syncVersion, value, m_dirty);
}

void ShoppingList::setModifiedSinceSync(std::optional<int> value)
{
    changeField(m_modifiedSinceSync, value, m_dirty);
}

} // namespace mvt
