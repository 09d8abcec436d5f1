/*
 * Follows a recipe's two ingredients through the running program and checks them on screen and in
 * the database. The steps depend on one another: the list made by Send is the one ticked, extended
 * with typed items, left, and opened again from the lists screen. A failed check ends the test
 * there, since later steps would have nothing to work on. Pointers to screens are fetched again
 * after each change of view, and the window is waited for before clicking on, so a new step should
 * keep to the same pattern.
 */
#include "ListFixture.h"
#include "Screenshots.h"
#include "lists/EditingView.h"
#include "lists/SelectShoppListView.h"
#include "lists/ShoppListView.h"
#include "lists/ShoppingListView.h"
#include "recipes/RecipeListView.h"
#include "recipes/RecipeRows.h"
#include "recipes/RecipeView.h"
#include "shell/AttachedWindow.h"
#include "shell/BGImageTextField.h"
#include "shell/HeaderView.h"
#include "shell/HoverBorderButton.h"
#include "shell/ListTableModel.h"
#include "shell/MasterView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace mvt;

// One road through the real main window, clicked as a user does: a recipe's ingredients go into a
// new list, which is ticked and added to, and is there on the lists screen afterwards.
class TestListsRoad : public QObject
{
    Q_OBJECT

private slots:
    void recipeIntoANewListAndBackToIt();
};

void TestListsRoad::recipeIntoANewListAndBackToIt()
{
    test::ListProgram program;
    QVERIFY(program.launched());
    // Its list of panels is checked after the new items are entered, where it must still be empty.
    test::RecordingDialogs dialogs;
    // Apple pie takes row 0, so opening the wrong row shows up when the recipe name is compared.
    program.addRecipe(QStringLiteral("Apple pie"));
    program.addRecipe(QStringLiteral("Leek soup"), {QStringLiteral("3|leeks"), QStringLiteral("1 l|stock")});
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));

    QTest::mouseClick(program.screenAs<MasterView>()->menuRecipeButton(), Qt::LeftButton);
    auto *recipes = program.screenAs<RecipeListView>();
    QVERIFY(recipes);
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));
    test::clickCell(recipes->tableView(), 1, RecipeRows::NameColumn);
    auto *recipe = program.screenAs<RecipeView>();
    QVERIFY(recipe);
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));
    QCOMPARE(recipe->inputRecipeName()->text(), QStringLiteral("Leek soup"));

    QTest::mouseClick(recipe->listTile()->button(), Qt::LeftButton);
    QVERIFY(recipe->attachedWindow());
    // The popover only hands out a general view. The cast gives null if the List tile opened some
    // other picker.
    auto *picker = qobject_cast<SelectShoppListView *>(recipe->attachedWindow()->view());
    QVERIFY(picker);
    QVERIFY(test::saveScreenshot(program.window(), QStringLiteral("road-list-picker")));
    // No row is picked first. The picker opens with its new-list row ticked, so Send on its own
    // creates a list.
    QTest::mouseClick(picker->sendButton().button(), Qt::LeftButton);

    auto *detail = program.screenAs<ShoppListView>();
    QVERIFY(detail);
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));
    QCOMPARE(detail->inputShoppListName()->text(), Resource::Form_NewList());
    QCOMPARE(test::columnTexts(detail->itemsModel(), ShoppListView::ItemColumn),
             QStringList({"leeks (3)", "stock (1 l)"}));
    // The click lands on the item's name, yet the bullet in the check column has to change.
    test::clickCell(detail->itemsTableView(), 0, ShoppListView::ItemColumn);
    QCOMPARE(test::bulletAt(detail->itemsTableView(), 0, ShoppListView::CheckColumn), RowBullet::CheckOn);

    QTest::mouseClick(detail->addTile()->button(), Qt::LeftButton);
    EditingView *editing = detail->viewAttached();
    QVERIFY(editing);
    // Only the first field is addressed directly. The others are reached with Tab, so this also
    // fixes the tab order: name, amount, next name, next amount.
    QTest::keyClicks(editing->inputName(6), QStringLiteral("Bread"));
    QTest::keyClick(editing->inputName(6), Qt::Key_Tab);
    // The focus moves with every Tab, so the focused widget has to be asked for again before each
    // entry.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Eggs"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6"));
    QVERIFY(test::saveScreenshot(program.window(), QStringLiteral("road-list-new-items")));
    QTest::mouseClick(editing->doneButton().button(), Qt::LeftButton);
    QVERIFY(dialogs.panels.isEmpty());
    QCOMPARE(test::columnTexts(detail->itemsModel(), ShoppListView::ItemColumn),
             QStringList({"leeks (3)", "stock (1 l)", "Bread (1)", "Eggs (6)"}));
    QVERIFY(test::saveScreenshot(program.window(), QStringLiteral("road-list-detail")));

    // This list was reached from a recipe, so the back button returns to that recipe and not to
    // the lists screen.
    QTest::mouseClick(detail->backToShoppingListButton(), Qt::LeftButton);
    recipe = program.screenAs<RecipeView>();
    QVERIFY(recipe);
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));
    QCOMPARE(recipe->inputRecipeName()->text(), QStringLiteral("Leek soup"));
    QTest::mouseClick(recipe->backToRecListButton(), Qt::LeftButton);
    recipes = program.screenAs<RecipeListView>();
    QVERIFY(recipes);
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));
    QTest::mouseClick(recipes->headerView()->backButton(), Qt::LeftButton);
    auto *menu = program.screenAs<MasterView>();
    QVERIFY(menu);
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));

    QTest::mouseClick(menu->menuShoppingListButton(), Qt::LeftButton);
    auto *lists = program.screenAs<ShoppingListView>();
    QVERIFY(lists);
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));
    // A single row shows that sending, ticking and adding all worked on one list and left no
    // second one behind.
    QCOMPARE(test::columnTexts(lists->model(), ShoppingListView::ListNameColumn),
             QStringList({Resource::Form_NewList()}));
    test::clickCell(lists->tableView(), 0, ShoppingListView::ListNameColumn);
    detail = program.screenAs<ShoppListView>();
    QVERIFY(detail);
    // The same list, now opened from the lists screen, must have lost its tie to the recipe.
    QVERIFY(!detail->fromRecipe());
    QCOMPARE(test::columnTexts(detail->itemsModel(), ShoppListView::ItemColumn),
             QStringList({"leeks (3)", "stock (1 l)", "Bread (1)", "Eggs (6)"}));
    // The tick on leeks was set before the list was left, so it has to come back from storage, and
    // stock must still be unticked.
    QCOMPARE(test::bulletAt(detail->itemsTableView(), 0, ShoppListView::CheckColumn), RowBullet::CheckOn);
    QCOMPARE(test::bulletAt(detail->itemsTableView(), 1, ShoppListView::CheckColumn), RowBullet::Check);
    // Stored rows read name, amount, ticked, so "leeks|3|1" is the ticked one. The recipe's
    // ingredients above are written the other way round, amount first.
    QCOMPARE(program.storedItems(Resource::Form_NewList()),
             QStringList({"leeks|3|1", "stock|1 l|0", "Bread|1|0", "Eggs|6|0"}));
    // Since the list no longer comes from a recipe, the same back button now leads to the lists
    // screen.
    QTest::mouseClick(detail->backToShoppingListButton(), Qt::LeftButton);
    QVERIFY(program.screenAs<ShoppingListView>());
}

QTEST_MAIN(TestListsRoad)
#include "test_listsroad.moc"
