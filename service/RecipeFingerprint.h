#pragma once

#include "service/RecipeCopy.h"

#include <QByteArray>

namespace mvt {

// What makes two copies of a recipe the same recipe to the reader of its link: every field that both
// the share message and a synchronized copy carry, photo included, but the language (a synchronization
// fills an empty one in) and the shared date (only a synchronized copy has one). Ingredients and
// categories count whatever order a message lists them in.
class RecipeFingerprint
{
public:
    RecipeFingerprint() = delete;

    // A SHA-256 digest of those fields.
    static QByteArray of(const RecipeCopy &recipe);
};

} // namespace mvt
