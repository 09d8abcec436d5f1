#include "sync/SameContent.h"

#include "store/NSDataBase64.h"
#include "store/RecipeData.h"
#include "store/ShopListData.h"

#include <algorithm>

namespace mvt {

namespace {

bool same(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.value_or(QString()) == b.value_or(QString());
}

} // namespace

bool SameContent::recipes(const RecipeData &a, const RecipeData &b)
{
    const auto sameIngredient = [](const IngredientData &x, const IngredientData &y) {
        return same(x.name(), y.name()) && same(x.quantity(), y.quantity());
    };
    return same(a.name(), b.name()) && same(a.prep(), b.prep()) && same(a.comments(), b.comments()) &&
           same(a.estServ(), b.estServ()) && same(a.estPrepTime(), b.estPrepTime()) &&
           same(a.estCalServ(), b.estCalServ()) && same(a.language(), b.language()) &&
           same(a.shareDate(), b.shareDate()) && a.categories() == b.categories() &&
           std::equal(a.ingredients().cbegin(), a.ingredients().cend(), b.ingredients().cbegin(),
                      b.ingredients().cend(), sameIngredient) &&
           NSDataBase64::dataFromBase64(a.recipeImage().value_or(QString())) ==
               NSDataBase64::dataFromBase64(b.recipeImage().value_or(QString()));
}

bool SameContent::lists(const ShopListData &a, const ShopListData &b)
{
    const auto sameItem = [](const ItemData &x, const ItemData &y) {
        return same(x.name(), y.name()) && same(x.quantity(), y.quantity()) && x.completed() == y.completed();
    };
    return same(a.name(), b.name()) && same(a.comments(), b.comments()) &&
           std::equal(a.itemList().cbegin(), a.itemList().cend(), b.itemList().cbegin(), b.itemList().cend(), sameItem);
}

} // namespace mvt
