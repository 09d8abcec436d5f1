#pragma once

#include "store/RecipeData.h"

#include <QString>

#include <functional>
#include <optional>

namespace mvt {

// Reads the shared-recipe page of the product site ("<Recipe>" with its fields, ingredients "<Ing>"
// and categories "<Cat>") into a recipe of this computer, status "M", version 0. Element names are
// compared without regard to case; attributes are not read. With two recipes in one page the last
// one counts. The recipe is kept as the recipe editor would hold it: each non-empty category name
// once, and an estimate only when it is a whole number the editor accepts.
class SharedRecipeParser
{
public:
    // newId gives the id of each recipe element as it opens.
    SharedRecipeParser(std::function<int()> newId, QString deviceId);

    // nullopt when the text is not well-formed XML (the reason is logged) or holds no recipe.
    std::optional<RecipeData> parse(const QString &page);

private:
    void startElement(const QString &name);
    void endElement(const QString &name);

    std::function<int()> m_newId;
    QString m_deviceId;
    std::optional<RecipeData> m_recipe;
    std::optional<IngredientData> m_ingredient;
    std::optional<QString> m_collected;
};

} // namespace mvt
