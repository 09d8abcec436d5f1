#include "store/Recipe.h"

#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/FieldChange.h"
#include "store/HtmlText.h"
#include "store/RowRead.h"
#include "store/UniqueName.h"
#include "texts/Resource.h"

#include <array>
#include <string>

namespace mvt {

namespace {
// In the order of the held-column bits of Recipe.
constexpr std::array<const char *, 6> kLazyColumns = {
    "Comments", "Preparation", "Language", "EstimatedServing", "EstimatedPreparationTime", "EstimatedCaloriesServing"};
} // namespace

Recipe::Recipe(int primaryKey, Database &db, const QString &device)
    : m_db(db), m_primaryKey(primaryKey), m_deviceId(device)
{
    readShortFields();
    m_dirty = false;
}

void Recipe::readShortFields()
{
    auto read = m_db.cached("SELECT RecipeName, SyncVersion, SharedDate FROM Recipes "
                            "WHERE RecipeId = ? AND DeviceId = ?");
    read->bind(1, m_primaryKey);
    read->bind(2, m_deviceId);
    if (readRow(*read)) {
        setRecipeName(read->columnText(0));
        setSyncVersion(read->columnInt(1));
        setSharedDate(read->columnInt(2));
    } else {
        setRecipeName(QStringLiteral("No recipe name"));
    }
}

void Recipe::reload()
{
    dropLazyFields();
    m_recipeCommentsHTML.reset();
    m_preparationHTML.reset();
    readShortFields();
    m_dirty = false;
}

// Runs no query, so the caller must pass values that belong to this RecipeId and DeviceId.
Recipe::Recipe(int primaryKey, Database &db, const QString &device, const QString &name, int syncVersion,
               int sharedDate)
    : m_db(db), m_primaryKey(primaryKey), m_deviceId(device)
{
    setRecipeName(name);
    setSyncVersion(syncVersion);
    setSharedDate(sharedDate);
    m_dirty = false;
}

bool Recipe::nameExistInDatabase(const QString &name, Database &db)
{
    // The test leaves DeviceId out, so a name used by a recipe from another device counts as
    // taken.
    Statement test(db.handle(), "SELECT RecipeId FROM Recipes WHERE RecipeName = ?");
    test.bind(1, name);
    return anyRow(test);
}

QString Recipe::nameForRecipe(Database &db)
{
    return firstFreeName(Resource::Form_NewRecipe(),
                         [&db](const QString &candidate) { return nameExistInDatabase(candidate, db); });
}

int Recipe::insertNewRecipeIntoDatabase(Database &db, const QString &deviceLang)
{
    const int id = db.updateLastId();
    const QString name = nameForRecipe(db);
    // The row starts at SyncVersion 0 with ModifiedSinceSync 1. The returned id finds it again
    // only together with this database's device identifier.
    auto insert = db.cached("INSERT INTO Recipes (RecipeId, DeviceId, RecipeName, SyncVersion, ModifiedSinceSync, "
                            "Language, SharedDate) VALUES (?, ?, ?, 0, 1, ?, 0)");
    insert->bind(1, id);
    insert->bind(2, db.deviceIdentifier());
    insert->bind(3, name);
    insert->bind(4, deviceLang.toLower());
    if (!insert->run())
        throw DatabaseError::insert(db.errorMessage());
    return id;
}

// Call this before changing the lazily read fields: the first load puts the stored values over
// whatever the setters gave. Further calls do nothing until unloadData clears m_loaded.
void Recipe::loadData()
{
    if (m_loaded)
        return;
    auto read = m_db.cached("SELECT Comments, Preparation, Language, EstimatedServing, EstimatedPreparationTime, "
                            "EstimatedCaloriesServing, SharedDate, SyncVersion, ModifiedSinceSync FROM Recipes "
                            "WHERE RecipeId = ? AND DeviceId = ?");
    read->bind(1, m_primaryKey);
    read->bind(2, m_deviceId);
    if (readRow(*read)) {
        const QString comments = read->columnText(0);
        const QString preparation = read->columnText(1);
        setRecipeComments(comments);
        // The HTML forms are derived from the plain text at load and have no column of their own.
        setRecipeCommentsHTML(HtmlText::fromPlainText(comments));
        setPreparation(preparation);
        setPreparationHTML(HtmlText::fromPlainText(preparation));
        setLanguage(read->columnText(2));
        setEstimatedServing(read->columnInt(3));
        setEstimatedPreparationTime(read->columnInt(4));
        setEstimatedCaloriesServing(read->columnInt(5));
        setSharedDate(read->columnInt(6));
        setSyncVersion(read->columnInt(7));
        setModifiedSinceSync(read->columnInt(8));
    } else {
        // Without a row the texts become placeholders, while the numbers become absent rather than
        // 0.
        setRecipeComments(QStringLiteral("No comments"));
        setPreparation(QStringLiteral("No preparation details"));
        setLanguage(QStringLiteral("No language set"));
        setRecipeCommentsHTML(std::nullopt);
        setPreparationHTML(std::nullopt);
        setEstimatedServing(std::nullopt);
        setEstimatedPreparationTime(std::nullopt);
        setEstimatedCaloriesServing(std::nullopt);
        setSharedDate(std::nullopt);
        setSyncVersion(std::nullopt);
        setModifiedSinceSync(std::nullopt);
    }
    // Set outright because a setter marks its column only when changeField returns true; a stored
    // value equal to the one in memory would otherwise go unmarked.
    m_held = HeldAll;
    m_loaded = true;
}

// A record that was never loaded holds only its name (and what a setter gave it since), so only
// those columns are written: the stored long texts and estimates are never replaced by NULL or 0.
void Recipe::unloadData()
{
    if (m_dirty) {
        std::string sql = "UPDATE Recipes SET RecipeName = ?";
        for (std::size_t i = 0; i < kLazyColumns.size(); ++i) {
            if (m_held & (1u << i))
                sql += std::string(", ") + kLazyColumns[i] + " = ?";
        }
        sql += " WHERE RecipeId = ? AND DeviceId = ?";
        auto update = m_db.cached(sql.c_str());
        int index = 1;
        update->bind(index++, m_recipeName);
        const auto bindNumber = [&](std::optional<int> value) { update->bind(index++, value.value_or(0)); };
        if (m_held & HeldComments)
            update->bind(index++, m_recipeComments);
        if (m_held & HeldPreparation)
            update->bind(index++, m_preparation);
        if (m_held & HeldLanguage)
            update->bind(index++, m_language);
        if (m_held & HeldServing)
            bindNumber(m_estimatedServing);
        if (m_held & HeldPreparationTime)
            bindNumber(m_estimatedPreparationTime);
        if (m_held & HeldCalories)
            bindNumber(m_estimatedCaloriesServing);
        update->bind(index++, m_primaryKey);
        update->bind(index, m_deviceId);
        if (!update->run())
            throw DatabaseError::unload(m_db.errorMessage());
        m_dirty = false;
    }
    dropLazyFields();
}

void Recipe::dropLazyFields()
{
    m_recipeComments.reset();
    m_preparation.reset();
    m_language.reset();
    m_estimatedServing.reset();
    m_estimatedPreparationTime.reset();
    m_estimatedCaloriesServing.reset();
    m_sharedDate.reset();
    m_syncVersion.reset();
    m_modifiedSinceSync.reset();
    m_held = 0;
    m_loaded = false;
}

void Recipe::deleteFromDatabase()
{
    // A row that is already gone is no error, as the DELETE then simply matches nothing. The
    // fields in memory stay as they are.
    auto remove = m_db.cached("DELETE FROM Recipes WHERE RecipeId = ? AND DeviceId = ?");
    remove->bind(1, m_primaryKey);
    remove->bind(2, m_deviceId);
    if (!remove->run())
        throw DatabaseError::remove(m_db.errorMessage());
}

// The name needs no held bit, since unloadData includes it in each UPDATE.
void Recipe::setRecipeName(const std::optional<QString> &value)
{
    changeField(m_recipeName, value, m_dirty);
}

void Recipe::setRecipeComments(const std::optional<QString> &value)
{
    // The bit lets a text set without a prior loadData reach the database, while columns not
    // touched stay out of the UPDATE.
    if (changeField(m_recipeComments, value, m_dirty))
        m_held |= HeldComments;
}

void Recipe::setRecipeCommentsHTML(const std::optional<QString> &value)
{
    changeField(m_recipeCommentsHTML, value, m_dirty);
}

void Recipe::setPreparation(const std::optional<QString> &value)
{
    if (changeField(m_preparation, value, m_dirty))
        m_held |= HeldPreparation;
}

void Recipe::setPreparationHTML(const std::optional<QString> &value)
{
    changeField(m_preparationHTML, value, m_dirty);
}

void Recipe::setLanguage(const std::optional<QString> &value)
{
    if (changeField(m_language, value, m_dirty))
        m_held |= HeldLanguage;
}

void Recipe::setEstimatedServing(std::optional<int> value)
{
    // Clearing a number that was present also marks it held, so the save stores 0 for it.
    if (changeField(m_estimatedServing, value, m_dirty))
        m_held |= HeldServing;
}

void Recipe::setEstimatedPreparationTime(std::optional<int> value)
{
    if (changeField(m_estimatedPreparationTime, value, m_dirty))
        m_held |= HeldPreparationTime;
}

void Recipe::setEstimatedCaloriesServing(std::optional<int> value)
{
    if (changeField(m_estimatedCaloriesServing, value, m_dirty))
        m_held |= HeldCalories;
}

void Recipe::setSharedDate(std::optional<int> value)
{
    // No held bit is set, so even when this change makes the record dirty, the UPDATE leaves
    // SharedDate out.
    changeField(m_sharedDate, value, m_dirty);
}

void Recipe::setSyncVersion(std::optional<int> value)
{
    changeField(m_syncVersion, value, m_dirty);
}

void Recipe::setModifiedSinceSync(std::optional<int> value)
{
    changeField(m_modifiedSinceSync, value, m_dirty);
}

} // namespace mvt
