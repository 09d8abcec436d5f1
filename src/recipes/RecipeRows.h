#pragma once

#include "shell/ListTableModel.h"

#include <QString>

#include <memory>
#include <optional>

namespace mvt {

class Recipe;

// The columns of the three tables that list recipes (all, filtered, one category): a bullet column,
// the name, the shared date and the action column of the given identifier.
class RecipeRows
{
public:
    enum Column
    {
        EditColumn = 0,
        NameColumn = 1,
        SharedDateColumn = 2,
        ActionColumn = 3
    };

    static QList<ListColumn> columns(const QString &actionIdentifier);
    // The text of a row of the list; nothing past its end.
    static QString cellText(const QList<std::shared_ptr<Recipe>> &recipes, int row, int column);
    // yyyy/mm/dd for an eight-digit calendar day; nothing for 0 (never shared) or any other length.
    static QString sharedDateText(std::optional<int> sharedDate);
};

} // namespace mvt
