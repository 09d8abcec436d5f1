/*
 * Reduces a recipe to one digest by feeding its fields in a fixed order to a running SHA-256.
 * Single texts and the photo go in as they are, the two lists through addSorted(). Changing the
 * order or the way parts are framed changes the digests, so those already stored would no longer
 * match new ones.
 */
#include "service/RecipeFingerprint.h"

#include <QCryptographicHash>
#include <QList>

#include <algorithm>

namespace mvt {

namespace {

// Each part goes in with its length first, so that no two different recipes give the same bytes.
void addPart(QCryptographicHash &hash, const QByteArray &part)
{
    const quint32 length = static_cast<quint32>(part.size());
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&length), sizeof length));
    hash.addData(part);
}

void addSorted(QCryptographicHash &hash, QList<QByteArray> parts)
{
    std::sort(parts.begin(), parts.end());
    // The count fixes where a list ends, so the last ingredient cannot pass for the first
    // category. Duplicates stay in and count.
    addPart(hash, QByteArray::number(parts.size()));
    for (const QByteArray &part : parts)
        addPart(hash, part);
}

} // namespace

QByteArray RecipeFingerprint::of(const RecipeCopy &recipe)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString *text : {&recipe.name, &recipe.preparation, &recipe.comments, &recipe.estimatedServing,
                                &recipe.estimatedPreparationTime, &recipe.estimatedCaloriesServing})
        addPart(hash, text->toUtf8());
    addPart(hash, recipe.photo);
    QList<QByteArray> ingredients;
    for (const RecipeCopy::Ingredient &ingredient : recipe.ingredients) {
        // An ingredient is digested on its own so that sorting moves its name and quantity as one.
        QCryptographicHash one(QCryptographicHash::Sha256);
        addPart(one, ingredient.name.toUtf8());
        addPart(one, ingredient.quantity.toUtf8());
        ingredients << one.result();
    }
    addSorted(hash, ingredients);
    QList<QByteArray> categories;
    for (const QString &category : recipe.categories)
        categories << category.toUtf8();
    addSorted(hash, categories);
    return hash.result();
}

} // namespace mvt
