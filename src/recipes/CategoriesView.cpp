/*
 * Lists the store's category names and turns a selected row into a change of view that carries the
 * row number. The constructor refreshes the store's list before the table is built. The table's
 * callbacks then ask the store at each call, so the screen keeps no copy of the names.
 */
#include "recipes/CategoriesView.h"

#include "app/AppDelegate.h"
#include "shell/HeaderView.h"
#include "store/Category.h"
#include "store/LocalStore.h"
#include "texts/Resource.h"

namespace mvt {

namespace {
constexpr int kCategoryRecipesTag = 8;
constexpr int kNameColumn = 1;
constexpr int kActionColumn = 2;
} // namespace

CategoriesView::CategoriesView(AppDelegate &app, QWidget *parent) : ListScreen(kViewTag, parent), m_app(app)
{
    m_app.store().inspectCategories();
    setHeaderView(new HeaderView(kViewTag, false));
    addViewSwitch(ViewSwitch::Categories);
    createTableView(
        {{QStringLiteral("editColumn"), 50, true, QString()},
         {QStringLiteral("categoryName"), 600, false, Resource::Form_Categories()},
         {QStringLiteral("actionColumn"), 80, true, QString()}},
        [this] { return static_cast<int>(m_app.store().categories()->size()); },
        [this](int row, int column) {
            const auto categories = m_app.store().categories();
            // A row beyond the end of the current list yields an empty text instead of an
            // out-of-range read.
            if (column != kNameColumn || row >= categories->size())
                return QString();
            return categories->at(row)->categoryName().value_or(QString());
        });
    createGoBullets(kActionColumn);
}

void CategoriesView::tableViewSelectionDidChange(int row)
{
    // The category is passed on by its position, which holds only while the store's list keeps its
    // order.
    m_app.changeViewWithTag(kCategoryRecipesTag, row);
}

} // namespace mvt
