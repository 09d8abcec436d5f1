#include "recipes/RecipeListView.h"

#include "app/AppDelegate.h"
#include "recipes/RecipeRows.h"
#include "shell/HeaderView.h"
#include "store/Category.h"
#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/Ingredient.h"
#include "store/LocalStore.h"
#include "store/Recipe.h"
#include "texts/Resource.h"

namespace mvt {

namespace {
constexpr int kRecipeTag = 9;
constexpr int kFromRecipeList = 0;
} // namespace

RecipeListView::RecipeListView(AppDelegate &app, QWidget *parent)
    : DeleteModeListScreen(kViewTag, {Resource::Form_AddRecipett(), Resource::Form_DeleteRecipett()}, parent),
      m_app(app)
{
    // The list is fetched before the table is built, because both table callbacks read it.
    m_app.store().inspectRecipesList();
    setHeaderView(new HeaderView(kViewTag, false));
    createHeaderButtons();
    addViewSwitch(ViewSwitch::All);
    createTableView(
        RecipeRows::columns(QStringLiteral("actionRecipeColumn")), [this] { return recordCount(); },
        [this](int row, int column) { return RecipeRows::cellText(*m_app.store().recipes(), row, column); });
    createBullets(RecipeRows::EditColumn, RecipeRows::ActionColumn);
}

int RecipeListView::recordCount() const
{
    return static_cast<int>(m_app.store().recipes()->size());
}

// The new recipe stays last in the list until the next refresh sorts it in.
void RecipeListView::addRecord()
{
    m_app.store().addRecipe();
    reloadData();
    m_app.changeViewWithTag(kRecipeTag, recordCount() - 1);
}

// The recipe goes with its ingredients and categories or not at all, and its photo only once the rows are
// gone; a failure leaves the list showing the recipes as they are stored.
void RecipeListView::deleteRecord(int row)
{
    LocalStore &store = m_app.store();
    const std::shared_ptr<Recipe> recipe = store.recipes()->at(row);
    try {
        store.database().inTransaction([&] { deleteRecipeRows(recipe); });
    } catch (const DatabaseError &) {
        store.inspectRecipesList();
        reloadData();
        throw;
    }
}

void RecipeListView::deleteRecipeRows(const std::shared_ptr<Recipe> &recipe)
{
    LocalStore &store = m_app.store();
    store.inspectRec(recipe);
    const auto ingredients = store.ingredientsByRecipe();
    for (auto k = ingredients->size() - 1; k >= 0; --k)
        store.removeIngredient(ingredients->at(k));
    store.inspectRecCategories(recipe);
    const auto categories = store.categoriesByRecipe();
    for (auto k = categories->size() - 1; k >= 0; --k)
        store.removeCategory(categories->at(k));
    store.inspectCategories();
    if (const auto photo = LocalStore::photoFileName(recipe->primaryKey(), recipe->deviceId()))
        store.database().afterCommit([&store, name = *photo] { store.deleteImageNamed(name); });
    store.removeRecipe(recipe);
}

void RecipeListView::openRecord(int row)
{
    m_app.changeViewWithTag(kRecipeTag, kFromRecipeList, row);
}

} // namespace mvt
