#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace mvt {

// What a recipe's printout shows: the record's stored texts and estimates, the ingredient rows as
// the screen holds them, the category text it last showed and the photo file when there is one.
struct RecipePrintValues
{
    struct IngredientLine
    {
        QString quantity;
        QString name;
    };

    QString name;
    QList<IngredientLine> ingredients;
    // The full path of the photo file; empty when the recipe has none.
    QString photoPath;
    QString preparationHtml;
    QString comments;
    QString commentsHtml;
    QString categories;
    std::optional<int> estimatedServing;
    std::optional<int> estimatedPreparationTime;
    std::optional<int> estimatedCaloriesServing;
};

// The recipe print HTML, fragment by fragment in its fixed order; texts are escaped, the preparation
// and comments come in their HTML forms.
class RecipePrintDocument
{
public:
    static QString html(const RecipePrintValues &values);
    // The photo path as a file address: every character a URL does not allow written as %XX.
    static QString photoAddress(const QString &path);
};

} // namespace mvt
