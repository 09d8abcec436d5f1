/*
 * Fills the switch table of StartUpWindowController with one factory for each way of opening a
 * recipe screen, keyed by view tag. The factories run later, when a screen is asked for, and hold
 * app by reference, so the AppDelegate has to outlive the table.
 */
#include "recipes/RecipeScreens.h"

#include "recipes/CategoriesView.h"
#include "recipes/FilterView.h"
#include "recipes/RecipeListView.h"
#include "recipes/RecipeView.h"
#include "recipes/RecipesByCategoryView.h"
#include "shell/StartUpWindowController.h"

namespace mvt {

void RecipeScreens::registerScreens(AppDelegate &app)
{
    using Controller = StartUpWindowController;
    Controller::registerScreen(RecipeListView::kViewTag,
                               Controller::PlainFactory([&app] { return new RecipeListView(app); }));
    Controller::registerScreen(FilterView::kViewTag, Controller::PlainFactory([&app] { return new FilterView(app); }));
    Controller::registerScreen(CategoriesView::kViewTag,
                               Controller::PlainFactory([&app] { return new CategoriesView(app); }));
    Controller::registerScreen(RecipesByCategoryView::kViewTag, Controller::ParamFactory([&app](int index) {
                                   return new RecipesByCategoryView(app, index);
                               }));
    Controller::registerScreen(RecipeView::kViewTag, Controller::ParamFactory([&app](int index) {
                                   return RecipeView::newRecipe(app, index);
                               }));
    // The tag is the same as above but the factory type differs: an index alone builds through
    // newRecipe, an origin with an index through withOrigin. Both give null for an index outside
    // their list.
    Controller::registerScreen(RecipeView::kViewTag, Controller::OriginFactory([&app](int origin, int index) {
                                   return RecipeView::withOrigin(app, origin, index);
                               }));
}

} // namespace mvt
