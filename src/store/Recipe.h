#pragma once

#include <QString>

#include <optional>

namespace mvt {

class Database;

// One row of Recipes. The name, sync version and shared date are read when the record is made;
// the long texts and the estimates only by loadData, so the recipe list stays cheap.
class Recipe
{
public:
    // Reads the row (RecipeId, DeviceId); a missing row gives the name "No recipe name".
    Recipe(int primaryKey, Database &db, const QString &device);
    // The same record from the short fields a list query has already read, so a list of many
    // recipes does not read each row a second time.
    Recipe(int primaryKey, Database &db, const QString &device, const QString &name, int syncVersion, int sharedDate);

    static bool nameExistInDatabase(const QString &name, Database &db);
    // "New recipe", or "New recipe 2", "New recipe 3"... while the name is taken on any device.
    static QString nameForRecipe(Database &db);
    // A new row of this computer with the default name; deviceLang is lower-cased ("EN" gives "en").
    static int insertNewRecipeIntoDatabase(Database &db, const QString &deviceLang);

    void loadData();
    // Forgets every change that is not stored: the record reads its row again as a new one of its key
    // would (after a save that failed and was rolled back).
    void reload();
    // Writes the fields it holds when dirty, then drops the lazily read ones.
    void unloadData();
    // Removes this row alone; ingredients, categories and the photo are the caller's.
    void deleteFromDatabase();

    int primaryKey() const { return m_primaryKey; }
    const QString &deviceId() const { return m_deviceId; }
    bool dirty() const { return m_dirty; }
    bool loaded() const { return m_loaded; }

    const std::optional<QString> &recipeName() const { return m_recipeName; }
    const std::optional<QString> &recipeComments() const { return m_recipeComments; }
    const std::optional<QString> &recipeCommentsHTML() const { return m_recipeCommentsHTML; }
    const std::optional<QString> &preparation() const { return m_preparation; }
    const std::optional<QString> &preparationHTML() const { return m_preparationHTML; }
    const std::optional<QString> &language() const { return m_language; }
    std::optional<int> estimatedServing() const { return m_estimatedServing; }
    std::optional<int> estimatedPreparationTime() const { return m_estimatedPreparationTime; }
    std::optional<int> estimatedCaloriesServing() const { return m_estimatedCaloriesServing; }
    std::optional<int> sharedDate() const { return m_sharedDate; }
    std::optional<int> syncVersion() const { return m_syncVersion; }
    std::optional<int> modifiedSinceSync() const { return m_modifiedSinceSync; }

    void setRecipeName(const std::optional<QString> &value);
    void setRecipeComments(const std::optional<QString> &value);
    void setRecipeCommentsHTML(const std::optional<QString> &value);
    void setPreparation(const std::optional<QString> &value);
    void setPreparationHTML(const std::optional<QString> &value);
    void setLanguage(const std::optional<QString> &value);
    void setEstimatedServing(std::optional<int> value);
    void setEstimatedPreparationTime(std::optional<int> value);
    void setEstimatedCaloriesServing(std::optional<int> value);
    // The three sync fields change the record in memory only; their columns are written elsewhere.
    void setSharedDate(std::optional<int> value);
    void setSyncVersion(std::optional<int> value);
    void setModifiedSinceSync(std::optional<int> value);

private:
    void readShortFields();
    void dropLazyFields();

    // The stored columns besides the name; each is written back only while the record holds it.
    enum HeldColumn : unsigned
    {
        HeldComments = 1u << 0,
        HeldPreparation = 1u << 1,
        HeldLanguage = 1u << 2,
        HeldServing = 1u << 3,
        HeldPreparationTime = 1u << 4,
        HeldCalories = 1u << 5,
        HeldAll = (1u << 6) - 1,
    };

    Database &m_db;
    int m_primaryKey;
    QString m_deviceId;
    std::optional<QString> m_recipeName;
    std::optional<QString> m_recipeComments;
    std::optional<QString> m_recipeCommentsHTML;
    std::optional<QString> m_preparation;
    std::optional<QString> m_preparationHTML;
    std::optional<QString> m_language;
    std::optional<int> m_estimatedServing;
    std::optional<int> m_estimatedPreparationTime;
    std::optional<int> m_estimatedCaloriesServing;
    std::optional<int> m_sharedDate;
    std::optional<int> m_syncVersion;
    std::optional<int> m_modifiedSinceSync;
    unsigned m_held = 0;
    bool m_loaded = false;
    bool m_dirty = false;
};

} // namespace mvt
