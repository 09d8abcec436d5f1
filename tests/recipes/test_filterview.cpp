#include "ListScreenChecks.h"
#include "RecipeScreenFixture.h"
#include "Screenshots.h"
#include "StoreFixture.h"
#include "recipes/FilterModalView.h"
#include "recipes/FilterView.h"
#include "recipes/RecipeRows.h"
#include "shell/AttachedWindow.h"
#include "shell/HeaderView.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace mvt;
using test::clickCell;
using test::columnTexts;

namespace {
constexpr int kRecipeTag = 9;
constexpr int kCheckColumn = 0;

// One value per checklist row, in row order: {false, true} means Pasta is off and Quick is on.
QList<bool> ticks(const FilterModalView *content)
{
    QList<bool> result;
    for (const CategoryCheck &row : *content->categoriesList())
        result.append(row.selected);
    return result;
}
} // namespace

// The filtered recipes screen and its filter popover, in the launched program's main window.
class TestFilterView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void storedFilterKeepsRecipesCarryingEveryName_data();
    void storedFilterKeepsRecipesCarryingEveryName();
    void popoverTicksTheStoredFilter();
    void checklistClickFlipsItsRow();
    void checklistPressFlipsThePressedRowOnce_data();
    void checklistPressFlipsThePressedRowOnce();
    void filterStoresTheTickedNamesAndShowsAFreshScreen();
    void filterWithNothingTickedShowsEveryRecipe();
    void cancelChangesNothing();
    void controlsDoNothingWhileThePopoverIsOpen();
    void rowOpensItsRecipeWithinTheFilter();
    void keysMoveTheCurrentRowAndReturnOpensIt();

private:
    FilterView *openFilter();
    FilterModalView *openPopover(FilterView *screen);

    std::unique_ptr<test::LaunchedProgram> m_program;
};

void TestFilterView::init()
{
    m_program = std::make_unique<test::LaunchedProgram>();
    QVERIFY(m_program->launched());
    m_program->probe({kRecipeTag});
    // Pasta and Quick are on three recipes each and share two of them. The lower-case name shows
    // that the order ignores case, and Pesto lists its categories the other way round to show that
    // their order does not matter.
    m_program->addRecipe(QStringLiteral("pasta bake"), {}, {QStringLiteral("Pasta"), QStringLiteral("Quick")});
    m_program->addRecipe(QStringLiteral("Lasagne"), {}, {QStringLiteral("Pasta")});
    m_program->addRecipe(QStringLiteral("Pesto"), {}, {QStringLiteral("Quick"), QStringLiteral("Pasta")});
    m_program->addRecipe(QStringLiteral("Salad"), {}, {QStringLiteral("Quick")});
}

void TestFilterView::cleanup()
{
    m_program.reset();
}

FilterView *TestFilterView::openFilter()
{
    m_program->app().changeViewWithTag(FilterView::kViewTag);
    auto *screen = m_program->screenAs<FilterView>();
    return screen && QTest::qWaitForWindowExposed(m_program->window()) ? screen : nullptr;
}

// Opens the popover as a user does, by the filter tile. The result is checked by the callers,
// since it depends on the click having opened it.
FilterModalView *TestFilterView::openPopover(FilterView *screen)
{
    QTest::mouseClick(screen->filterTile()->button(), Qt::LeftButton);
    return screen->filterModalView();
}

void TestFilterView::storedFilterKeepsRecipesCarryingEveryName_data()
{
    QTest::addColumn<QStringList>("filter");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty filter: every recipe")
        << QStringList() << QStringList({"Lasagne", "pasta bake", "Pesto", "Salad"});
    QTest::newRow("one name") << QStringList({"Quick"}) << QStringList({"pasta bake", "Pesto", "Salad"});
    // Matching either name would let in all four recipes. Lasagne lacks Quick and Salad lacks
    // Pasta, so two remain.
    QTest::newRow("two names: both carried") << QStringList({"Pasta", "Quick"}) << QStringList({"pasta bake", "Pesto"});
    QTest::newRow("a name no recipe carries") << QStringList({"Dessert"}) << QStringList();
}

void TestFilterView::storedFilterKeepsRecipesCarryingEveryName()
{
    QFETCH(QStringList, filter);
    QFETCH(QStringList, names);
    m_program->store().updateFilterCategories(filter);
    FilterView *screen = openFilter();
    QVERIFY(screen);
    QCOMPARE(columnTexts(screen->model(), RecipeRows::NameColumn), names);
    QCOMPARE(screen->headerView()->viewLabel()->text(), Resource::Form_Filtered());
}

void TestFilterView::popoverTicksTheStoredFilter()
{
    m_program->store().updateFilterCategories({QStringLiteral("Quick")});
    FilterView *screen = openFilter();
    QVERIFY(screen);
    FilterModalView *content = openPopover(screen);
    QVERIFY(content);
    QCOMPARE(content->size(), QSize(300, 280));
    QCOMPARE(columnTexts(content->filterTableView()->model(), 1), QStringList({"Pasta", "Quick"}));
    QCOMPARE(ticks(content), QList<bool>({false, true}));
    // Below the middle of the table, 123 points under the window's top.
    const QRectF frame = screen->attachedWindow()->frame();
    QCOMPARE(frame.center().x(), 400.0);
    // The frame's y counts upward from the bottom of the 600-high window, so top() is the lower
    // edge and top() + height() the upper one: 600 - 123 = 477.
    QCOMPARE(frame.top() + frame.height(), 600.0 - 123);
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("filter-popover")));
}

void TestFilterView::checklistClickFlipsItsRow()
{
    FilterView *screen = openFilter();
    QVERIFY(screen);
    FilterModalView *content = openPopover(screen);
    QVERIFY(content);
    // No filter is stored, so both rows start unticked. Clicks on the name and on the check column
    // flip a row alike.
    clickCell(content->filterTableView(), 0, 1);
    QCOMPARE(ticks(content), QList<bool>({true, false}));
    QVERIFY(content->filterTableView()->selectionModel()->selectedRows().isEmpty());
    clickCell(content->filterTableView(), 0, kCheckColumn);
    QCOMPARE(ticks(content), QList<bool>({false, false}));
    clickCell(content->filterTableView(), 1, kCheckColumn);
    QCOMPARE(ticks(content), QList<bool>({false, true}));
}

void TestFilterView::checklistPressFlipsThePressedRowOnce_data()
{
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::newRow("one pixel") << QList<QPoint>{{1, 0}};
    // Each offset counts from the press, not from the previous point, so the release is 22 pixels
    // below the press.
    QTest::newRow("down to the next row") << QList<QPoint>{{0, 8}, {0, 18}, {0, 22}};
    QTest::newRow("down and back") << QList<QPoint>{{0, 22}, {1, 1}};
}

// The pointer moving a little while the button is held is still one click, on the row it pressed.
void TestFilterView::checklistPressFlipsThePressedRowOnce()
{
    QFETCH(QList<QPoint>, moves);
    FilterView *screen = openFilter();
    QVERIFY(screen);
    FilterModalView *content = openPopover(screen);
    QVERIFY(content);
    test::pressMoveRelease(content->filterTableView(), 0, 1, moves);
    // A flip on the press and another on the release would give {false, false}, and a flip of the
    // row under the release would tick Quick instead.
    QCOMPARE(ticks(content), QList<bool>({true, false}));
    // The same gesture again unticks the row, so the first one left nothing behind that blocks or
    // doubles the next.
    test::pressMoveRelease(content->filterTableView(), 0, 1, moves);
    QCOMPARE(ticks(content), QList<bool>({false, false}));
}

void TestFilterView::filterStoresTheTickedNamesAndShowsAFreshScreen()
{
    FilterView *screen = openFilter();
    QVERIFY(screen);
    FilterModalView *content = openPopover(screen);
    QVERIFY(content);
    clickCell(content->filterTableView(), 0, 1);
    clickCell(content->filterTableView(), 1, 1);
    QTest::mouseClick(content->filterButton().button(), Qt::LeftButton);
    QCOMPARE(*m_program->store().filterCategories(), QStringList({"Pasta", "Quick"}));
    auto *fresh = m_program->screenAs<FilterView>();
    QVERIFY(fresh);
    // Only the address of the earlier screen is compared; neither it nor its popover is used after
    // the switch.
    QVERIFY(fresh != screen);
    QVERIFY(!fresh->attachedWindow());
    QCOMPARE(columnTexts(fresh->model(), RecipeRows::NameColumn), QStringList({"pasta bake", "Pesto"}));
}

void TestFilterView::filterWithNothingTickedShowsEveryRecipe()
{
    m_program->store().updateFilterCategories({QStringLiteral("Pasta")});
    FilterView *screen = openFilter();
    QVERIFY(screen);
    FilterModalView *content = openPopover(screen);
    QVERIFY(content);
    // Pasta starts ticked from the stored filter, so this one click leaves nothing ticked.
    clickCell(content->filterTableView(), 0, 1);
    QTest::mouseClick(content->filterButton().button(), Qt::LeftButton);
    // Read from the table itself: an empty filter is stored as no rows at all.
    QCOMPARE(test::queryInt(m_program->app().database(), "SELECT COUNT(*) FROM Filters"), 0);
    auto *fresh = m_program->screenAs<FilterView>();
    QVERIFY(fresh);
    QCOMPARE(fresh->model()->rowCount(), 4);
}

void TestFilterView::cancelChangesNothing()
{
    m_program->store().updateFilterCategories({QStringLiteral("Pasta")});
    FilterView *screen = openFilter();
    QVERIFY(screen);
    FilterModalView *content = openPopover(screen);
    QVERIFY(content);
    // Turns the ticks from {true, false} into {false, true}, so that a cancel which kept them
    // would show below.
    clickCell(content->filterTableView(), 0, 1);
    clickCell(content->filterTableView(), 1, 1);
    QTest::mouseClick(content->cancelButton().button(), Qt::LeftButton);
    QCOMPARE(m_program->screen(), screen);
    QVERIFY(!screen->attachedWindow());
    QCOMPARE(*m_program->store().filterCategories(), QStringList({"Pasta"}));
    QCOMPARE(columnTexts(screen->model(), RecipeRows::NameColumn), QStringList({"Lasagne", "pasta bake", "Pesto"}));
    content = openPopover(screen);
    QVERIFY(content);
    // The reopened popover takes its ticks from the stored filter again, not from the cancelled
    // clicks.
    QCOMPARE(ticks(content), QList<bool>({true, false}));
}

void TestFilterView::controlsDoNothingWhileThePopoverIsOpen()
{
    FilterView *screen = openFilter();
    QVERIFY(screen);
    FilterModalView *content = openPopover(screen);
    QVERIFY(content);
    // Back, two view segments, the filter tile and a recipe row are clicked in turn under the open
    // popover, and none may act.
    QTest::mouseClick(screen->backButton(), Qt::LeftButton);
    QTest::mouseClick(screen->listViewOptions()->segment(0), Qt::LeftButton);
    QTest::mouseClick(screen->listViewOptions()->segment(2), Qt::LeftButton);
    QTest::mouseClick(screen->filterTile()->button(), Qt::LeftButton);
    clickCell(screen->tableView(), 1, RecipeRows::NameColumn);
    QCOMPARE(m_program->screen(), screen);
    QVERIFY(m_program->switches.isEmpty());
    // The same popover is still there, so the click on the tile neither closed nor replaced it.
    QCOMPARE(screen->filterModalView(), content);
    // The ignored click leaves no row selected, so the same row opens once the popover is gone.
    QVERIFY(screen->tableView()->selectionModel()->selectedRows().isEmpty());
    QTest::mouseClick(content->cancelButton().button(), Qt::LeftButton);
    clickCell(screen->tableView(), 1, RecipeRows::NameColumn);
    // Exactly one switch: the earlier click on this row was dropped, not held back until the
    // popover closed.
    QCOMPARE(m_program->switches.size(), 1);
    QCOMPARE(m_program->switches[0].param, 1);
}

void TestFilterView::rowOpensItsRecipeWithinTheFilter()
{
    m_program->store().updateFilterCategories({QStringLiteral("Quick")});
    FilterView *screen = openFilter();
    QVERIFY(screen);
    clickCell(screen->tableView(), 2, RecipeRows::NameColumn);
    QCOMPARE(m_program->switches.size(), 1);
    QCOMPARE(m_program->switches[0].tag, kRecipeTag);
    QCOMPARE(m_program->switches[0].origin, 1);
    // The row within the filtered list. Quick keeps pasta bake, Pesto and Salad, so Salad is 2
    // here, while it would be 3 among all four recipes.
    QCOMPARE(m_program->switches[0].param, 2);
    QCOMPARE(*m_program->store().recipesByCategories()->at(2)->recipeName(), QStringLiteral("Salad"));
}

// The keys move the current row and open nothing; Return opens that row, but not while the popover is open,
// as a click does not.
void TestFilterView::keysMoveTheCurrentRowAndReturnOpensIt()
{
    FilterView *screen = openFilter();
    QVERIFY(screen);
    QCOMPARE(screen->model()->rowCount(), 4);
    test::checkKeysMoveTheCurrentRow(screen->tableView(), {Qt::Key_End, Qt::Key_Up, Qt::Key_Up}, 1);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_program->screen(), screen);

    QVERIFY(openPopover(screen));
    QTest::keyClick(screen->tableView(), Qt::Key_Return);
    QVERIFY(screen->tableView()->selectionModel()->selectedRows().isEmpty());
    QTest::mouseClick(screen->filterModalView()->cancelButton().button(), Qt::LeftButton);
    QVERIFY(!screen->attachedWindow());
    QCOMPARE(m_program->screen(), screen);
    QVERIFY(m_program->switches.isEmpty());

    QTest::keyClick(screen->tableView(), Qt::Key_Down);
    QTest::keyClick(screen->tableView(), Qt::Key_Return);
    QCOMPARE(m_program->switches.size(), 1);
    QCOMPARE(m_program->switches[0].tag, kRecipeTag);
    QCOMPARE(m_program->switches[0].origin, 1);
    QCOMPARE(m_program->switches[0].param, screen->tableView()->currentIndex().row());
    QCOMPARE(*m_program->store().recipesByCategories()->at(m_program->switches[0].param)->recipeName(),
             screen->model()->index(m_program->switches[0].param, RecipeRows::NameColumn).data().toString());
}

QTEST_MAIN(TestFilterView)
#include "test_filterview.moc"
