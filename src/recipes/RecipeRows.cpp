/*
 * Supplies the column set and the cell texts for tables that list recipes. A cell is looked up by
 * row and column, and the date column goes on through sharedDateText, which cuts a number's
 * decimal digits into year, month and day.
 */
#include "recipes/RecipeRows.h"

#include "store/Recipe.h"
#include "texts/Resource.h"

namespace mvt {

QList<ListColumn> RecipeRows::columns(const QString &actionIdentifier)
{
    return {
        {QStringLiteral("editRecipeColumn"), 50, true, QString()},
        {QStringLiteral("recipeName"), 500, false, Resource::Form_RecipeName()},
        {QStringLiteral("sharedDate"), 150, true, Resource::Form_Shared()},
        {actionIdentifier, 80, true, QString()},
    };
}

QString RecipeRows::cellText(const QList<std::shared_ptr<Recipe>> &recipes, int row, int column)
{
    if (row < 0 || row >= recipes.size())
        return QString();
    const Recipe &recipe = *recipes.at(row);
    switch (column) {
    case NameColumn:
        return recipe.recipeName().value_or(QString());
    case SharedDateColumn:
        return sharedDateText(recipe.sharedDate());
    default:
        return QString();
    }
}

QString RecipeRows::sharedDateText(std::optional<int> sharedDate)
{
    const QString digits = QString::number(sharedDate.value_or(0));
    // 20240315 has eight digits and splits into 2024, 03 and 15; an absent value turns into "0", a
    // single digit, and ends here.
    if (digits.size() != 8)
        return QString();
    return Resource::format(QStringLiteral("%@/%@/%@"), {digits.left(4), digits.mid(4, 2), digits.mid(6, 2)});
}

} // namespace mvt
