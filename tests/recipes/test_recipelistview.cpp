/*
 * Drives the recipe list screen through a freshly launched program for each test, checking what
 * the user sees, which screen a click leads to and what ends up in the database. A typical test
 * adds recipes through the fixture, opens the list, clicks or types, then reads bullets, column
 * texts, recorded switches or SQL counts. Recipes go in before the list is opened, since the
 * expected rows are those the list shows on opening. Delete mode is covered as a sequence: enter
 * it, mark a row, then confirm, cancel or leave with Done. The last tests pin exact pixel frames
 * at two window sizes.
 */
#include "ListScreenChecks.h"
#include "RecipeScreenFixture.h"
#include "Screenshots.h"
#include "StoreFixture.h"
#include "recipes/RecipeListView.h"
#include "recipes/RecipeRows.h"
#include "shell/BottomBar.h"
#include "shell/CustomTableView.h"
#include "shell/HeaderView.h"
#include "shell/HoverBorderButton.h"
#include "shell/MasterView.h"
#include "shell/RowBulletDelegate.h"
#include "store/Category.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace mvt;

namespace {
// The tag recorded both when a row is clicked and when New is clicked; the list itself has tag 1.
constexpr int kRecipeTag = 9;
using test::bulletAt;
using test::clickCell;
using test::columnTexts;
} // namespace

// The recipe list screen in the launched program's main window.
class TestRecipeListView : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init and cleanup around each test function, and around each data row of those
    // with a _data partner, so rows share no recipes or recorded switches.
    void init();
    void cleanup();
    void mainMenuRecipesOpensTheList();
    void sharedDateText_data();
    void sharedDateText();
    void rowsAreSortedByNameWithTheirSharedDates();
    void rowOpensItsRecipe();
    void keysScrollTheListAndOpenNothing_data();
    void keysScrollTheListAndOpenNothing();
    void newOpensTheNewRecipeWhereverItsNameSorts();
    void deleteRemovesTheRecipeWithEverythingItHolds();
    void synchronizedRecipeLeavesATombstone_data();
    void synchronizedRecipeLeavesATombstone();
    void pendingDeletionMovesFromRowToRow();
    void deleteModeOpensNothingAndDoneKeepsThePendingRow();
    void viewSwitchSegments_data();
    void viewSwitchSegments();
    void framesAtTheMinimumWindow();
    void framesFollowAResize();

private:
    // Returns null if the list did not come up or its window was not exposed in time, so callers
    // check the result before using it.
    RecipeListView *openList();

    // Owns the program for the length of one test; screens, store and database are all reached
    // through it and must not be used after cleanup.
    std::unique_ptr<test::LaunchedProgram> m_program;
};

// A QVERIFY that fails here makes QtTest skip the test function, so the tests can use m_program
// without checking it.
void TestRecipeListView::init()
{
    m_program = std::make_unique<test::LaunchedProgram>();
    QVERIFY(m_program->launched());
    // Switches to these tags are recorded in m_program->switches, which the tests compare. Opening
    // the list adds no entry: after openList and one row click the size is 1.
    m_program->probe({6, 7, kRecipeTag});
}

void TestRecipeListView::cleanup()
{
    m_program.reset();
}

// Switches straight to the list by its tag instead of going through the main menu. The wait for
// exposure matters because the callers go on to send mouse clicks and check visibility.
RecipeListView *TestRecipeListView::openList()
{
    m_program->app().changeViewWithTag(RecipeListView::kViewTag);
    auto *list = m_program->screenAs<RecipeListView>();
    return list && QTest::qWaitForWindowExposed(m_program->window()) ? list : nullptr;
}

void TestRecipeListView::mainMenuRecipesOpensTheList()
{
    auto *menu = m_program->screenAs<MasterView>();
    QVERIFY(menu);
    QTest::mouseClick(menu->menuRecipeButton(), Qt::LeftButton);
    QVERIFY(m_program->screenAs<RecipeListView>());
    QCOMPARE(m_program->screen()->viewTag(), 1);
}

// The date is a number read as yyyymmdd, so 20231231 gives 2023/12/31. Zero stands for never
// shared, and numbers with seven or nine digits give empty text rather than a wrongly split date.
void TestRecipeListView::sharedDateText_data()
{
    QTest::addColumn<int>("sharedDate");
    QTest::addColumn<QString>("text");
    QTest::newRow("never shared") << 0 << "";
    QTest::newRow("last day of a year") << 20231231 << "2023/12/31";
    QTest::newRow("first day") << 20240101 << "2024/01/01";
    QTest::newRow("seven digits") << 1231231 << "";
    QTest::newRow("nine digits") << 202312310 << "";
}

void TestRecipeListView::sharedDateText()
{
    QFETCH(int, sharedDate);
    QFETCH(QString, text);
    QCOMPARE(RecipeRows::sharedDateText(sharedDate), text);
}

// The names tell a case-insensitive sort from a plain one: by character code "Apple tart" would
// come before "apple pie", as capitals sort first. Only "Apple tart" gets a date, so the date
// column also shows that dates travel with their rows.
void TestRecipeListView::rowsAreSortedByNameWithTheirSharedDates()
{
    m_program->addRecipe(QStringLiteral("banana bread"));
    m_program->addRecipe(QStringLiteral("Apple tart"));
    m_program->addRecipe(QStringLiteral("apple pie"));
    QVERIFY(
        m_program->exec(QStringLiteral("UPDATE Recipes SET SharedDate = 20231231 WHERE RecipeName = 'Apple tart'")));
    RecipeListView *list = openList();
    QVERIFY(list);
    QCOMPARE(columnTexts(list->model(), RecipeRows::NameColumn),
             QStringList({"apple pie", "Apple tart", "banana bread"}));
    QCOMPARE(columnTexts(list->model(), RecipeRows::SharedDateColumn), QStringList({"", "2023/12/31", ""}));
    QCOMPARE(list->model()->headerData(RecipeRows::NameColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
             Resource::Form_RecipeName());
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(bulletAt(list->tableView(), row, RecipeRows::ActionColumn), RowBullet::Go);
        QCOMPARE(bulletAt(list->tableView(), row, RecipeRows::EditColumn), RowBullet::None);
    }
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("recipe-list")));
}

// Adding "b" before "a" makes row and insertion order differ. Row 1 shows "b", which was added
// first, and the switch carries 1, the sorted position.
void TestRecipeListView::rowOpensItsRecipe()
{
    m_program->addRecipe(QStringLiteral("b"));
    m_program->addRecipe(QStringLiteral("a"));
    RecipeListView *list = openList();
    QVERIFY(list);
    clickCell(list->tableView(), 1, RecipeRows::NameColumn);
    QCOMPARE(m_program->switches.size(), 1);
    QCOMPARE(m_program->switches[0].tag, kRecipeTag);
    QCOMPARE(m_program->switches[0].origin, 0);
    QCOMPARE(m_program->switches[0].param, 1);
    QCOMPARE(list->indexOfSelectedRow(), 1);
}

void TestRecipeListView::keysScrollTheListAndOpenNothing_data()
{
    // Where the list stands after the keys: from its top or its bottom, by pages and rows.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("fromBottom");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("rows");
    // Each row describes the expected scroll value as a start plus steps. "End, Page Up" is the
    // maximum minus one page step; "Down three times" is zero plus three single steps; "Up at the
    // top" stays at zero.
    QTest::newRow("End") << QList<int>{Qt::Key_End} << true << 0 << 0;
    QTest::newRow("End, Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << false << 0 << 0;
    QTest::newRow("Page Down") << QList<int>{Qt::Key_PageDown} << false << 1 << 0;
    QTest::newRow("Page Down twice") << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << false << 2 << 0;
    QTest::newRow("End, Page Up") << QList<int>{Qt::Key_End, Qt::Key_PageUp} << true << -1 << 0;
    QTest::newRow("Down") << QList<int>{Qt::Key_Down} << false << 0 << 1;
    QTest::newRow("Down three times") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << false << 0 << 3;
    QTest::newRow("End, Up") << QList<int>{Qt::Key_End, Qt::Key_Up} << true << 0 << -1;
    QTest::newRow("Up at the top") << QList<int>{Qt::Key_Up} << false << 0 << 0;
    QTest::newRow("Right and Left") << QList<int>{Qt::Key_Right, Qt::Key_Left} << false << 0 << 0;
}

// A cookbook of hundreds of recipes, reached from the main menu and walked with the keyboard alone.
void TestRecipeListView::keysScrollTheListAndOpenNothing()
{
    QFETCH(QList<int>, keys);
    QFETCH(bool, fromBottom);
    QFETCH(int, pages);
    QFETCH(int, rows);
    // The recursive query counts k from 1 to 300, giving ids 1001 to 1300 and names "Recipe 001"
    // to "Recipe 300". The zero padding makes name order match number order.
    QVERIFY(m_program->exec(QStringLiteral(
        "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 300) "
        "INSERT INTO Recipes (RecipeId, DeviceId, RecipeName, SharedDate, SyncVersion, ModifiedSinceSync) "
        "SELECT 1000 + k, 'test', printf('Recipe %03d', k), 0, 0, 1 FROM n")));
    QVERIFY(QTest::qWaitForWindowExposed(m_program->window()));
    QTest::mouseClick(m_program->screenAs<MasterView>()->menuRecipeButton(), Qt::LeftButton);
    auto *list = m_program->screenAs<RecipeListView>();
    QVERIFY(list);
    CustomTableView *table = list->tableView();
    QCOMPARE(table->model()->rowCount(), 300);
    // The table has to get the keyboard focus by itself, as nothing clicks it after the menu
    // button; the retry allows for focus arriving a little later.
    QTRY_COMPARE(QApplication::focusWidget(), table);
    QScrollBar *scroller = table->verticalScrollBar();
    // "Page Down twice" needs more than two pages of travel. With less, the scroll bar would stop
    // at its maximum and the sum checked below would not hold.
    QVERIFY(scroller->maximum() > 2 * scroller->pageStep());

    test::typeKeys(keys);
    QCOMPARE(m_program->screen(), list);
    QVERIFY(m_program->switches.isEmpty());
    // Arrow keys in an item view normally move the current row and select it; here they may only
    // scroll.
    QVERIFY(table->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(scroller->value(),
             (fromBottom ? scroller->maximum() : 0) + pages * scroller->pageStep() + rows * scroller->singleStep());

    // The keys opened nothing, and a click still opens the row it lands on.
    const int top = table->rowAt(0);
    // The row at the top edge may be partly scrolled out of view, so the click goes to the one
    // below it.
    clickCell(table, top + 1, RecipeRows::NameColumn);
    QCOMPARE(m_program->switches.size(), 1);
    QCOMPARE(m_program->switches[0].param, top + 1);
}

// The new recipe is stored at index 2, behind the two existing ones, and the switch passes that
// index although its name sorts first. Its origin is -1, where a row click gives 0. Only on
// reopening the list does it move to row 0.
void TestRecipeListView::newOpensTheNewRecipeWhereverItsNameSorts()
{
    m_program->addRecipe(QStringLiteral("Zucchini soup"));
    m_program->addRecipe(QStringLiteral("Yoghurt cake"));
    RecipeListView *list = openList();
    QVERIFY(list);
    QTest::mouseClick(list->newTile()->button(), Qt::LeftButton);
    QCOMPARE(m_program->switches.size(), 1);
    QCOMPARE(m_program->switches[0].tag, kRecipeTag);
    QCOMPARE(m_program->switches[0].origin, -1);
    QCOMPARE(m_program->switches[0].param, 2);
    QCOMPARE(*m_program->store().recipes()->at(2)->recipeName(), Resource::Form_NewRecipe());

    list = openList();
    QVERIFY(list);
    QCOMPARE(columnTexts(list->model(), RecipeRows::NameColumn),
             QStringList({Resource::Form_NewRecipe(), "Yoghurt cake", "Zucchini soup"}));
}

// Both recipes are in "Winter" but only "Pie" is in "Baking". Deleting "Pie" must therefore keep
// one "Winter" entry, and remove "Baking" along with the filter set on it.
void TestRecipeListView::deleteRemovesTheRecipeWithEverythingItHolds()
{
    m_program->addRecipe(QStringLiteral("Stew"), {}, {QStringLiteral("Winter")});
    const auto pie =
        m_program->addRecipe(QStringLiteral("Pie"), {QStringLiteral("200 g|flour"), QStringLiteral("|salt")},
                             {QStringLiteral("Winter"), QStringLiteral("Baking")});
    m_program->store().updateFilterCategories({QStringLiteral("Baking")});
    // The photo is tied to its recipe only by this file name, built from device id and primary
    // key. Its content is irrelevant, as the test just checks that the file is gone.
    const QString photo =
        m_program->dataFolder() + QStringLiteral("/Recipe-%1-%2.png").arg(pie->deviceId()).arg(pie->primaryKey());
    QFile file(photo);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();

    RecipeListView *list = openList();
    QVERIFY(list);
    QTest::mouseClick(list->deleteTile()->button(), Qt::LeftButton);
    QVERIFY(list->isEditing());
    // "Pie" sorts before "Stew", so it is row 0. The first click only marks the row; the confirm
    // bullet then shown in the action column does the deleting.
    clickCell(list->tableView(), 0, RecipeRows::EditColumn);
    QCOMPARE(list->pendingDeletion().pendingRow(), 0);
    QCOMPARE(bulletAt(list->tableView(), 0, RecipeRows::ActionColumn), RowBullet::DeleteConfirm);
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("recipe-list-delete-mode")));
    clickCell(list->tableView(), 0, RecipeRows::ActionColumn);

    Database &db = m_program->app().database();
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM Recipes WHERE RecipeName = 'Pie'"), 0);
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM RecipeIngredients"), 0);
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM RecipeCategories WHERE CategoryName = 'Baking'"), 0);
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM RecipeCategories WHERE CategoryName = 'Winter'"), 1);
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM Filters"), 0);
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM DeletedRecipes"), 0);
    QVERIFY(!QFile::exists(photo));
    QCOMPARE(columnTexts(list->model(), RecipeRows::NameColumn), QStringList({"Stew"}));
    // After the deletion no row is pending and the state list has shrunk to one entry for the one
    // remaining row, while delete mode stays on for further deletions.
    QCOMPARE(list->pendingDeletion().pendingRow(), -1);
    QCOMPARE(list->pendingDeletion().itemState().size(), 1);
    QVERIFY(list->isEditing());
    QCOMPARE(m_program->switches.size(), 0);
}

void TestRecipeListView::synchronizedRecipeLeavesATombstone_data()
{
    QTest::addColumn<int>("syncVersion");
    QTest::addColumn<int>("tombstones");
    // A recipe with sync version 3 leaves one entry in DeletedRecipes that carries the same
    // version.
    QTest::newRow("never synchronized") << 0 << 0;
    QTest::newRow("synchronized") << 3 << 1;
}

void TestRecipeListView::synchronizedRecipeLeavesATombstone()
{
    QFETCH(int, syncVersion);
    QFETCH(int, tombstones);
    m_program->addRecipe(QStringLiteral("Soup"));
    QVERIFY(m_program->exec(QStringLiteral("UPDATE Recipes SET SyncVersion = %1").arg(syncVersion)));
    RecipeListView *list = openList();
    QVERIFY(list);
    // Calls the same three steps a user would click, in the order they depend on: enter delete
    // mode, mark row 0, confirm row 0.
    list->deleteButtonActionSelector();
    list->deleteFirstActionSelector(0);
    list->deleteConfirmActionSelector(0);
    Database &db = m_program->app().database();
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM Recipes"), 0);
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM DeletedRecipes WHERE SyncVersion = 3"), tombstones);
}

// At most one row is pending. Marking row 5 after row 3 puts row 3 back to its round bullet with
// an empty action column, and clicking row 5 again cancels without deleting anything.
void TestRecipeListView::pendingDeletionMovesFromRowToRow()
{
    for (const char *name : {"a", "b", "c", "d", "e", "f"})
        m_program->addRecipe(QString::fromLatin1(name));
    RecipeListView *list = openList();
    QVERIFY(list);
    QTest::mouseClick(list->deleteTile()->button(), Qt::LeftButton);
    CustomTableView *table = list->tableView();
    clickCell(table, 3, RecipeRows::EditColumn);
    clickCell(table, 5, RecipeRows::EditColumn);
    for (int row = 0; row < 6; ++row) {
        const bool pending = row == 5;
        QCOMPARE(bulletAt(table, row, RecipeRows::EditColumn),
                 pending ? RowBullet::CancelDelete : RowBullet::RoundDelete);
        QCOMPARE(bulletAt(table, row, RecipeRows::ActionColumn), pending ? RowBullet::DeleteConfirm : RowBullet::None);
    }
    clickCell(table, 5, RecipeRows::EditColumn);
    QCOMPARE(list->pendingDeletion().pendingRow(), -1);
    QCOMPARE(list->pendingDeletion().itemState(), QList<bool>(6, false));
    QCOMPARE(test::queryInt(m_program->app().database(), "SELECT COUNT(*) FROM Recipes"), 6);
}

void TestRecipeListView::deleteModeOpensNothingAndDoneKeepsThePendingRow()
{
    for (const char *name : {"a", "b", "c"})
        m_program->addRecipe(QString::fromLatin1(name));
    RecipeListView *list = openList();
    QVERIFY(list);
    QTest::mouseClick(list->deleteTile()->button(), Qt::LeftButton);
    QVERIFY(!list->headerView()->isVisible());
    QVERIFY(list->editingHeaderView()->isVisible());
    QCOMPARE(list->editingHeaderView()->viewLabel()->text(), Resource::Form_Recipes());
    QVERIFY(list->editingHeaderView()->backButton()->toolTip().isEmpty());
    QVERIFY(!list->newTile()->button()->isVisible());
    // The top is flipped from a bottom-up frame: header height 106, less 42 below the button, less
    // its own height 41, gives 23.
    QCOMPARE(list->doneTile()->button()->geometry(), QRect(0, 106 - 42 - 41, 88, 41));

    // In delete mode a click on the name still selects the row but opens nothing; Done then clears
    // that selection.
    clickCell(list->tableView(), 1, RecipeRows::NameColumn);
    QCOMPARE(list->indexOfSelectedRow(), 1);
    clickCell(list->tableView(), 2, RecipeRows::EditColumn);
    QTest::mouseClick(list->doneTile()->button(), Qt::LeftButton);
    QVERIFY(!list->isEditing());
    QVERIFY(list->headerView()->isVisible());
    QVERIFY(list->tableView()->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(m_program->switches.size(), 0);
    QCOMPARE(m_program->screen(), list);

    QTest::mouseClick(list->deleteTile()->button(), Qt::LeftButton);
    // The pending mark outlives Done: on entering delete mode again row 2 still shows its confirm
    // bullet, so one click there would delete it.
    QCOMPARE(list->pendingDeletion().pendingRow(), 2);
    QCOMPARE(bulletAt(list->tableView(), 2, RecipeRows::ActionColumn), RowBullet::DeleteConfirm);
}

void TestRecipeListView::viewSwitchSegments_data()
{
    QTest::addColumn<int>("segment");
    QTest::addColumn<int>("tag");
    // A tag of -1 means no switch is expected, because the first segment stands for the screen
    // already showing.
    QTest::newRow("All is this screen") << 0 << -1;
    QTest::newRow("Filtered") << 1 << 6;
    QTest::newRow("Categories") << 2 << 7;
}

void TestRecipeListView::viewSwitchSegments()
{
    QFETCH(int, segment);
    QFETCH(int, tag);
    RecipeListView *list = openList();
    QVERIFY(list);
    QTest::mouseClick(list->listViewOptions()->segment(segment), Qt::LeftButton);
    if (tag < 0) {
        QCOMPARE(m_program->screen(), list);
        QVERIFY(m_program->switches.isEmpty());
    } else {
        QCOMPARE(m_program->switches.size(), 1);
        QCOMPARE(m_program->switches[0].tag, tag);
    }
}

void TestRecipeListView::framesAtTheMinimumWindow()
{
    RecipeListView *list = openList();
    QVERIFY(list);
    // A bottom-up y becomes 578 - y - height, so the header's 494 gives 578 - 494 - 106 = -22 and
    // its top 22 pixels lie above the content. The table starts at the header's lower edge, -22 +
    // 106 = 84, and ends at 555, one pixel above the bottom bar. The segments are centred: (800 -
    // 126) / 2 = 337.
    QCOMPARE(list->size(), QSize(800, 578));
    // (0, 494, 800, 106) and the others, flipped into the 578-high content below the title bar.
    QCOMPARE(list->headerView()->geometry(), QRect(0, -22, 800, 106));
    QCOMPARE(list->tableView()->geometry(), QRect(0, 84, 800, 471));
    QCOMPARE(list->listViewOptions()->geometry(), QRect(337, 72, 126, 24));
    QCOMPARE(list->bottomBarView()->geometry(), QRect(0, 556, 800, 22));
    QCOMPARE(list->newTile()->button()->geometry(), QRect(88, 23, 66, 41));
    QCOMPARE(list->deleteTile()->button()->geometry(), QRect(154, 23, 66, 41));
}

void TestRecipeListView::framesFollowAResize()
{
    RecipeListView *list = openList();
    QVERIFY(list);
    m_program->resize(1000, 700);
    // Retries until the new size has reached the list. The extra 200 by 100 pixels go to the
    // header's width and the table's width and height; the segments keep their size and are
    // centred again at (1000 - 126) / 2 = 437, and the bar stays at the bottom, 678 - 22 = 656.
    QTRY_COMPARE(list->size(), QSize(1000, 678));
    QCOMPARE(list->headerView()->geometry(), QRect(0, -22, 1000, 106));
    QCOMPARE(list->tableView()->geometry(), QRect(0, 84, 1000, 571));
    QCOMPARE(list->listViewOptions()->geometry(), QRect(437, 72, 126, 24));
    QCOMPARE(list->bottomBarView()->geometry(), QRect(0, 656, 1000, 22));
}

// Supplies main with the application object the widgets need. The moc output is included after it
// because a class with Q_OBJECT is declared in this source file rather than in a header.
QTEST_MAIN(TestRecipeListView)
#include "test_recipelistview.moc"
