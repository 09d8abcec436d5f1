#pragma once

#include <QString>

namespace mvt {

class Database;

// The share message of a stored recipe, read from the tables: name, ingredients, preparation,
// comments, the three estimates, photo, categories and language, in that order. Its buildResult tells
// whether the recipe is complete enough to share. It runs SQL, so it runs where the connection lives
// (the main thread); a share worker hands the build to the main thread and posts the message itself:
//
//     RecipeXmlDataBuilder builder(database);
//     const QString message = builder.buildData(recipe->primaryKey(), recipe->deviceId());
//     if (builder.buildResult() == RecipeXmlDataBuilder::Complete)
//         ... sendShareMessage(client, message) on the worker, then the reply's message in the sheet
//     else
//         ... RecipeXmlDataBuilder::incompleteMessage(builder.buildResult()) in the sheet, nothing sent
class RecipeXmlDataBuilder
{
public:
    enum BuildResult
    {
        Complete = 0,
        NoIngredient = 1,
        NoIngredientNoPreparation = 2,
        NoPreparation = 3,
    };

    explicit RecipeXmlDataBuilder(Database &db);

    // A read that fails raises DatabaseError rather than giving a message with parts missing.
    QString buildData(int recipeId, const QString &deviceId);
    int buildResult() const { return m_buildResult; }

    static QString formatField(const QString &name, const QString &content);
    static QString getImage(const QString &deviceId, int recipeNumber);
    // The text shown instead of sending, for a result other than Complete; empty for Complete.
    static QString incompleteMessage(int buildResult);

private:
    QString ingredientList(int recipeId, const QString &deviceId, int &count);
    QString categoryList(int recipeId, const QString &deviceId);

    Database &m_db;
    int m_buildResult = Complete;
};

} // namespace mvt
