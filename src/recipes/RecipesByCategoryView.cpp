/*
 * Shows the recipes of one category as a table and leads from a row to its recipe. The constructor
 * has the store load the category's recipes, and the table's callbacks then read the store's
 * current list whenever they are asked, so the screen keeps no copy. Choosing a row or going back
 * hands over to the app delegate by view tag.
 */
#include "recipes/RecipesByCategoryView.h"

#include "app/AppDelegate.h"
#include "recipes/RecipeRows.h"
#include "shell/Frame.h"
#include "shell/HeaderView.h"
#include "shell/TransparentButton.h"
#include "store/Category.h"
#include "store/LocalStore.h"
#include "store/Recipe.h"
#include "texts/Resource.h"

#include <QPushButton>

namespace mvt {

namespace {
constexpr int kRecipeTag = 9;
constexpr int kCategoriesTag = 7;
constexpr int kFromCategory = 2;
constexpr int kRecipeListTag = 1;
} // namespace

// The index names a row of the categories screen just left; the list is not read again first.
RecipesByCategoryView::RecipesByCategoryView(AppDelegate &app, int categoryIndex, QWidget *parent)
    : ListScreen(kViewTag, parent), m_app(app)
{
    LocalStore &store = m_app.store();
    const auto categories = store.categories();
    // An index past the list (it changed since) shows no recipes rather than another category's.
    m_hasCategory = categoryIndex >= 0 && categoryIndex < categories->size();
    // Has to come before the table is created, whose callbacks read the list this call prepares.
    if (m_hasCategory)
        store.inspectCat(categories->at(categoryIndex));
    setHeaderView(new HeaderView(kRecipeListTag, false));
    m_backToRecListButton = transparentButton(Resource::Form_Back(), headerView());
    connect(m_backToRecListButton, &QPushButton::clicked, this, &RecipesByCategoryView::backButtonActionSelector);
    createTableView(
        RecipeRows::columns(QStringLiteral("actionColumn")),
        [this] { return m_hasCategory ? static_cast<int>(m_app.store().recipesByCategory()->size()) : 0; },
        [this](int row, int column) { return RecipeRows::cellText(*m_app.store().recipesByCategory(), row, column); });
    createGoBullets(RecipeRows::ActionColumn);
}

void RecipesByCategoryView::backButtonActionSelector()
{
    m_app.changeViewWithTag(kCategoriesTag);
}

void RecipesByCategoryView::tableViewSelectionDidChange(int row)
{
    setIndexOfSelectedRow(row);
    // The row goes along as an index into the store's category list, with kFromCategory telling
    // which list it counts in.
    m_app.changeViewWithTag(kRecipeTag, kFromCategory, row);
}

void RecipesByCategoryView::layoutTiles()
{
    m_backToRecListButton->setGeometry(flipToQt(0, 42, 88, 41, 106));
}

} // namespace mvt
