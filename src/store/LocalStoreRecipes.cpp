#include "store/LocalStore.h"

#include "store/Category.h"
#include "store/Database.h"
#include "store/Ingredient.h"
#include "store/Recipe.h"
#include "store/RowRead.h"
#include "store/Statement.h"
#include "texts/Resource.h"

#include <algorithm>
#include <map>
#include <sqlite3.h>

namespace mvt {

namespace {
// A renewing refresh: whoever holds the current list object keeps its contents; an empty one is reused.
template <typename T> std::shared_ptr<RecordList<T>> &renewed(std::shared_ptr<RecordList<T>> &list)
{
    if (!list->isEmpty())
        list = std::make_shared<RecordList<T>>();
    return list;
}
} // namespace

// Names are compared by their Unicode case folding, not by locale rules; each name is folded once.
// Consecutive rows of one device share one device text instead of a copy each.
void LocalStore::fillRecipes(RecordList<Recipe> &list, Statement &query)
{
    QList<std::pair<QString, std::shared_ptr<Recipe>>> rows;
    QByteArray deviceBytes;
    QString device;
    while (readRow(query)) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(query.handle(), 1));
        const QByteArrayView bytes(text, sqlite3_column_bytes(query.handle(), 1));
        if (bytes != deviceBytes || device.isNull()) {
            deviceBytes = bytes.toByteArray();
            device = query.columnText(1);
        }
        auto recipe = std::make_shared<Recipe>(query.columnInt(0), m_db, device, query.columnText(2),
                                               query.columnInt(3), query.columnInt(4));
        rows.append({recipe->recipeName().value_or(QString()).toCaseFolded(), std::move(recipe)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    list.reserve(rows.size());
    for (auto &row : rows)
        list.append(std::move(row.second));
}

void LocalStore::inspectRecipesList()
{
    auto &list = renewed(m_recipes);
    Statement query(m_db.handle(), "SELECT RecipeId, DeviceId, RecipeName, SyncVersion, SharedDate FROM Recipes");
    fillRecipes(*list, query);
}

void LocalStore::inspectCat(const std::shared_ptr<Category> &category)
{
    if (!m_categories->contains(category))
        return;
    auto &list = renewed(m_recipesByCategory);
    Statement query(m_db.handle(), "SELECT DISTINCT r.RecipeId, r.DeviceId, r.RecipeName, r.SyncVersion, r.SharedDate "
                                   "FROM Recipes r JOIN RecipeCategories c "
                                   "ON c.RecipeId = r.RecipeId AND c.DeviceId = r.DeviceId WHERE c.CategoryName = ?");
    query.bind(1, category->categoryName());
    fillRecipes(*list, query);
}

// One parameter per name; the statement text depends on the number of names only.
void LocalStore::filterByCategories(const QStringList &names)
{
    auto &list = renewed(m_recipesByCategories);
    QByteArray sql("SELECT DISTINCT RecipeId, DeviceId, RecipeName, SyncVersion, SharedDate FROM Recipes");
    if (!names.isEmpty()) {
        sql += " WHERE (RecipeId, DeviceId) IN (";
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (i > 0)
                sql += " INTERSECT ";
            sql += "SELECT RecipeId, DeviceId FROM RecipeCategories WHERE CategoryName = ?";
        }
        sql += ")";
    }
    Statement query(m_db.handle(), sql.constData());
    for (qsizetype i = 0; i < names.size(); ++i)
        query.bind(static_cast<int>(i + 1), names.at(i));
    fillRecipes(*list, query);
}

// One sequential pass groups the rows by name: grouping through the name index fetches every row
// again for its id, which costs ten times as much on a large cookbook. Names are ordered by their
// UTF-8 bytes, as the database's own text order does, with the rows without a name first.
// The name is the row's own: category ids are unique per device only, so the smallest id of a
// name may also belong to another device's row of another name.
void LocalStore::inspectCategories()
{
    m_categories->clear();
    std::optional<int> unnamed;
    std::map<QByteArray, int> smallest;
    Statement query(m_db.handle(), "SELECT CategoryId, CategoryName FROM RecipeCategories");
    sqlite3_stmt *row = query.handle();
    while (readRow(query)) {
        const int id = query.columnInt(0);
        if (query.isNull(1)) {
            unnamed = std::min(id, unnamed.value_or(id));
            continue;
        }
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, 1));
        const QByteArray name = QByteArray::fromRawData(text, sqlite3_column_bytes(row, 1));
        const auto found = smallest.find(name);
        if (found == smallest.end())
            smallest.emplace(QByteArray(name.constData(), name.size()), id);
        else if (id < found->second)
            found->second = id;
    }
    const auto append = [&](int id, const std::optional<QString> &name) {
        m_categories->append(Category::initializeWithPrimaryKey(id, name, m_db));
    };
    if (unnamed)
        append(*unnamed, std::nullopt);
    for (const auto &[name, id] : smallest)
        append(id, QString::fromUtf8(name));
}

void LocalStore::inspectFilter()
{
    m_filterCategories->clear();
    Statement query(m_db.handle(), "SELECT CategoryName FROM Filters ORDER BY rowid");
    while (readRow(query))
        m_filterCategories->append(query.columnText(0));
}

void LocalStore::inspectRec(const std::shared_ptr<Recipe> &recipe)
{
    auto &list = renewed(m_ingredientsByRecipe);
    Statement query(m_db.handle(), "SELECT IngredientId FROM RecipeIngredients WHERE RecipeId = ? AND DeviceId = ? "
                                   "ORDER BY rowid");
    query.bind(1, recipe->primaryKey());
    query.bind(2, recipe->deviceId());
    while (readRow(query)) {
        auto ingredient = std::make_shared<Ingredient>(query.columnInt(0), *recipe, m_db);
        ingredient->loadData();
        list->append(std::move(ingredient));
    }
}

void LocalStore::inspectRecByCategories(const std::shared_ptr<Recipe> &recipe)
{
    if (m_recipesByCategories->contains(recipe))
        inspectRec(recipe);
}

void LocalStore::inspectRecCategories(const std::shared_ptr<Recipe> &recipe)
{
    auto &list = renewed(m_categoriesByRecipe);
    Statement query(m_db.handle(), "SELECT CategoryId FROM RecipeCategories WHERE RecipeId = ? AND DeviceId = ? "
                                   "ORDER BY rowid");
    query.bind(1, recipe->primaryKey());
    query.bind(2, recipe->deviceId());
    while (readRow(query))
        list->append(std::make_shared<Category>(query.columnInt(0), *recipe, m_db));
}

// The id is taken in the same transaction as the row, so a recipe that cannot be stored leaves the
// counter as it was.
void LocalStore::addRecipe()
{
    int id = 0;
    m_db.inTransaction([&] { id = Recipe::insertNewRecipeIntoDatabase(m_db, Resource::language()); });
    appendAnnounced(QStringLiteral("recipes"), *m_recipes, std::make_shared<Recipe>(id, m_db, m_db.deviceIdentifier()));
}

void LocalStore::addIngredient(const std::shared_ptr<Recipe> &recipe, const QString &name, const QString &quantity)
{
    int id = 0;
    m_db.inTransaction([&] {
        id = Ingredient::insertNewIngredientIntoDatabase(m_db, *recipe, name, quantity);
        recipeHasBeenModified(recipe);
    });
    auto ingredient = std::make_shared<Ingredient>(id, *recipe, m_db);
    appendAnnounced(QStringLiteral("ingredientsByRecipe"), *m_ingredientsByRecipe, ingredient);
    ingredient->unloadData();
}

// The row goes by its key, and the list entry of the same key leaves the list: a screen may hold an
// object from before a refresh that installed a new list.
void LocalStore::removeIngredient(const std::shared_ptr<Ingredient> &ingredient)
{
    ingredient->deleteFromDatabase();
    const auto &list = *m_ingredientsByRecipe;
    const auto found = std::find_if(list.cbegin(), list.cend(), [&](const std::shared_ptr<Ingredient> &entry) {
        return entry->primaryKey() == ingredient->primaryKey() && entry->recipeId() == ingredient->recipeId() &&
               entry->deviceId() == ingredient->deviceId();
    });
    if (found == list.cend())
        return;
    const auto index = static_cast<int>(found - list.cbegin());
    removeAnnounced(QStringLiteral("ingredientsByRecipe"), *m_ingredientsByRecipe, index);
}

void LocalStore::addCategory(const std::shared_ptr<Recipe> &recipe, const QString &categoryName)
{
    std::shared_ptr<Category> category;
    m_db.inTransaction([&] {
        const int id = Category::insertNewCategoryIntoDatabase(m_db, *recipe);
        recipeHasBeenModified(recipe);
        category = std::make_shared<Category>(id, *recipe, m_db);
        category->setCategoryName(categoryName);
        category->unloadData();
    });
    m_categories->append(category);
    appendAnnounced(QStringLiteral("categoriesByRecipe"), *m_categoriesByRecipe, category);
}

void LocalStore::addExistingCategories(const std::shared_ptr<Recipe> &recipe, const QString &categoryName)
{
    m_db.inTransaction([&] {
        const int id = Category::insertNewCategoryIntoDatabase(m_db, *recipe);
        recipeHasBeenModified(recipe);
        Category category(id, *recipe, m_db);
        category.setCategoryName(categoryName);
        category.unloadData();
    });
}

// The stored filter never names a category that no recipe carries any more.
void LocalStore::deleteFiltersWithoutRecipe(const QString &categoryName)
{
    execute(
        "DELETE FROM Filters WHERE CategoryName = ?1 "
        "AND NOT EXISTS (SELECT 1 FROM RecipeCategories WHERE CategoryName = ?1)",
        [&](Statement &remove) { remove.bind(1, categoryName); }, &DatabaseError::remove);
}

void LocalStore::removeCategory(const std::shared_ptr<Category> &category)
{
    // A name-only record of the category list stands for no row.
    if (!category->deviceId()) {
        qWarning("A category of the name list cannot be deleted; only a recipe's category can");
        return;
    }
    m_db.inTransaction([&] {
        const QString name = category->categoryName().value_or(QString());
        category->deleteFromDatabase();
        deleteFiltersWithoutRecipe(name);
    });
}

// The children and the tombstone go in the same transaction as the row, the tombstone first, so
// the synchronization never loses a deletion and no orphaned ingredient or category row remains.
void LocalStore::removeRecipe(const std::shared_ptr<Recipe> &recipe)
{
    const auto index = static_cast<int>(m_recipes->indexOf(recipe));
    if (index < 0)
        return;
    recipe->loadData();
    const int syncVersion = recipe->syncVersion().value_or(0);
    const auto bindKey = [&](Statement &statement) {
        statement.bind(1, recipe->primaryKey());
        statement.bind(2, recipe->deviceId());
    };
    m_db.inTransaction([&] {
        if (syncVersion != 0) {
            execute(
                "INSERT INTO DeletedRecipes (RecipeId, DeviceId, SyncVersion) VALUES (?, ?, ?)",
                [&](Statement &insert) {
                    bindKey(insert);
                    insert.bind(3, syncVersion);
                },
                &DatabaseError::unload);
        }
        execute("DELETE FROM RecipeIngredients WHERE RecipeId = ? AND DeviceId = ?", bindKey, &DatabaseError::remove);
        const QStringList names = categoryNamesOf(recipe->primaryKey(), recipe->deviceId());
        execute("DELETE FROM RecipeCategories WHERE RecipeId = ? AND DeviceId = ?", bindKey, &DatabaseError::remove);
        for (const QString &name : names)
            deleteFiltersWithoutRecipe(name);
        recipe->deleteFromDatabase();
    });
    removeAnnounced(QStringLiteral("recipes"), *m_recipes, index);
}

QStringList LocalStore::categoryNamesOf(int recipeId, const QString &deviceId)
{
    QStringList names;
    Statement query(m_db.handle(),
                    "SELECT DISTINCT CategoryName FROM RecipeCategories WHERE RecipeId = ? AND DeviceId = ?");
    query.bind(1, recipeId);
    query.bind(2, deviceId);
    while (readRow(query))
        names.append(query.columnText(0));
    return names;
}

void LocalStore::updateFilterCategories(const QStringList &names)
{
    m_db.inTransaction([&] {
        execute(
            "DELETE FROM Filters", [](Statement &) {}, &DatabaseError::remove);
        for (const QString &name : names) {
            execute(
                "INSERT INTO Filters (CategoryName) VALUES (?)", [&](Statement &insert) { insert.bind(1, name); },
                &DatabaseError::unload);
        }
    });
}

void LocalStore::recipeHasBeenModified(const std::shared_ptr<Recipe> &recipe)
{
    execute(
        "UPDATE Recipes SET ModifiedSinceSync = 1 WHERE RecipeId = ? AND DeviceId = ?",
        [&](Statement &update) {
            update.bind(1, recipe->primaryKey());
            update.bind(2, recipe->deviceId());
        },
        &DatabaseError::unload);
}

void LocalStore::setCurrentShareDateForRecipe(const std::shared_ptr<Recipe> &recipe)
{
    execute(
        "UPDATE Recipes SET SharedDate = ? WHERE RecipeId = ? AND DeviceId = ?",
        [&](Statement &update) {
            update.bind(1, todayAsInteger());
            update.bind(2, recipe->primaryKey());
            update.bind(3, recipe->deviceId());
        },
        &DatabaseError::unload);
}

} // namespace mvt
