#include "store/LocalStore.h"

#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/NSDataBase64.h"
#include "store/OwnerOnlyFiles.h"
#include "store/Recipe.h"
#include "store/RecipeData.h"
#include "store/RowRead.h"
#include "store/ShopListData.h"
#include "store/ShoppingList.h"
#include "store/Statement.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace mvt {

namespace {

// Suits statements whose first two parameters are the id and the device. Where the key follows
// other values, as in commitRecipeSync, the parameters are bound one by one.
void bindKey(Statement &statement, int id, const QString &deviceId)
{
    statement.bind(1, id);
    statement.bind(2, deviceId);
}

// The shared date arrives as text: the decimal number at its start, 0 when there is none.
int leadingNumber(const std::optional<QString> &text)
{
    // Nine digits at most keep the value within an int, as 999999999 is below 2147483647. "
    // 123abc" gives 123, a text that starts with a letter or a minus sign gives 0, and of twelve
    // digits the first nine are used.
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d{1,9})"));
    const QRegularExpressionMatch match = number.match(text.value_or(QString()));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The photo of a server copy. Its bytes go to a temporary file while the rows are stored and take the
// photo's place in one rename once they are committed, so a failed record keeps the old photo, and a photo that
// cannot be written fails the record instead of leaving it without one for good. (No flush to disk per
// photo: a page of twenty would wait more on the disk than on the service.)
class ReceivedPhoto
{
public:
    // Decoding happens here, before the callers open their transaction. Without a file name m_path
    // stays empty, and write and commit then do nothing.
    explicit ReceivedPhoto(const RecipeData &recipe)
    {
        if (recipe.recipeImage())
            m_bytes = NSDataBase64::dataFromBase64(*recipe.recipeImage());
        if (const auto name = LocalStore::photoFileName(recipe.primaryKey(), recipe.deviceId()))
            m_path = QDir(DatabaseFile::dataFolder()).filePath(*name);
    }
    // Cleans up when commit did not run, for example after a rollback. The callback shares
    // ownership of the object, so this happens only once both the caller and the callback have let
    // go.
    ~ReceivedPhoto()
    {
        if (!m_temporary.isEmpty())
            QFile::remove(m_temporary);
    }
    // A copy would share the temporary name, and the first destructor would delete the file the
    // other still needs.
    ReceivedPhoto(const ReceivedPhoto &) = delete;
    ReceivedPhoto &operator=(const ReceivedPhoto &) = delete;

    void write()
    {
        if (m_path.isEmpty() || m_bytes.isEmpty())
            return;
        QDir().mkpath(DatabaseFile::dataFolder());
        m_temporary = m_path + QStringLiteral(".received");
        OwnerOnlyFiles::restrictExisting(m_temporary);
        QFile file(m_temporary);
        if (!OwnerOnlyFiles::create([&file] { return file.open(QIODevice::WriteOnly | QIODevice::Truncate); }) ||
            file.write(m_bytes) != m_bytes.size() || !file.flush())
            throw DatabaseError::insert(QStringLiteral("%1: %2").arg(m_temporary, file.errorString()));
    }

    void commit()
    {
        if (m_path.isEmpty())
            return;
        // No temporary file means the stored copy has no photo, so an older one must not outlive
        // it.
        if (m_temporary.isEmpty()) {
            QFile::remove(m_path);
            return;
        }
        // The rows are already committed at this point, so a failed rename can only be reported.
        if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_path).constData()) != 0)
            qWarning("The photo %s could not be stored: %s", qPrintable(m_path), std::strerror(errno));
        m_temporary.clear();
    }

private:
    QByteArray m_bytes;
    QString m_path;
    // Set by write and cleared by commit; in between it names a file that this object has to
    // remove.
    QString m_temporary;
};

// A recipe without a photo needs no special case, since removing a file that does not exist merely
// returns false.
void removePhoto(int recipeId, const QString &deviceId)
{
    if (const auto name = LocalStore::photoFileName(recipeId, deviceId))
        QFile::remove(QDir(DatabaseFile::dataFolder()).filePath(*name));
}

} // namespace

void LocalStore::keepIdCounterPast(int id, const QString &deviceId)
{
    // A reinstalled program gets its old records back from the service: new ids must not collide with them.
    if (deviceId != m_db.deviceIdentifier())
        return;
    // The condition lets the counter rise but not fall: with LastId 40 an id of 57 moves it to 57,
    // while an id of 12 changes nothing. Ids of other devices were turned away above, because the
    // device is part of the key.
    executeCached(
        "UPDATE TableIds SET LastId = ?1 WHERE LastId < ?1", [&](Statement &update) { update.bind(1, id); },
        &DatabaseError::unload);
}

bool LocalStore::leavesRoomForNewIds(int id, const QString &deviceId)
{
    // Only this device's ids move the counter, so only they can use up the range. If kIdsKeptFree
    // were 1000, ids up to 2147482647 would pass here.
    if (deviceId != m_db.deviceIdentifier() || id <= std::numeric_limits<int>::max() - kIdsKeptFree)
        return true;
    // A higher id is still accepted when the counter has already reached it, because storing it
    // would not push the counter further. On an empty table MAX yields one NULL row, which reads
    // as 0.
    Statement counter(m_db.handle(), "SELECT MAX(LastId) FROM TableIds");
    return readRow(counter) && id <= counter.columnInt(0);
}

QStringList LocalStore::deleteRecipeRows(int recipeId, const QString &deviceId)
{
    const auto key = [&](Statement &statement) { bindKey(statement, recipeId, deviceId); };
    // The names must be read before their rows go. They are returned rather than pruned here,
    // because updateRecipe may put some of them back first.
    const QStringList names = categoryNamesOf(recipeId, deviceId);
    executeCached("DELETE FROM RecipeCategories WHERE RecipeId = ? AND DeviceId = ?", key, &DatabaseError::remove);
    executeCached("DELETE FROM RecipeIngredients WHERE RecipeId = ? AND DeviceId = ?", key, &DatabaseError::remove);
    executeCached("DELETE FROM Recipes WHERE RecipeId = ? AND DeviceId = ?", key, &DatabaseError::remove);
    // The tombstone goes too, so a recipe that is stored again is not listed as deleted at the
    // same time.
    executeCached("DELETE FROM DeletedRecipes WHERE RecipeId = ? AND DeviceId = ?", key, &DatabaseError::remove);
    return names;
}

// Texts the copy left out are stored empty; the estimates keep the texts received.
void LocalStore::insertRecipeRows(const RecipeData &recipe, bool markModified)
{
    const auto text = [](const std::optional<QString> &value) { return value.value_or(QString()); };
    // Must run before the first updateLastId below. If this device's recipe 57 arrives while the
    // counter is at 40, its ingredients and categories then get ids above 57 instead of running
    // into it.
    keepIdCounterPast(recipe.primaryKey(), recipe.deviceId());
    executeCached(
        "INSERT INTO Recipes (RecipeId, DeviceId, RecipeName, Comments, EstimatedServing, EstimatedPreparationTime, "
        "EstimatedCaloriesServing, Preparation, Language, SharedDate, SyncVersion, ModifiedSinceSync) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        [&](Statement &insert) {
            bindKey(insert, recipe.primaryKey(), recipe.deviceId());
            insert.bind(3, text(recipe.name()));
            insert.bind(4, text(recipe.comments()));
            insert.bind(5, text(recipe.estServ()));
            insert.bind(6, text(recipe.estPrepTime()));
            insert.bind(7, text(recipe.estCalServ()));
            insert.bind(8, text(recipe.prep()));
            insert.bind(9, text(recipe.language()));
            insert.bind(10, leadingNumber(recipe.shareDate()));
            insert.bind(11, recipe.syncVersion());
            // With 1 the recipe counts as changed since the last synchronization; updateRecipe
            // passes false because its copy matches the service.
            insert.bind(12, markModified ? 1 : 0);
        },
        &DatabaseError::insert);
    // inspectRec reads ingredients by rowid, so the order of insertion here becomes the order
    // shown.
    for (const IngredientData &ingredient : recipe.ingredients()) {
        const int id = m_db.updateLastId();
        executeCached(
            "INSERT INTO RecipeIngredients (IngredientId, RecipeId, DeviceId, IngredientName, Quantity) "
            "VALUES (?, ?, ?, ?, ?)",
            [&](Statement &insert) {
                insert.bind(1, id);
                insert.bind(2, recipe.primaryKey());
                insert.bind(3, recipe.deviceId());
                insert.bind(4, text(ingredient.name()));
                insert.bind(5, text(ingredient.quantity()));
            },
            &DatabaseError::insert);
    }
    for (const QString &category : recipe.categories()) {
        const int id = m_db.updateLastId();
        executeCached(
            "INSERT INTO RecipeCategories (CategoryId, RecipeId, DeviceId, CategoryName) VALUES (?, ?, ?, ?)",
            [&](Statement &insert) {
                insert.bind(1, id);
                insert.bind(2, recipe.primaryKey());
                insert.bind(3, recipe.deviceId());
                insert.bind(4, category);
            },
            &DatabaseError::insert);
    }
}

// The stored filter never keeps a name that no recipe carries any more.
void LocalStore::deleteRecipe(const RecipeData &recipe)
{
    m_db.inTransaction([&] {
        // The category rows are gone before the filter is pruned; deleteFiltersWithoutRecipe would
        // otherwise still find this recipe's own rows and keep the names.
        for (const QString &name : deleteRecipeRows(recipe.primaryKey(), recipe.deviceId()))
            deleteFiltersWithoutRecipe(name);
        // The photo goes only after the commit, so a rollback leaves recipe and photo together.
        // The key is captured by value, which frees the callback from the lifetime of the caller's
        // record.
        m_db.afterCommit([id = recipe.primaryKey(), device = recipe.deviceId()] { removePhoto(id, device); });
    });
}

// Inserts without deleting first; a recipe that is already stored goes through updateRecipe.
void LocalStore::addRecipe(const RecipeData &recipe, bool markModified)
{
    // Held by a shared pointer because the object cannot be copied, yet has to live on in the
    // callback.
    const auto photo = std::make_shared<ReceivedPhoto>(recipe);
    m_db.inTransaction([&] {
        insertRecipeRows(recipe, markModified);
        photo->write();
        m_db.afterCommit([photo] { photo->commit(); });
    });
}

// The filter is pruned after the copy is in, so a name the copy still carries stays in it.
void LocalStore::updateRecipe(const RecipeData &recipe)
{
    const auto photo = std::make_shared<ReceivedPhoto>(recipe);
    m_db.inTransaction([&] {
        // If the old copy carried "Soup" and "Quick" and the new one only "Soup", both names are
        // checked below: "Soup" stays in the filter, and "Quick" leaves it unless another recipe
        // carries it.
        const QStringList names = deleteRecipeRows(recipe.primaryKey(), recipe.deviceId());
        insertRecipeRows(recipe, false);
        for (const QString &name : names)
            deleteFiltersWithoutRecipe(name);
        photo->write();
        m_db.afterCommit([photo] { photo->commit(); });
    });
}

// Touches only the version and the mark, not the contents. The mark stays 0 until
// recipeHasBeenModified or another edit sets it again.
void LocalStore::commitRecipeSync(const RecipeData &recipe)
{
    executeCached(
        "UPDATE Recipes SET SyncVersion = ?, ModifiedSinceSync = 0 WHERE RecipeId = ? AND DeviceId = ?",
        [&](Statement &update) {
            update.bind(1, recipe.syncVersion());
            update.bind(2, recipe.primaryKey());
            update.bind(3, recipe.deviceId());
        },
        &DatabaseError::unload);
}

void LocalStore::updateRecipes()
{
    // Refills the existing list object in rowid order, whereas inspectRecipesList may install a
    // new object and sorts by name.
    m_recipes->clear();
    Statement query(m_db.handle(),
                    "SELECT RecipeId, DeviceId, RecipeName, SyncVersion, SharedDate FROM Recipes ORDER BY rowid");
    while (readRow(query)) {
        m_recipes->append(std::make_shared<Recipe>(query.columnInt(0), m_db, query.columnText(1), query.columnText(2),
                                                   query.columnInt(3), query.columnInt(4)));
    }
}

// Returns a null string when the recipe is not stored.
QString LocalStore::getRecipeNameFromDatabase(const RecipeData &recipe)
{
    Statement query(m_db.handle(), "SELECT RecipeName FROM Recipes WHERE RecipeId = ? AND DeviceId = ?");
    bindKey(query, recipe.primaryKey(), recipe.deviceId());
    return readRow(query) ? query.columnText(0) : QString();
}

// Removes items, list and tombstone of one key. The caller supplies the transaction, so that
// updateShoppingList can join this with the insert.
void LocalStore::deleteShoppingListRows(int shoppingListId, const QString &deviceId)
{
    const auto key = [&](Statement &statement) { bindKey(statement, shoppingListId, deviceId); };
    executeCached("DELETE FROM ShoppingListItems WHERE ShoppingListId = ? AND DeviceId = ?", key,
                  &DatabaseError::remove);
    executeCached("DELETE FROM ShoppingLists WHERE ShoppingListId = ? AND DeviceId = ?", key, &DatabaseError::remove);
    executeCached("DELETE FROM DeletedShoppingLists WHERE ShoppingListId = ? AND DeviceId = ?", key,
                  &DatabaseError::remove);
}

// Items keep the order of the copy through their fresh, rising ids; their position stays unset.
void LocalStore::insertShoppingListRows(const ShopListData &list)
{
    keepIdCounterPast(list.primaryKey(), list.deviceId());
    executeCached(
        "INSERT INTO ShoppingLists (ShoppingListId, DeviceId, ShoppingListName, Comments, SyncVersion, "
        "ModifiedSinceSync) VALUES (?, ?, ?, ?, ?, 0)",
        [&](Statement &insert) {
            bindKey(insert, list.primaryKey(), list.deviceId());
            insert.bind(3, list.name().value_or(QString()));
            insert.bind(4, list.comments().value_or(QString()));
            insert.bind(5, list.syncVersion());
        },
        &DatabaseError::insert);
    for (const ItemData &item : list.itemList()) {
        const int id = m_db.updateLastId();
        const QString name = item.name().value_or(QString());
        executeCached(
            "INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId, ItemName, Quantity, Completed) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            [&](Statement &insert) {
                insert.bind(1, id);
                insert.bind(2, list.primaryKey());
                insert.bind(3, list.deviceId());
                insert.bind(4, name);
                insert.bind(5, item.quantity().value_or(QString()));
                insert.bind(6, item.completed() ? 1 : 0);
            },
            &DatabaseError::insert);
        // The name comes with the service's data, not as a purchase made here: its version is not known
        // here, and the history's answer may still delete it.
        addNameToHistory(name, std::nullopt);
    }
}

void LocalStore::deleteShoppingList(const ShopListData &list)
{
    m_db.inTransaction([&] { deleteShoppingListRows(list.primaryKey(), list.deviceId()); });
}

void LocalStore::addShoppingList(const ShopListData &list)
{
    m_db.inTransaction([&] { insertShoppingListRows(list); });
}

void LocalStore::updateShoppingList(const ShopListData &list)
{
    // One transaction spans the delete and the insert: if the new copy cannot be stored, the old
    // list and its items remain.
    m_db.inTransaction([&] {
        deleteShoppingListRows(list.primaryKey(), list.deviceId());
        insertShoppingListRows(list);
    });
}

// Confirms a synchronization without rewriting the items. The mark that reportShoppListModified
// set returns to 0 together with the new version.
void LocalStore::commitShopListSync(const ShopListData &list)
{
    executeCached(
        "UPDATE ShoppingLists SET SyncVersion = ?, ModifiedSinceSync = 0 WHERE ShoppingListId = ? AND DeviceId = ?",
        [&](Statement &update) {
            update.bind(1, list.syncVersion());
            update.bind(2, list.primaryKey());
            update.bind(3, list.deviceId());
        },
        &DatabaseError::unload);
}

void LocalStore::updateShoppingLists()
{
    // Uses rowid order, while inspectShoppingLists sorts by name, so the positions in the list can
    // differ between the two.
    m_shoppingLists->clear();
    Statement query(m_db.handle(), "SELECT ShoppingListId, DeviceId FROM ShoppingLists ORDER BY rowid");
    while (readRow(query))
        m_shoppingLists->append(std::make_shared<ShoppingList>(query.columnInt(0), query.columnText(1), m_db));
}

QString LocalStore::getShopListNameFromDatabase(const ShopListData &list)
{
    Statement query(m_db.handle(),
                    "SELECT ShoppingListName FROM ShoppingLists WHERE ShoppingListId = ? AND DeviceId = ?");
    bindKey(query, list.primaryKey(), list.deviceId());
    return readRow(query) ? query.columnText(0) : QString();
}

} // namespace mvt
