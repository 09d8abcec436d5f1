#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace mvt {

class Database;
class Recipe;

// One row of RecipeCategories: one recipe carrying one category name.
class Category
{
public:
    // Takes the owner's key from the recipe; a missing row gives the name "No category name".
    Category(int primaryKey, const Recipe &recipe, Database &db);
    // A record for the list of distinct names: it knows its name only and is never saved or deleted.
    static std::shared_ptr<Category> initializeWithPrimaryKey(int primaryKey, Database &db);
    // The same record from the name a list query has already read, so a list of names reads no row again.
    static std::shared_ptr<Category> initializeWithPrimaryKey(int primaryKey, const std::optional<QString> &name,
                                                              Database &db);

    // Among that one recipe's categories only.
    static bool nameExistInDatabase(const QString &name, Database &db, const Recipe &recipe);
    static QString nameForCategory(Database &db, const Recipe &recipe);
    // A new row with the recipe's default category name; the caller then sets the chosen name and saves.
    static int insertNewCategoryIntoDatabase(Database &db, const Recipe &recipe);

    void unloadData();
    void deleteFromDatabase();

    int primaryKey() const { return m_primaryKey; }
    // Absent on a name-only record.
    const std::optional<QString> &deviceId() const { return m_deviceId; }
    int recipeId() const { return m_recipeId; }
    bool dirty() const { return m_dirty; }

    const std::optional<QString> &categoryName() const { return m_categoryName; }
    void setCategoryName(const std::optional<QString> &value);

private:
    Category(int primaryKey, Database &db);
    Category(int primaryKey, const std::optional<QString> &name, Database &db);

    Database &m_db;
    int m_primaryKey;
    std::optional<QString> m_deviceId;
    std::optional<QString> m_categoryName;
    int m_recipeId = 0;
    bool m_dirty = false;
};

} // namespace mvt
