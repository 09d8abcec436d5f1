/*
 * Reads, creates, renames and deletes the categories of a recipe in RecipeCategories. A new
 * category starts with insertNewCategoryIntoDatabase(), which returns just an id; the constructor
 * taking a recipe then loads that row, setCategoryName() changes the name in memory and
 * unloadData() writes it. Such a record finds its row by category, device and recipe id together,
 * while a name-only record has no owner's key. Failed writes throw DatabaseError. A record holds a
 * reference to the database, which must outlive it.
 */
#include "store/Category.h"

#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/FieldChange.h"
#include "store/Recipe.h"
#include "store/RowRead.h"
#include "store/UniqueName.h"
#include "texts/Resource.h"

namespace mvt {

Category::Category(int primaryKey, const Recipe &recipe, Database &db)
    : m_db(db), m_primaryKey(primaryKey), m_deviceId(recipe.deviceId()), m_recipeId(recipe.primaryKey())
{
    auto read = m_db.cached("SELECT CategoryName FROM RecipeCategories "
                            "WHERE CategoryId = ? AND DeviceId = ? AND RecipeId = ?");
    read->bind(1, m_primaryKey);
    read->bind(2, m_deviceId);
    read->bind(3, m_recipeId);
    setCategoryName(readRow(*read) ? read->columnText(0) : QStringLiteral("No category name"));
    // The setter above may have marked the record as changed, but a name just loaded, or the
    // placeholder for a missing row, must not be written back by unloadData().
    m_dirty = false;
}

// The device id stays absent and the recipe id 0, so this record can't address a row the way
// unloadData() and deleteFromDatabase() do.
Category::Category(int primaryKey, Database &db) : m_db(db), m_primaryKey(primaryKey)
{
    auto read = m_db.cached("SELECT CategoryName FROM RecipeCategories WHERE CategoryId = ?");
    read->bind(1, m_primaryKey);
    setCategoryName(readRow(*read) ? read->columnText(0) : QStringLiteral("No category name"));
    m_dirty = false;
}

Category::Category(int primaryKey, const std::optional<QString> &name, Database &db)
    : m_db(db), m_primaryKey(primaryKey), m_categoryName(name)
{}

std::shared_ptr<Category> Category::initializeWithPrimaryKey(int primaryKey, Database &db)
{
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<Category>(new Category(primaryKey, db));
}

std::shared_ptr<Category> Category::initializeWithPrimaryKey(int primaryKey, const std::optional<QString> &name,
                                                             Database &db)
{
    return std::shared_ptr<Category>(new Category(primaryKey, name, db));
}

bool Category::nameExistInDatabase(const QString &name, Database &db, const Recipe &recipe)
{
    Statement test(db.handle(), "SELECT CategoryId FROM RecipeCategories "
                                "WHERE CategoryName = ? AND RecipeId = ? AND DeviceId = ?");
    test.bind(1, name);
    test.bind(2, recipe.primaryKey());
    test.bind(3, recipe.deviceId());
    return anyRow(test);
}

QString Category::nameForCategory(Database &db, const Recipe &recipe)
{
    // Each candidate is tested against this recipe alone, so two recipes can both carry the
    // default name.
    return firstFreeName(Resource::Form_NewCategory(), [&db, &recipe](const QString &candidate) {
        return nameExistInDatabase(candidate, db, recipe);
    });
}

int Category::insertNewCategoryIntoDatabase(Database &db, const Recipe &recipe)
{
    // The id is taken from the shared counter before the insert. If the insert fails outside a
    // transaction, the counter stays advanced and that id is skipped.
    const int id = db.updateLastId();
    const QString name = nameForCategory(db, recipe);
    auto insert = db.cached("INSERT INTO RecipeCategories (CategoryId, DeviceId, CategoryName, RecipeId) "
                            "VALUES (?, ?, ?, ?)");
    insert->bind(1, id);
    insert->bind(2, recipe.deviceId());
    insert->bind(3, name);
    insert->bind(4, recipe.primaryKey());
    if (!insert->run())
        throw DatabaseError::insert(db.errorMessage());
    return id;
}

void Category::unloadData()
{
    // An unchanged record costs no write, so callers may save without checking first.
    if (!m_dirty)
        return;
    auto update = m_db.cached("UPDATE RecipeCategories SET CategoryName = ? "
                              "WHERE CategoryId = ? AND DeviceId = ? AND RecipeId = ?");
    update->bind(1, m_categoryName);
    update->bind(2, m_primaryKey);
    update->bind(3, m_deviceId);
    update->bind(4, m_recipeId);
    if (!update->run())
        throw DatabaseError::unload(m_db.errorMessage());
    // Cleared only after the update succeeded: when it throws, the record stays dirty and a later
    // call tries again.
    m_dirty = false;
}

void Category::deleteFromDatabase()
{
    auto remove = m_db.cached("DELETE FROM RecipeCategories WHERE CategoryId = ? AND DeviceId = ? AND RecipeId = ?");
    remove->bind(1, m_primaryKey);
    remove->bind(2, m_deviceId);
    remove->bind(3, m_recipeId);
    if (!remove->run())
        throw DatabaseError::remove(m_db.errorMessage());
}

void Category::setCategoryName(const std::optional<QString> &value)
{
    // The flag is passed along with the field so that a change of name can mark the record for
    // unloadData().
    changeField(m_categoryName, value, m_dirty);
}

} // namespace mvt
