#pragma once

namespace mvt {

class RecipeData;
class ShopListData;

// Whether two copies of a record, each as the reply parser reads one, hold the same content: every
// field in order, a field left out being the empty text, the photo compared as its bytes. Keys,
// versions and statuses are not looked at.
class SameContent
{
public:
    SameContent() = delete;

    static bool recipes(const RecipeData &a, const RecipeData &b);
    static bool lists(const ShopListData &a, const ShopListData &b);
};

} // namespace mvt
