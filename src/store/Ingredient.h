#pragma once

#include <QString>

#include <optional>

namespace mvt {

class Database;
class Recipe;

// One row of RecipeIngredients, addressed by (IngredientId, RecipeId, DeviceId); the quantity is read by loadData.
class Ingredient
{
public:
    // Takes the owner's key from the recipe; a missing row gives the name "No ingredient name".
    Ingredient(int primaryKey, const Recipe &recipe, Database &db);

    // The name is stored as given: ingredients need not have unique names.
    static int insertNewIngredientIntoDatabase(Database &db, const Recipe &recipe, const std::optional<QString> &name,
                                               const std::optional<QString> &quantity);

    void loadData();
    void unloadData();
    void deleteFromDatabase();

    int primaryKey() const { return m_primaryKey; }
    const QString &deviceId() const { return m_deviceId; }
    int recipeId() const { return m_recipeId; }
    bool dirty() const { return m_dirty; }
    bool loaded() const { return m_loaded; }

    const std::optional<QString> &ingredientName() const { return m_ingredientName; }
    const std::optional<QString> &quantity() const { return m_quantity; }

    void setIngredientName(const std::optional<QString> &value);
    void setQuantity(const std::optional<QString> &value);

private:
    Database &m_db;
    int m_primaryKey;
    QString m_deviceId;
    std::optional<QString> m_ingredientName;
    std::optional<QString> m_quantity;
    int m_recipeId;
    // The quantity is written back only while the record holds it (loaded or set since the last write).
    bool m_quantityHeld = false;
    bool m_loaded = false;
    bool m_dirty = false;
};

} // namespace mvt
