/*
 * Holds three replaceable callbacks and forwards the recipe screen's clicks and prompt answers to
 * them. A later registration replaces the earlier one, and an empty callback is skipped.
 */
#include "recipes/RecipeShareActions.h"

namespace mvt {

namespace {
RecipeShareActions::Action &shareAction()
{
    // Built on the first call, so registering works at any point of start-up; the reference
    // returned lets registerShare assign to it.
    static RecipeShareActions::Action action;
    return action;
}

RecipeShareActions::Action &mailAction()
{
    static RecipeShareActions::Action action;
    return action;
}

RecipeShareActions::Answer &answerAction()
{
    static RecipeShareActions::Answer action;
    return action;
}
} // namespace

void RecipeShareActions::registerShare(Action action)
{
    shareAction() = std::move(action);
}

void RecipeShareActions::registerMail(Action action)
{
    mailAction() = std::move(action);
}

void RecipeShareActions::registerAnswer(Answer answer)
{
    answerAction() = std::move(answer);
}

void RecipeShareActions::share(RecipeView &screen)
{
    if (shareAction())
        shareAction()(screen);
}

void RecipeShareActions::mail(RecipeView &screen)
{
    if (mailAction())
        mailAction()(screen);
}

void RecipeShareActions::answer(RecipeView &screen, int buttonTag)
{
    if (answerAction())
        answerAction()(screen, buttonTag);
}

} // namespace mvt
