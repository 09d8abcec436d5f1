#pragma once

namespace mvt {

class Database;
class RecipeData;

// Stores a recipe that came from the service as new rows under the recipe's own key: its photo
// (decoded from Base64) into its photo file, its row, then its ingredients and categories with fresh
// ids, all in one transaction. Absent texts are stored as empty texts.
class RecipeDataWriter
{
public:
    RecipeDataWriter() = delete;

    // modified marks the recipe for the next synchronization (a recipe added from a link); a failure
    // raises DatabaseError and leaves nothing behind.
    static void addRecipe(Database &db, const RecipeData &recipe, bool modified);
};

} // namespace mvt
