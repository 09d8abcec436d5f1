/*
 * Shows the recipes that match the stored category filter and opens a popover to change it. The
 * filter flows from the store through filterByCategories() into recipesByCategories(), which the
 * table's callbacks read, so it must be applied before the table is built or reloaded.
 * m_attachedWindow doubles as the state of the screen: while it is set, the back button, the view
 * switch, the filter button and the rows do nothing but return or drop the selection.
 */
#include "recipes/FilterView.h"

#include "app/AppDelegate.h"
#include "recipes/FilterModalView.h"
#include "recipes/RecipeRows.h"
#include "shell/AttachedWindow.h"
#include "shell/CustomTableView.h"
#include "shell/Frame.h"
#include "shell/HeaderView.h"
#include "shell/TransparentButton.h"
#include "store/LocalStore.h"
#include "store/Recipe.h"
#include "texts/Resource.h"

#include <QPushButton>

namespace mvt {

namespace {
constexpr int kMainMenuTag = 0;
constexpr int kRecipeTag = 9;
constexpr int kFromFilter = 1;
constexpr double kHeaderHeight = 106;
} // namespace

FilterView::FilterView(AppDelegate &app, QWidget *parent) : ListScreen(kViewTag, parent), m_app(app)
{
    // The rows are the filtered list alone; the list of all recipes is not read again for them.
    LocalStore &store = m_app.store();
    // The stored filter has to be read first; filterCategories() is used further down to compute
    // the rows.
    store.inspectFilter();
    setHeaderView(new HeaderView(kViewTag, false));
    m_backButton = transparentButton(Resource::Form_Back(), headerView());
    connect(m_backButton, &QPushButton::clicked, this, &FilterView::backButtonActionSelector);
    m_filterTile = std::make_unique<HeaderTile>(headerView(), 89, HeaderTile::kNarrowWidth,
                                                HeaderTile::Look{QStringLiteral("FrameMenuButtonGeneral.png"),
                                                                 Resource::Form_Filter(), Resource::Form_Filtertt()});
    m_filterTile->setButtonFrame(88, 42, 66, 41);
    connect(m_filterTile->button(), &QPushButton::clicked, this, &FilterView::filterButtonActionSelector);
    addViewSwitch(ViewSwitch::Filtered);
    // The switch's own handling would switch even while the popover is open.
    disconnect(listViewOptions(), &SegmentedControl::segmentClicked, listViewOptions(), &ViewSwitch::segmentAction);
    connect(listViewOptions(), &SegmentedControl::segmentClicked, this, &FilterView::segmentAction);

    // The filtered list is computed from the stored filter at every reload, not at every row count.
    store.filterByCategories(*store.filterCategories());
    // Both callbacks go back to the store at each call, so a newly computed list shows after a
    // reload without rebuilding the table.
    createTableView(
        RecipeRows::columns(QStringLiteral("actionColumn")),
        [this] { return static_cast<int>(m_app.store().recipesByCategories()->size()); },
        [this](int row, int column) {
            return RecipeRows::cellText(*m_app.store().recipesByCategories(), row, column);
        });
    createGoBullets(RecipeRows::ActionColumn);
    // FilterModalView emits this once a new filter is stored, which refreshes the rows behind the
    // popover.
    observe(&m_app, &AppDelegate::categoriesChanged, [this] { reloadDataTableView(); });
}

FilterView::~FilterView() = default;

FilterModalView *FilterView::filterModalView() const
{
    // Null while no popover is open, or when the popover holds some other kind of view.
    return m_attachedWindow ? qobject_cast<FilterModalView *>(m_attachedWindow->view()) : nullptr;
}

void FilterView::reloadDataTableView()
{
    LocalStore &store = m_app.store();
    // The filter is applied before the reload, since the reload reads the computed list and would
    // otherwise show the former rows.
    store.filterByCategories(*store.filterCategories());
    reloadData();
}

void FilterView::closeAttachedWindow()
{
    // The member is emptied before the window is released, so code that runs during the release
    // already finds the popover closed. The reload below happens even if none was open.
    if (AttachedWindow *popover = m_attachedWindow) {
        m_attachedWindow = nullptr;
        popover->removeAndRelease();
    }
    reloadDataTableView();
}

void FilterView::backButtonActionSelector()
{
    if (!m_attachedWindow)
        m_app.changeViewWithTag(kMainMenuTag);
}

void FilterView::segmentAction(int segment)
{
    // Stands in for the switch's own handler, disconnected in the constructor, and passes the
    // click on to it when no popover is open.
    if (!m_attachedWindow)
        listViewOptions()->segmentAction(segment);
}

void FilterView::filterButtonActionSelector()
{
    // A second click must not open another popover and overwrite the pointer to the first.
    if (m_attachedWindow)
        return;
    auto *content = new FilterModalView(m_app);
    const QRect table = tableView()->geometry();
    // The anchor is centred on the table and lies 123 below the frame height, as -106 + 53 - 70
    // shows. A table at x 20 with width 700 and a frame height of 600 give the point (370, 477).
    const QPointF point(table.x() + table.width() / 2.0, frameHeight() - kHeaderHeight + kHeaderHeight / 2 - 70);
    m_attachedWindow = AttachedWindow::create(content, point, window(), SideBelow, 0);
    m_attachedWindow->setDarkPanelLook();
    m_attachedWindow->makeKeyAndOrderFront();
}

// A row clicked while the popover is open opens nothing and is not left selected, so the same row
// opens once the popover has closed.
void FilterView::tableViewSelectionDidChange(int row)
{
    if (m_attachedWindow) {
        // Selection changes trigger this method, so a row left selected would not report a later
        // click on it.
        deselectAll();
        return;
    }
    setIndexOfSelectedRow(row);
    LocalStore &store = m_app.store();
    const auto recipes = store.recipesByCategories();
    // The row is checked against the list as it is now; one beyond its end opens nothing.
    if (row >= recipes->size())
        return;
    // The store is given the recipe before the view changes, and the row travels along with the
    // mark that it came from the filter.
    store.inspectRecByCategories(recipes->at(row));
    m_app.changeViewWithTag(kRecipeTag, kFromFilter, row);
}

void FilterView::layoutTiles()
{
    m_backButton->setGeometry(flipToQt(0, 42, 88, 41, kHeaderHeight));
}

} // namespace mvt
