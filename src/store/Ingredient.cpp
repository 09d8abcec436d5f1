/*
 * Keeps one ingredient row in memory and writes it back on demand. The constructor reads the name,
 * loadData adds the quantity, and the setters record changes through changeField, which raises the
 * dirty flag. unloadData then writes a dirty record and lets go of the quantity, so a later
 * loadData reads it afresh.
 */
#include "store/Ingredient.h"

#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/FieldChange.h"
#include "store/Recipe.h"
#include "store/RowRead.h"

namespace mvt {

Ingredient::Ingredient(int primaryKey, const Recipe &recipe, Database &db)
    : m_db(db), m_primaryKey(primaryKey), m_deviceId(recipe.deviceId()), m_recipeId(recipe.primaryKey())
{
    // Here the recipe id is bound before the device id; the other statements of this class take
    // them the other way round.
    auto read = m_db.cached("SELECT IngredientName FROM RecipeIngredients "
                            "WHERE IngredientId = ? AND RecipeId = ? AND DeviceId = ?");
    read->bind(1, m_primaryKey);
    read->bind(2, m_recipeId);
    read->bind(3, m_deviceId);
    setIngredientName(readRow(*read) ? read->columnText(0) : QStringLiteral("No ingredient name"));
    // The setter has just marked the record dirty, though the name only came from the database or
    // the fallback.
    m_dirty = false;
}

int Ingredient::insertNewIngredientIntoDatabase(Database &db, const Recipe &recipe, const std::optional<QString> &name,
                                                const std::optional<QString> &quantity)
{
    // The id is taken before the insert so it can serve as the row's key and be returned to the
    // caller.
    const int id = db.updateLastId();
    auto insert = db.cached("INSERT INTO RecipeIngredients (IngredientId, DeviceId, IngredientName, Quantity, "
                            "RecipeId) VALUES (?, ?, ?, ?, ?)");
    insert->bind(1, id);
    insert->bind(2, recipe.deviceId());
    insert->bind(3, name);
    insert->bind(4, quantity);
    insert->bind(5, recipe.primaryKey());
    if (!insert->run())
        throw DatabaseError::insert(db.errorMessage());
    return id;
}

void Ingredient::loadData()
{
    if (m_loaded)
        return;
    auto read = m_db.cached("SELECT Quantity FROM RecipeIngredients "
                            "WHERE IngredientId = ? AND DeviceId = ? AND RecipeId = ?");
    read->bind(1, m_primaryKey);
    read->bind(2, m_deviceId);
    read->bind(3, m_recipeId);
    setQuantity(readRow(*read) ? read->columnText(0) : QStringLiteral("--"));
    // Set here too, because setQuantity leaves the flag alone when the value does not change.
    m_quantityHeld = true;
    m_loaded = true;
}

// Without a loaded or newly set quantity only the name is written, so a stored quantity is never lost.
void Ingredient::unloadData()
{
    if (m_dirty) {
        auto update = m_quantityHeld ? m_db.cached("UPDATE RecipeIngredients SET IngredientName = ?, Quantity = ? "
                                                   "WHERE IngredientId = ? AND DeviceId = ? AND RecipeId = ?")
                                     : m_db.cached("UPDATE RecipeIngredients SET IngredientName = ? "
                                                   "WHERE IngredientId = ? AND DeviceId = ? AND RecipeId = ?");
        // The running index follows the chosen statement: with a quantity the three key values are
        // parameters 3 to 5, without one they are 2 to 4.
        int index = 1;
        update->bind(index++, m_ingredientName);
        if (m_quantityHeld)
            update->bind(index++, m_quantity);
        update->bind(index++, m_primaryKey);
        update->bind(index++, m_deviceId);
        update->bind(index, m_recipeId);
        if (!update->run())
            throw DatabaseError::unload(m_db.errorMessage());
        // Reached only after a successful write; a failed one throws first, leaving the record
        // dirty with its quantity still held.
        m_dirty = false;
    }
    // Cleared directly, since setQuantity would mark the record dirty again.
    m_quantity.reset();
    m_quantityHeld = false;
    m_loaded = false;
}

void Ingredient::deleteFromDatabase()
{
    auto remove = m_db.cached("DELETE FROM RecipeIngredients WHERE IngredientId = ? AND DeviceId = ? AND RecipeId = ?");
    remove->bind(1, m_primaryKey);
    remove->bind(2, m_deviceId);
    remove->bind(3, m_recipeId);
    if (!remove->run())
        throw DatabaseError::remove(m_db.errorMessage());
}

void Ingredient::setIngredientName(const std::optional<QString> &value)
{
    changeField(m_ingredientName, value, m_dirty);
}

void Ingredient::setQuantity(const std::optional<QString> &value)
{
    // Setting an absent quantity on a record that holds none is no change, so the next update
    // still leaves the stored quantity alone.
    if (changeField(m_quantity, value, m_dirty))
        m_quantityHeld = true;
}

} // namespace mvt
