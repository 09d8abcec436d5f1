#pragma once

#include <functional>

namespace mvt {

class RecipeView;

// The recipe screen's Share and E-mail tiles hand their clicks to the sharing code, which registers
// here at start; until it does, the tiles do nothing. A tile reaches its action only while the screen
// has no popover open. The answers of the conflict prompt that the mail's upload opens come back the
// same way.
class RecipeShareActions
{
public:
    using Action = std::function<void(RecipeView &screen)>;
    // The prompt's button: 0 to 2 answer the conflict, kCancelTag ends the upload.
    using Answer = std::function<void(RecipeView &screen, int buttonTag)>;
    static constexpr int kCancelTag = 3;

    static void registerShare(Action action);
    static void registerMail(Action action);
    static void registerAnswer(Answer answer);
    static void share(RecipeView &screen);
    static void mail(RecipeView &screen);
    static void answer(RecipeView &screen, int buttonTag);
};

} // namespace mvt
