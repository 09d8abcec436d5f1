#include "ListFixture.h"
#include "Screenshots.h"
#include "lists/ShoppListView.h"
#include "lists/ShoppingListView.h"
#include "shell/BottomBar.h"
#include "shell/CustomTableView.h"
#include "shell/HeaderView.h"
#include "shell/HoverBorderButton.h"
#include "shell/MasterView.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace mvt;

// The lists screen in the launched program's main window.
class TestShoppingListView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mainMenuShoppingListsOpensTheLists();
    void rowsAreTheListsByName();
    void rowOpensItsList();
    void keysMoveTheCurrentRowAndReturnOpensIt();
    void newOpensTheNewListWhereverItsNameSorts();
    void deleteRemovesTheListWithItsItems_data();
    void deleteRemovesTheListWithItsItems();
    void deleteModeWithoutLists();
    void framesAtTheMinimumWindow();

private:
    ShoppingListView *openLists();

    std::unique_ptr<test::ListProgram> m_program;
};

void TestShoppingListView::init()
{
    m_program = std::make_unique<test::ListProgram>();
    QVERIFY(m_program->launched());
}

void TestShoppingListView::cleanup()
{
    m_program.reset();
}

// Switches by tag, without passing the main menu. It returns null for a wrong screen or a window
// that never shows, and may be called again in one test to return to the lists; the earlier
// pointer should then no longer be used.
ShoppingListView *TestShoppingListView::openLists()
{
    m_program->app().changeViewWithTag(ShoppingListView::kViewTag);
    auto *lists = m_program->screenAs<ShoppingListView>();
    return lists && QTest::qWaitForWindowExposed(m_program->window()) ? lists : nullptr;
}

void TestShoppingListView::mainMenuShoppingListsOpensTheLists()
{
    auto *menu = m_program->screenAs<MasterView>();
    QVERIFY(menu);
    QTest::mouseClick(menu->menuShoppingListButton(), Qt::LeftButton);
    auto *lists = m_program->screenAs<ShoppingListView>();
    QVERIFY(lists);
    QCOMPARE(lists->headerView()->viewLabel()->text(), Resource::Form_ShoppingLists());
    QTest::mouseClick(lists->headerView()->backButton(), Qt::LeftButton);
    // The back button must lead to the main menu again.
    QVERIFY(m_program->screenAs<MasterView>());
}

void TestShoppingListView::rowsAreTheListsByName()
{
    m_program->addList(QStringLiteral("Market"));
    m_program->addList(QStringLiteral("Bakery"));
    m_program->addList(QStringLiteral("Camping trip"));
    ShoppingListView *lists = openLists();
    QVERIFY(lists);
    // Added as Market, Bakery, Camping trip, the lists come out in order of their names, so a row
    // number says nothing about the order of adding.
    QCOMPARE(test::columnTexts(lists->model(), ShoppingListView::ListNameColumn),
             QStringList({"Bakery", "Camping trip", "Market"}));
    QCOMPARE(lists->model()->headerData(ShoppingListView::ListNameColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
             Resource::Form_ShoppingListName());
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(test::bulletAt(lists->tableView(), row, ShoppingListView::ActionListColumn), RowBullet::Go);
        QCOMPARE(test::bulletAt(lists->tableView(), row, ShoppingListView::EditColumn), RowBullet::None);
    }
    QCOMPARE(lists->newTile()->button()->toolTip(), Resource::Form_AddShoppingListtt());
    QCOMPARE(lists->deleteTile()->button()->toolTip(), Resource::Form_DeleteShoppingListtt());
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("lists")));
}

void TestShoppingListView::rowOpensItsList()
{
    m_program->addList(QStringLiteral("Market"), {QStringLiteral("2|Milk")});
    m_program->addList(QStringLiteral("Bakery"));
    ShoppingListView *lists = openLists();
    QVERIFY(lists);
    // Bakery sorts first, so Market is at row 1 although it was added first. A screen that took
    // the row for the order of adding would open Bakery.
    test::clickCell(lists->tableView(), 1, ShoppingListView::ListNameColumn);
    auto *detail = m_program->screenAs<ShoppListView>();
    QVERIFY(detail);
    QCOMPARE(*detail->shoppingList()->shoppingListName(), QStringLiteral("Market"));
    QVERIFY(!detail->fromRecipe());
    QCOMPARE(detail->itemsList().size(), 1);
}

void TestShoppingListView::keysMoveTheCurrentRowAndReturnOpensIt()
{
    for (const char *name : {"Market", "Bakery", "Camping trip"})
        m_program->addList(QString::fromLatin1(name), {QStringLiteral("2|Milk")});
    ShoppingListView *lists = openLists();
    QVERIFY(lists);
    test::checkKeysMoveTheCurrentRow(lists->tableView(), {Qt::Key_End, Qt::Key_PageUp, Qt::Key_Down}, 1);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_program->screen(), lists);
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("lists-current-row")));
    const QString name = lists->model()->index(1, ShoppingListView::ListNameColumn).data().toString();
    QTest::keyClick(lists->tableView(), Qt::Key_Return);
    auto *detail = m_program->screenAs<ShoppListView>();
    QVERIFY(detail);
    QCOMPARE(*detail->shoppingList()->shoppingListName(), name);
}

void TestShoppingListView::newOpensTheNewListWhereverItsNameSorts()
{
    m_program->addList(QStringLiteral("Zoo picnic"));
    m_program->addList(QStringLiteral("Market"));
    ShoppingListView *lists = openLists();
    QVERIFY(lists);
    QTest::mouseClick(lists->newTile()->button(), Qt::LeftButton);
    auto *detail = m_program->screenAs<ShoppListView>();
    QVERIFY(detail);
    // The new list opens at once under its default name, without a dialog or a name to type.
    QCOMPARE(*detail->shoppingList()->shoppingListName(), Resource::Form_NewList());
    // In the store the list comes after the two existing ones, at index 2, while the table sorts
    // it to row 1 below. What opens therefore has to follow the list itself and not a row of the
    // table.
    QCOMPARE(m_program->store().shoppingLists()->indexOf(detail->shoppingList()), 2);

    lists = openLists();
    QVERIFY(lists);
    QCOMPARE(test::columnTexts(lists->model(), ShoppingListView::ListNameColumn),
             QStringList({"Market", Resource::Form_NewList(), "Zoo picnic"}));
}

void TestShoppingListView::deleteRemovesTheListWithItsItems_data()
{
    QTest::addColumn<int>("syncVersion");
    // A list with a sync version leaves one record in DeletedShoppingLists when it is deleted.
    // With version 0 it was never synchronized and leaves none.
    QTest::addColumn<int>("tombstones");
    QTest::newRow("never synchronized") << 0 << 0;
    QTest::newRow("synchronized") << 4 << 1;
}

void TestShoppingListView::deleteRemovesTheListWithItsItems()
{
    QFETCH(int, syncVersion);
    QFETCH(int, tombstones);
    m_program->addList(QStringLiteral("Bakery"), {QStringLiteral("|Rolls")});
    m_program->addList(QStringLiteral("Market"), {QStringLiteral("1|a"), QStringLiteral("2|b"), QStringLiteral("3|c"),
                                                  QStringLiteral("4|d"), QStringLiteral("5|e")});
    QVERIFY(
        m_program->exec(QStringLiteral("UPDATE ShoppingLists SET SyncVersion = %1 WHERE ShoppingListName = 'Market'")
                            .arg(syncVersion)));
    ShoppingListView *lists = openLists();
    QVERIFY(lists);
    QTest::mouseClick(lists->deleteTile()->button(), Qt::LeftButton);
    QVERIFY(lists->isEditing());
    QCOMPARE(lists->editingHeaderView()->viewLabel()->text(), Resource::Form_ShoppingLists());
    // In delete mode a click on the name opens nothing.
    test::clickCell(lists->tableView(), 1, ShoppingListView::ListNameColumn);
    QCOMPARE(m_program->screen(), lists);
    // Deleting takes two clicks: EditColumn marks the row, and ActionListColumn then shows the
    // confirmation and carries it out. On the detail screen the roles belong to CheckColumn and
    // EditColumn instead.
    test::clickCell(lists->tableView(), 1, ShoppingListView::EditColumn);
    QCOMPARE(test::bulletAt(lists->tableView(), 1, ShoppingListView::ActionListColumn), RowBullet::DeleteConfirm);
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("lists-delete-mode")));
    test::clickCell(lists->tableView(), 1, ShoppingListView::ActionListColumn);

    QCOMPARE(m_program->number("SELECT COUNT(*) FROM ShoppingLists WHERE ShoppingListName = 'Market'"), 0);
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")), QStringList());
    // Counts all items, because asking by list name finds nothing once the list is gone, even if
    // its items stayed behind. The one left is Bakery's Rolls.
    QCOMPARE(m_program->number("SELECT COUNT(*) FROM ShoppingListItems"), 1);
    QCOMPARE(m_program->number("SELECT COUNT(*) FROM DeletedShoppingLists"), tombstones);
    QCOMPARE(test::columnTexts(lists->model(), ShoppingListView::ListNameColumn), QStringList({"Bakery"}));
    // The marks shrink with the rows: one entry for the one remaining list, and not marked.
    QCOMPARE(lists->pendingDeletion().itemState(), QList<bool>({false}));
    QVERIFY(lists->isEditing());
}

void TestShoppingListView::deleteModeWithoutLists()
{
    ShoppingListView *lists = openLists();
    QVERIFY(lists);
    QCOMPARE(lists->model()->rowCount(), 0);
    // An empty table must not keep delete mode from starting or ending, and the normal header and
    // its tiles come back afterwards.
    QTest::mouseClick(lists->deleteTile()->button(), Qt::LeftButton);
    QVERIFY(lists->isEditing());
    QVERIFY(lists->doneTile()->button()->isVisible());
    QTest::mouseClick(lists->doneTile()->button(), Qt::LeftButton);
    QVERIFY(!lists->isEditing());
    QVERIFY(lists->headerView()->isVisible());
    QVERIFY(lists->newTile()->button()->isVisible());
}

void TestShoppingListView::framesAtTheMinimumWindow()
{
    ShoppingListView *lists = openLists();
    QVERIFY(lists);
    // The header starts 22 pixels above the window and is 106 high, so it ends at 84, where the
    // table begins. The table ends at 555 and the bar runs from 556 to 578, the height of the
    // content.
    QCOMPARE(lists->headerView()->geometry(), QRect(0, -22, 800, 106));
    QCOMPARE(lists->tableView()->geometry(), QRect(0, 84, 800, 471));
    QCOMPARE(lists->bottomBarView()->geometry(), QRect(0, 556, 800, 22));
    QVERIFY(!lists->listViewOptions());
    // The tiles stand side by side: 88 plus a width of 66 gives 154, the left edge of the next
    // one.
    QCOMPARE(lists->newTile()->button()->geometry(), QRect(88, 23, 66, 41));
    QCOMPARE(lists->deleteTile()->button()->geometry(), QRect(154, 23, 66, 41));
}

QTEST_MAIN(TestShoppingListView)
#include "test_shoppinglistview.moc"
