/*
 * Registers factories that build the shopping-list screens and the target-list picker on demand.
 * They capture the AppDelegate by reference, so it has to outlive the registrations. Both ways
 * into a single list go through detailScreen, which checks the index first.
 */
#include "lists/ListScreens.h"

#include "app/AppDelegate.h"
#include "lists/SelectShoppListView.h"
#include "lists/ShoppListView.h"
#include "lists/ShoppingListView.h"
#include "shell/StartUpWindowController.h"
#include "shell/TargetListPicker.h"
#include "store/LocalStore.h"

namespace mvt {

namespace {
// A list that is no longer there has no detail screen; the lists screen shows what there is.
Screen *detailScreen(AppDelegate &app, int listIndex, const std::function<Screen *()> &build)
{
    // ShoppListView's constructors read the list at this index without a check of their own, so a
    // negative or too large index must end here.
    const auto lists = app.store().shoppingLists();
    if (listIndex < 0 || listIndex >= lists->size())
        return new ShoppingListView(app);
    return build();
}
} // namespace

void ListScreens::registerScreens(AppDelegate &app)
{
    StartUpWindowController::registerScreen(ShoppingListView::kViewTag, StartUpWindowController::PlainFactory([&app] {
                                                return new ShoppingListView(app);
                                            }));
    StartUpWindowController::registerScreen(
        ShoppListView::kViewTag, StartUpWindowController::ParamFactory([&app](int listIndex) {
            return detailScreen(app, listIndex, [&] { return new ShoppListView(app, listIndex); });
        }));
    // Same tag as above, but this factory type takes two numbers, so the screen also learns which
    // recipe it was opened from.
    StartUpWindowController::registerScreen(
        ShoppListView::kViewTag, StartUpWindowController::OriginFactory([&app](int recipeIndex, int listIndex) {
            return detailScreen(app, listIndex, [&] { return new ShoppListView(app, recipeIndex, listIndex); });
        }));
    TargetListPicker::registerFactory(
        [&app](const std::shared_ptr<Recipe> &recipe) { return new SelectShoppListView(app, recipe); });
}

} // namespace mvt
