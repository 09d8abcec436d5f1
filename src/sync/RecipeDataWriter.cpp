/*
 * Turns one recipe object into database rows and a photo file. The inserts run inside a single
 * transaction callback, where the first one that fails throws and so ends the work. The photo
 * comes after that callback, so a recipe whose rows were refused never gets a file. A photo
 * problem is only logged and does not reach the caller.
 */
#include "sync/RecipeDataWriter.h"

#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/DatabaseFile.h"
#include "store/LocalStore.h"
#include "store/NSDataBase64.h"
#include "store/RecipeData.h"
#include "store/Statement.h"

#include <QDir>
#include <QSaveFile>

namespace mvt {

namespace {

// Turns a failed insert into an exception carrying the statement's own message, which is what
// carries addRecipe out of its transaction callback.
void run(Statement &statement)
{
    if (!statement.run())
        throw DatabaseError::insert(statement.errorMessage());
}

// A photo that cannot be written leaves the recipe without one; the recipe itself is still stored.
void writePhoto(const RecipeData &recipe)
{
    // An absent image is decoded as an empty text. When no bytes come out, or the key gives no
    // file name, the method returns before any file is touched.
    const QByteArray photo = NSDataBase64::dataFromBase64(recipe.recipeImage().value_or(QString()));
    const std::optional<QString> name = LocalStore::photoFileName(recipe.primaryKey(), recipe.deviceId());
    if (photo.isEmpty() || !name)
        return;
    // QSaveFile writes to a temporary file and puts it in place only at commit(). A short write
    // skips the commit, so a half-written photo never appears under the final name.
    QSaveFile file(QDir(DatabaseFile::dataFolder()).filePath(*name));
    if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size() || !file.commit())
        qWarning("Cannot write the photo of recipe %d: %s", recipe.primaryKey(), qPrintable(file.errorString()));
}

} // namespace

void RecipeDataWriter::addRecipe(Database &db, const RecipeData &recipe, bool modified)
{
    db.inTransaction([&] {
        Statement row(db.handle(),
                      "INSERT INTO Recipes (RecipeId, DeviceId, RecipeName, Comments, EstimatedServing, "
                      "EstimatedPreparationTime, EstimatedCaloriesServing, Preparation, Language, SharedDate, "
                      "SyncVersion, ModifiedSinceSync) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        row.bind(1, recipe.primaryKey());
        row.bind(2, recipe.deviceId());
        row.bind(3, recipe.name().value_or(QString()));
        row.bind(4, recipe.comments().value_or(QString()));
        row.bind(5, recipe.estServ().value_or(QString()));
        row.bind(6, recipe.estPrepTime().value_or(QString()));
        row.bind(7, recipe.estCalServ().value_or(QString()));
        row.bind(8, recipe.prep().value_or(QString()));
        row.bind(9, recipe.language().value_or(QString()));
        // The share date arrives as text and is stored as a number; an absent or non-numeric one
        // becomes 0.
        row.bind(10, recipe.shareDate().value_or(QString()).toInt());
        row.bind(11, recipe.syncVersion());
        row.bind(12, modified ? 1 : 0);
        run(row);
        for (const IngredientData &ingredient : recipe.ingredients()) {
            Statement insert(db.handle(), "INSERT INTO RecipeIngredients (IngredientId, RecipeId, DeviceId, "
                                          "IngredientName, Quantity) VALUES (?, ?, ?, ?, ?)");
            // Each ingredient and category takes its own new id, while the recipe id and device id
            // bound next tie the row to its recipe. Both parts are needed, as the two together are
            // the recipe's key.
            insert.bind(1, db.updateLastId());
            insert.bind(2, recipe.primaryKey());
            insert.bind(3, recipe.deviceId());
            insert.bind(4, ingredient.name().value_or(QString()));
            insert.bind(5, ingredient.quantity().value_or(QString()));
            run(insert);
        }
        for (const QString &category : recipe.categories()) {
            Statement insert(db.handle(), "INSERT INTO RecipeCategories (CategoryId, RecipeId, DeviceId, "
                                          "CategoryName) VALUES (?, ?, ?, ?)");
            insert.bind(1, db.updateLastId());
            insert.bind(2, recipe.primaryKey());
            insert.bind(3, recipe.deviceId());
            insert.bind(4, category);
            run(insert);
        }
    });
    // Reached only when the transaction callback has not thrown.
    writePhoto(recipe);
}

} // namespace mvt
