#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace mvt {

// The full copy of a recipe as the program sends and receives it; the estimates stay the texts
// received, the photo is kept as bytes.
struct RecipeCopy
{
    struct Ingredient
    {
        QString name;
        QString quantity;
    };

    QString name;
    QString preparation;
    QString comments;
    QString estimatedServing;
    QString estimatedPreparationTime;
    QString estimatedCaloriesServing;
    QString language;
    QString sharedDate;
    QByteArray photo;
    QList<Ingredient> ingredients;
    QList<QString> categories;
};

} // namespace mvt
