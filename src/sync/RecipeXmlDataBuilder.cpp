/*
 * Reads one recipe with three queries and writes it as a single XML text, judging on the way
 * whether it can be shared. The lists are built first, because the number of ingredients also
 * decides the result. buildData() returns the text even for an incomplete recipe, so a caller has
 * to look at buildResult() before sending it.
 */
#include "sync/RecipeXmlDataBuilder.h"

#include "store/Database.h"
#include "store/RowRead.h"
#include "store/Statement.h"
#include "sync/Formatters.h"
#include "sync/SyncDataBuilderV2.h"
#include "texts/Resource.h"

#include <array>

namespace mvt {

namespace {

// The content is inserted as it is, so it must already be XML. With none, "IngList" gives
// "<IngList/>" rather than an open and close pair.
QString listOf(const QString &element, const QString &content)
{
    if (content.isEmpty())
        return QLatin1Char('<') + element + QLatin1String("/>");
    return QLatin1Char('<') + element + QLatin1Char('>') + content + QLatin1String("</") + element + QLatin1Char('>');
}

// Every query here must have RecipeId as its first placeholder and DeviceId as its second.
void bindKey(Statement &statement, int recipeId, const QString &deviceId)
{
    statement.bind(1, recipeId);
    statement.bind(2, deviceId);
}

} // namespace

RecipeXmlDataBuilder::RecipeXmlDataBuilder(Database &db) : m_db(db)
{}

QString RecipeXmlDataBuilder::formatField(const QString &name, const QString &content)
{
    return SyncDataBuilderV2::formatField(name, content);
}

QString RecipeXmlDataBuilder::getImage(const QString &deviceId, int recipeNumber)
{
    return SyncDataBuilderV2::getImage(deviceId, recipeNumber);
}

// Any value outside the three incomplete results, not just Complete, gives an empty text.
QString RecipeXmlDataBuilder::incompleteMessage(int buildResult)
{
    switch (buildResult) {
    case NoIngredient:
        return Resource::Form_IntroduceIngredient();
    case NoIngredientNoPreparation:
        return Resource::Form_IntroduceIngredientPreparation();
    case NoPreparation:
        return Resource::Form_IntroducePreparation();
    default:
        return QString();
    }
}

QString RecipeXmlDataBuilder::categoryList(int recipeId, const QString &deviceId)
{
    QString categories;
    Statement rows(m_db.handle(), "SELECT CategoryName FROM RecipeCategories WHERE RecipeId=? AND DeviceId=?");
    bindKey(rows, recipeId, deviceId);
    while (readRow(rows))
        categories += QLatin1String("<Cat>") + Formatters::formatStringForXmlTagContent(rows.columnText(0)) +
                      QLatin1String("</Cat>");
    return listOf(QStringLiteral("Categories"), categories);
}

// Adds to count without resetting it, so the caller starts it at 0. A row counts even when its
// name is empty.
QString RecipeXmlDataBuilder::ingredientList(int recipeId, const QString &deviceId, int &count)
{
    QString ingredients;
    Statement rows(m_db.handle(), "SELECT IngredientName, Quantity FROM RecipeIngredients WHERE RecipeId=? AND "
                                  "DeviceId=?");
    bindKey(rows, recipeId, deviceId);
    while (readRow(rows)) {
        ++count;
        ingredients += QLatin1String("<Ing><Name>") + Formatters::formatStringForXmlTagContent(rows.columnText(0)) +
                       QLatin1String("</Name>") + formatField(QStringLiteral("Qty"), rows.columnText(1)) +
                       QLatin1String("</Ing>");
    }
    return listOf(QStringLiteral("IngList"), ingredients);
}

QString RecipeXmlDataBuilder::buildData(int recipeId, const QString &deviceId)
{
    // Reset first, so that a builder used again does not keep the result of the recipe before.
    m_buildResult = Complete;
    int ingredientCount = 0;
    const QString categories = categoryList(recipeId, deviceId);
    const QString ingredients = ingredientList(recipeId, deviceId, ingredientCount);

    // Name, comments, servings, preparation time, calories, preparation, language; empty without a row.
    std::array<QString, 7> values;
    Statement row(m_db.handle(), "SELECT RecipeName, Comments, EstimatedServing, EstimatedPreparationTime, "
                                 "EstimatedCaloriesServing, Preparation, Language FROM Recipes WHERE RecipeId=? AND "
                                 "DeviceId=?");
    bindKey(row, recipeId, deviceId);
    if (readRow(row)) {
        // The positions in the array follow the column order of the SELECT; a new column needs a
        // larger array, and moving one shifts the indexes used below, such as 5 for the
        // preparation.
        for (int column = 0; column < int(values.size()); ++column)
            values[column] = row.columnText(column);
    }
    const QString &preparation = values[5];

    // The parts follow the order of the message, not that of the queries. Note that getImage()
    // takes the device id first, unlike the list methods.
    const QString message =
        QLatin1String("<Recipe>") + formatField(QStringLiteral("Name"), values[0]) + ingredients +
        formatField(QStringLiteral("Prep"), preparation) + formatField(QStringLiteral("Comments"), values[1]) +
        formatField(QStringLiteral("EstServ"), values[2]) + formatField(QStringLiteral("EstPrepTime"), values[3]) +
        formatField(QStringLiteral("EstCalServ"), values[4]) + getImage(deviceId, recipeId) + QLatin1String("<Info>") +
        categories + formatField(QStringLiteral("Lng"), values[6]) + QLatin1String("</Info></Recipe>");

    // Two ingredients and an empty preparation give NoPreparation; no ingredients and "Bake" give
    // NoIngredient. A preparation of blanks alone is not empty here and counts as present. A
    // recipe without a row has no preparation either, so it never ends as Complete.
    if (preparation.isEmpty())
        m_buildResult = ingredientCount == 0 ? NoIngredientNoPreparation : NoPreparation;
    else if (ingredientCount == 0)
        m_buildResult = NoIngredient;
    return message;
}

} // namespace mvt
