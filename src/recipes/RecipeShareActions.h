#pragma once

#include <functional>

namespace mvt {

class RecipeView;

// The recipe screen's Share and E-mail tiles hand their clicks to the sharing code, which registers
// here at start; until it does, the tiles do nothing. A tile reaches its action only while the screen
// has no popover open.
class RecipeShareActions
{
public:
    using Action = std::function<void(RecipeView &screen)>;

    static void registerShare(Action action);
    static void registerMail(Action action);
    static void share(RecipeView &screen);
    static void mail(RecipeView &screen);
};

} // namespace mvt
