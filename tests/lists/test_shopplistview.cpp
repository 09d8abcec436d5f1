/*
 * Exercises the detail screen of one shopping list: ticking items and counting purchases, editing
 * in popovers, deleting and clearing, and where the back button leads. Each test fills the store
 * first, opens the screen with openDetail() or by clicking through from the main menu, and then
 * works the real tiles, bullets and rows. Effects are checked twice, in the bullets and texts on
 * screen and in the database. resetModified() comes after the setup, so that modified() afterwards
 * tells whether the action under test marked the list as changed.
 */
#include "ListFixture.h"
#include "Screenshots.h"
#include "lists/CommentsTextView.h"
#include "lists/EditingView.h"
#include "lists/ItemsModalView.h"
#include "lists/ShoppListView.h"
#include "lists/ShoppingListView.h"
#include "lists/SuggestionsModalView.h"
#include "shell/AttachedWindow.h"
#include "shell/BGImageTextField.h"
#include "shell/BottomBar.h"
#include "shell/HeaderView.h"
#include "shell/HoverBorderButton.h"
#include "shell/MasterView.h"
#include "store/Recipe.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace mvt;

namespace {
// The recipe screen that back returns to. backLeadsToTheOrigin() passes it to probe() and then
// reads the switch to it from the program's records.
constexpr int kRecipeTag = 9;

// The bullet is no widget of its own but an area inside the text field, so the click goes to the
// field at the centre of the frame the field works out for it.
void clickNameBullet(ShoppListView *detail)
{
    BGImageTextField *field = detail->inputShoppListName();
    QTest::mouseClick(field, Qt::LeftButton, {}, field->calculateButtonFrame().center());
}
} // namespace

// The list detail screen in the launched program's main window.
class TestShoppListView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsShowNameAndQuantity();
    void framesAtTheMinimumWindow();
    void tileButtonsLieOverTheirIcons();
    void doneMarkCountsOnePurchaseADay();
    void itemOutsideTheHistoryCountsNothing();
    void pressAndReleaseTicksThePressedRowOnce_data();
    void pressAndReleaseTicksThePressedRowOnce();
    void keysTickNothing();
    void editBulletOpensThePopoverWithoutTicking();
    void deleteModeChangesNoMark();
    void deleteConfirmDeletesTheRowsOwnItem_data();
    void deleteConfirmDeletesTheRowsOwnItem();
    void pendingDeletionMovesAndDoneKeepsIt();
    void clearDeletesEveryItem_data();
    void clearDeletesEveryItem();
    void backLeadsToTheOrigin_data();
    void backLeadsToTheOrigin();
    void openPopoverBlocksTheTiles();
    void doneLeavesDeleteModeWithThePopoverOpen();
    void closingAPopoverReadsTheListAgain();
    void popoversOpenBesideTheirOpeners_data();
    void popoversOpenBesideTheirOpeners();

private:
    ShoppListView *openDetail(const QString &name);
    ShoppListView *openDetailFromTheMainMenu(const QString &name);
    QStringList purchases();
    void resetModified();
    // Takes the largest flag of all lists, so it is 1 as soon as any list is marked as changed.
    // Tests with several lists that must tell them apart query by name.
    int modified() { return m_program->number("SELECT MAX(ModifiedSinceSync) FROM ShoppingLists"); }

    std::unique_ptr<test::ListProgram> m_program;
    std::unique_ptr<test::RecordingDialogs> m_dialogs;
};

void TestShoppListView::init()
{
    m_program = std::make_unique<test::ListProgram>();
    // Records alerts and panels as texts, so a test can state that none was shown.
    m_dialogs = std::make_unique<test::RecordingDialogs>();
    QVERIFY(m_program->launched());
}

void TestShoppListView::cleanup()
{
    // Taken down in the reverse order of init(), the dialogs before the program.
    m_dialogs.reset();
    m_program.reset();
}

// Goes straight to the screen by the list's index in the store, and returns null if the screen or
// its window does not appear. Contents have to be stored before the call.
ShoppListView *TestShoppListView::openDetail(const QString &name)
{
    m_program->app().changeViewWithTag(ShoppListView::kViewTag, m_program->listIndex(name));
    auto *detail = m_program->screenAs<ShoppListView>();
    return detail && QTest::qWaitForWindowExposed(m_program->window()) ? detail : nullptr;
}

// As a user gets there: the main menu's shopping lists, then a click on the list's row.
ShoppListView *TestShoppListView::openDetailFromTheMainMenu(const QString &name)
{
    // Mouse clicks need a window that is really on screen, so each step waits for it before the
    // next click.
    if (!QTest::qWaitForWindowExposed(m_program->window()))
        return nullptr;
    auto *menu = m_program->screenAs<MasterView>();
    if (!menu)
        return nullptr;
    QTest::mouseClick(menu->menuShoppingListButton(), Qt::LeftButton);
    auto *lists = m_program->screenAs<ShoppingListView>();
    if (!lists || !QTest::qWaitForWindowExposed(m_program->window()))
        return nullptr;
    // The row is looked up in the table and not by store index, because the lists are sorted by
    // name there. A missing name is caught here, since indexOf would give -1 and the click would
    // have no row.
    const QStringList names = test::columnTexts(lists->model(), ShoppingListView::ListNameColumn);
    if (!names.contains(name))
        return nullptr;
    test::clickCell(lists->tableView(), static_cast<int>(names.indexOf(name)), ShoppingListView::ListNameColumn);
    auto *detail = m_program->screenAs<ShoppListView>();
    return detail && QTest::qWaitForWindowExposed(m_program->window()) ? detail : nullptr;
}

// Every history name with its count of purchases and whether its last one was today.
QStringList TestShoppListView::purchases()
{
    // Compares the date in SQL, so the result column is 1 for a purchase made today. A history
    // name bought once today reads "Milk 1 today", and one never bought "Bread 0".
    Statement query(m_program->app().database().handle(),
                    "SELECT ItemName, TotalPurchases, LastPurchaseDate = ? FROM ShoppingListItemHistory "
                    "ORDER BY ItemName");
    // Parameters count from 1, while the result columns below count from 0.
    query.bind(1, test::dayNumber(QDate::currentDate()));
    QStringList rows;
    while (query.next())
        rows.append(QStringLiteral("%1 %2%3")
                        .arg(query.columnText(0))
                        .arg(query.columnInt(1))
                        .arg(query.columnInt(2) ? QStringLiteral(" today") : QString()));
    return rows;
}

// To be called once the setup is complete, as adding lists or items may itself set the flag. A
// failure here marks the test as failed but returns only from this helper.
void TestShoppListView::resetModified()
{
    QVERIFY(m_program->exec(QStringLiteral("UPDATE ShoppingLists SET ModifiedSinceSync = 0")));
}

void TestShoppListView::rowsShowNameAndQuantity()
{
    m_program->addList(QStringLiteral("Market"),
                       {QStringLiteral("2 l|Milk"), QStringLiteral("|Bread"), QStringLiteral("0|Eggs")});
    QVERIFY(m_program->exec(QStringLiteral("UPDATE ShoppingLists SET Comments = 'Before noon\nCash only'")));
    ShoppListView *detail = openDetail(QStringLiteral("Market"));
    QVERIFY(detail);
    // A quantity goes in brackets after the name. An empty one and "0" are both left out, so
    // "0|Eggs" shows as plain "Eggs". Unlike the lists on their screen, the items here are not
    // sorted by name.
    QCOMPARE(test::columnTexts(detail->itemsModel(), ShoppListView::ItemColumn),
             QStringList({"Milk (2 l)", "Bread", "Eggs"}));
    QCOMPARE(detail->itemsModel()->headerData(ShoppListView::ItemColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
             Resource::Form_Item());
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(test::bulletAt(detail->itemsTableView(), row, ShoppListView::CheckColumn), RowBullet::Check);
        QCOMPARE(test::bulletAt(detail->itemsTableView(), row, ShoppListView::EditColumn), RowBullet::Go);
    }
    QCOMPARE(detail->inputShoppListName()->text(), QStringLiteral("Market"));
    // The name is shown read-only; it is changed in the popover that its bullet opens.
    QVERIFY(detail->inputShoppListName()->isReadOnly());
    QCOMPARE(detail->commentsTextView()->toPlainText(), QStringLiteral("Before noon\nCash only"));
    QCOMPARE(detail->headerView()->viewLabel()->text(), Resource::Form_ShoppingLists());
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("list-detail")));
}

void TestShoppListView::framesAtTheMinimumWindow()
{
    m_program->addList(QStringLiteral("Market"));
    ShoppListView *detail = openDetail(QStringLiteral("Market"));
    QVERIFY(detail);
    // The sizes below hold for the window's smallest size, which openDetail() leaves as it is.
    QCOMPARE(detail->size(), QSize(800, 578));
    // The frames of an 800 x 600 window, flipped into the 578-high content and the 494-high box.
    QCOMPARE(detail->headerView()->geometry(), QRect(0, -22, 800, 106));
    QCOMPARE(detail->shoppListViewBox()->geometry(), QRect(0, 84, 800, 494));
    // These three lie in the box and are measured from its corner. Each is 480 wide with 160 to
    // the left, which centres it in the 800 pixels.
    QCOMPARE(detail->inputShoppListName()->geometry(), QRect(160, 44, 480, 24));
    QCOMPARE(detail->itemsTableView()->geometry(), QRect(160, 100, 480, 264));
    QCOMPARE(detail->commentsTextView()->geometry(), QRect(160, 399, 480, 65));
    // Lies over the right end of the comments, which span 160 to 640 across and 399 to 464 down.
    QCOMPARE(detail->goButton()->geometry(), QRect(600, 427, 25, 25));
    QCOMPARE(detail->bottomBarView()->geometry(), QRect(0, 556, 800, 22));
    QCOMPARE(detail->backToShoppingListButton()->geometry(), QRect(0, 23, 88, 41));
}

void TestShoppListView::tileButtonsLieOverTheirIcons()
{
    m_program->addList(QStringLiteral("Market"));
    ShoppListView *detail = openDetail(QStringLiteral("Market"));
    QVERIFY(detail);
    const QList<HeaderTile *> tiles{detail->addTile(),     detail->editTile(),  detail->clearTile(),
                                    detail->historyTile(), detail->printTile(), detail->suggestionsTile()};
    for (HeaderTile *tile : tiles) {
        // Icon and button are separate widgets, so a wrong offset would leave a picture that does
        // not react to a click. They must share left edge and width and overlap in height.
        const QRect icon = tile->iconView()->geometry();
        const QRect button = tile->button()->geometry();
        QCOMPARE(button.left(), icon.left());
        QCOMPARE(button.width(), icon.width());
        QVERIFY2(button.intersects(icon), qPrintable(tile->label()->text()));
    }
    QCOMPARE(detail->suggestionsTile()->button()->geometry(), QRect(357, 23, 88, 41));

    QTest::mouseClick(detail->editTile()->button(), Qt::LeftButton);
    // Delete mode swaps the whole header, and the tiles disappear with it.
    for (HeaderTile *tile : tiles)
        QVERIFY(!tile->button()->isVisible());
    QVERIFY(!detail->backToShoppingListButton()->isVisible());
    // The done tile takes exactly the place the back button had, with the same frame as in
    // framesAtTheMinimumWindow().
    QCOMPARE(detail->doneTile()->button()->geometry(), QRect(0, 23, 88, 41));
    QVERIFY(detail->doneTile()->button()->isVisible());
}

void TestShoppListView::doneMarkCountsOnePurchaseADay()
{
    m_program->addList(QStringLiteral("Market"), {QStringLiteral("|Bread"), QStringLiteral("2|Milk")});
    // Purchases are counted for names in the history alone, so Milk is put there first, with none
    // counted yet.
    QVERIFY(m_program->addHistory(QStringLiteral("Milk")));
    resetModified();
    ShoppListView *detail = openDetail(QStringLiteral("Market"));
    QVERIFY(detail);
    const char *purchases = "SELECT TotalPurchases FROM ShoppingListItemHistory WHERE ItemName = 'Milk'";
    const int today = test::dayNumber(QDate::currentDate());

    test::clickCell(detail->itemsTableView(), 1, ShoppListView::ItemColumn);
    QCOMPARE(test::bulletAt(detail->itemsTableView(), 1, ShoppListView::CheckColumn), RowBullet::CheckOn);
    // A stored item reads name, quantity and mark between bars: "Milk|2|1" is two of Milk, ticked.
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")), QStringList({"Bread||0", "Milk|2|1"}));
    QCOMPARE(m_program->number(purchases), 1);
    QCOMPARE(m_program->number("SELECT LastPurchaseDate FROM ShoppingListItemHistory"), today);
    QCOMPARE(modified(), 1);
    // A click ticks the row but must not leave it selected.
    QVERIFY(detail->itemsTableView()->selectionModel()->selectedRows().isEmpty());
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("list-detail-ticked")));

    // The bullet works like the name: either column flips the mark.
    test::clickCell(detail->itemsTableView(), 1, ShoppListView::CheckColumn);
    QCOMPARE(test::bulletAt(detail->itemsTableView(), 1, ShoppListView::CheckColumn), RowBullet::Check);
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")), QStringList({"Bread||0", "Milk|2|0"}));
    // Taking the mark away does not take the purchase back.
    QCOMPARE(m_program->number(purchases), 1);

    // Ticked again the same day: at most one purchase a day.
    test::clickCell(detail->itemsTableView(), 1, ShoppListView::ItemColumn);
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")), QStringList({"Bread||0", "Milk|2|1"}));
    QCOMPARE(m_program->number(purchases), 1);
}

void TestShoppListView::itemOutsideTheHistoryCountsNothing()
{
    m_program->addList(QStringLiteral("Market"), {QStringLiteral("|Bread")});
    ShoppListView *detail = openDetail(QStringLiteral("Market"));
    QVERIFY(detail);
    // The mark is stored, but ticking does not add an unknown name to the history.
    test::clickCell(detail->itemsTableView(), 0, ShoppListView::ItemColumn);
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")), QStringList({"Bread||1"}));
    QCOMPARE(m_program->number("SELECT COUNT(*) FROM ShoppingListItemHistory"), 0);
}

void TestShoppListView::pressAndReleaseTicksThePressedRowOnce_data()
{
    // The press lands on Milk, row 1 of Bread, Milk, Eggs, Tea, Jam; the pointer then moves by the
    // offsets with the button held, and the button goes up where it stops.
    QTest::addColumn<bool>("tickedBefore");
    // The offsets are measured from the point of the press and not from the previous move, so "up
    // a row and back" ends with {0, 0}. A row is 23 pixels high, hence 23, 46 and 69 for one, two
    // and three rows down.
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("counted");
    const QStringList milkTicked{"Bread||0", "Milk||1", "Eggs||0", "Tea||0", "Jam||0"};
    // The history comes sorted by name, the stored items in the order of the list, so the two
    // expectations run in different orders.
    const QStringList milkBought{"Bread 0", "Eggs 0", "Jam 0", "Milk 1 today", "Tea 0"};
    const QStringList noneTicked{"Bread||0", "Milk||0", "Eggs||0", "Tea||0", "Jam||0"};
    const QStringList noneBought{"Bread 0", "Eggs 0", "Jam 0", "Milk 0", "Tea 0"};
    QTest::newRow("still") << false << QList<QPoint>() << milkTicked << milkBought;
    QTest::newRow("one pixel") << false << QList<QPoint>{{1, 0}} << milkTicked << milkBought;
    QTest::newRow("about the row") << false << QList<QPoint>{{40, 3}, {-60, -4}, {2, 1}} << milkTicked << milkBought;
    QTest::newRow("across three rows") << false << QList<QPoint>{{0, 23}, {0, 46}, {0, 69}} << milkTicked << milkBought;
    QTest::newRow("up a row and back") << false << QList<QPoint>{{0, -23}, {0, 0}} << milkTicked << milkBought;
    // 400 pixels down is beyond the table, which is 264 high, so the button goes up outside it.
    // The pressed row must still flip.
    QTest::newRow("out of the table") << false << QList<QPoint>{{0, 120}, {0, 400}} << milkTicked << milkBought;
    // Starting from a ticked row, the click removes the mark, and no purchase is counted.
    QTest::newRow("ticked, one pixel") << true << QList<QPoint>{{0, 1}} << noneTicked << noneBought;
    QTest::newRow("ticked, across three rows")
        << true << QList<QPoint>{{0, 23}, {0, 46}, {0, 69}} << noneTicked << noneBought;
}

// However the pointer wanders between press and release, the pressed row alone flips, once, and a
// purchase is counted only when the row becomes ticked.
void TestShoppListView::pressAndReleaseTicksThePressedRowOnce()
{
    QFETCH(bool, tickedBefore);
    QFETCH(QList<QPoint>, moves);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, counted);
    m_program->addList(QStringLiteral("Market"),
                       {QStringLiteral("|Bread"), QStringLiteral("|Milk"), QStringLiteral("|Eggs"),
                        QStringLiteral("|Tea"), QStringLiteral("|Jam")});
    // All five names are in the history, so a neighbour ticked by mistake would show up as a
    // purchase too.
    for (const char *name : {"Bread", "Milk", "Eggs", "Tea", "Jam"})
        QVERIFY(m_program->addHistory(QString::fromLatin1(name)));
    // Sets the mark behind the program's back, which leaves Milk's count at 0. A later count of 1
    // could then come only from the click.
    if (tickedBefore)
        QVERIFY(m_program->exec(QStringLiteral("UPDATE ShoppingListItems SET Completed = 1 WHERE ItemName = 'Milk'")));
    resetModified();
    ShoppListView *detail = openDetailFromTheMainMenu(QStringLiteral("Market"));
    QVERIFY(detail);
    // The offsets in the data rows are built on this height. With another height they would no
    // longer reach the rows they are named for.
    QCOMPARE(detail->itemsTableView()->rowHeight(1), 23);

    test::pressMoveRelease(detail->itemsTableView(), 1, ShoppListView::ItemColumn, moves);
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")), stored);
    QCOMPARE(purchases(), counted);
    // Unticking changes the list as much as ticking does, so the flag is 1 in all cases.
    QCOMPARE(modified(), 1);
    // The stored text ends in the mark, so its last character tells which bullet the row must
    // show. All rows are checked, not just the pressed one.
    for (int row = 0; row < 5; ++row)
        QCOMPARE(test::bulletAt(detail->itemsTableView(), row, ShoppListView::CheckColumn),
                 stored[row].endsWith(QLatin1Char('1')) ? RowBullet::CheckOn : RowBullet::Check);
    QVERIFY(detail->itemsTableView()->selectionModel()->selectedRows().isEmpty());
    // The release must not have opened anything or left the screen.
    QCOMPARE(m_program->screen(), detail);
}

void TestShoppListView::keysTickNothing()
{
    m_program->addList(QStringLiteral("Market"), {QStringLiteral("|Bread"), QStringLiteral("|Milk")});
    ShoppListView *detail = openDetailFromTheMainMenu(QStringLiteral("Market"));
    QVERIFY(detail);
    // The keyboard comes to the items with a click that ticks the first row and one that unticks it.
    test::clickCell(detail->itemsTableView(), 0, ShoppListView::ItemColumn);
    test::clickCell(detail->itemsTableView(), 0, ShoppListView::ItemColumn);
    QTRY_COMPARE(QApplication::focusWidget(), detail->itemsTableView());
    // Space and letters are added to the navigation keys because item views react to them by
    // themselves: space acts on the current row, and a letter searches, M finding Milk.
    for (int key : test::navigationKeys() + QList<int>{Qt::Key_Space, Qt::Key_M}) {
        test::typeKeys({key});
        // Checked after each key, so the failure message names the one that changed a mark.
        QVERIFY2(m_program->storedItems(QStringLiteral("Market")) == QStringList({"Bread||0", "Milk||0"}),
                 qPrintable(QKeySequence(key).toString()));
    }
    QVERIFY(detail->itemsTableView()->selectionModel()->selectedRows().isEmpty());
    QVERIFY(!detail->attachedWindow());
}

void TestShoppListView::editBulletOpensThePopoverWithoutTicking()
{
    m_program->addList(QStringLiteral("Market"), {QStringLiteral("|Bread"), QStringLiteral("2|Milk")});
    ShoppListView *detail = openDetail(QStringLiteral("Market"));
    QVERIFY(detail);
    // The right bullet belongs to editing: it opens the popover for its own row's item, and the
    // click must not count as a click on the row, which would tick it.
    test::clickCell(detail->itemsTableView(), 1, ShoppListView::EditColumn);
    QVERIFY(detail->attachedWindow());
    EditingView *editing = detail->viewAttached();
    QVERIFY(editing);
    QCOMPARE(editing->editedFieldKey(), QString(EditingView::kEditItem));
    QCOMPARE(*editing->editedItemObject()->itemName(), QStringLiteral("Milk"));
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")), QStringList({"Bread||0", "Milk|2|0"}));
    QCOMPARE(test::bulletAt(detail->itemsTableView(), 1, ShoppListView::CheckColumn), RowBullet::Check);
    QVERIFY(detail->itemsTableView()->selectionModel()->selectedRows().isEmpty());

    // With the popover open, another edit bullet opens nothing and a row click ticks nothing.
    AttachedWindow *open = detail->attachedWindow();
    test::clickCell(detail->itemsTableView(), 0, ShoppListView::EditColumn);
    test::clickCell(detail->itemsTableView(), 0, ShoppListView::ItemColumn);
    // The pointers are compared to show that it is still the same popover with the same content,
    // not one closed and opened anew.
    QCOMPARE(detail->attachedWindow(), open);
    QCOMPARE(detail->viewAttached(), editing);
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")), QStringList({"Bread||0", "Milk|2|0"}));
}

void TestShoppListView::deleteModeChangesNoMark()
{
    m_program->addList(QStringLiteral("Market"), {QStringLiteral("|Bread"), QStringLiteral("2|Milk")});
    ShoppListView *detail = openDetail(QStringLiteral("Market"));
    QVERIFY(detail);
    QTest::mouseClick(detail->editTile()->button(), Qt::LeftButton);
    QVERIFY(detail->isEditing());
    // The normal header is hidden while a second one with the same title stands in its place.
    QVERIFY(!detail->headerView()->isVisible());
    QCOMPARE(detail->editingHeaderView()->viewLabel()->text(), Resource::Form_ShoppingLists());
    test::clickCell(detail->itemsTableView(), 1, ShoppListView::ItemColumn);
    // In delete mode a click on the name selects the row and leaves the mark alone. Outside it is
    // the other way round: the mark flips and nothing stays selected.
    QCOMPARE(detail->itemsTableView()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")), QStringList({"Bread||0", "Milk|2|0"}));
    for (int row = 0; row < 2; ++row) {
        // Both bullets change their meaning with the mode: the left one now offers deletion and
        // the right one is the handle for moving.
        QCOMPARE(test::bulletAt(detail->itemsTableView(), row, ShoppListView::CheckColumn), RowBullet::RoundDelete);
        QCOMPARE(test::bulletAt(detail->itemsTableView(), row, ShoppListView::EditColumn), RowBullet::Move);
    }
}

void TestShoppListView::deleteConfirmDeletesTheRowsOwnItem_data()
{
    // "arrange" holds either an SQL statement to run before the screen opens or the word "drag",
    // which makes the test reorder by hand in the open screen.
    QTest::addColumn<QString>("arrange");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("left");
    // A row shown out of the store's order: a position below 0 comes before an item without one.
    QTest::newRow("position from another device")
        << "UPDATE ShoppingListItems SET Ordering = -1 WHERE ItemName = 'C'" << QStringList({"C", "A", "B", "D"}) << 0
        << QStringList({"A||0", "B||0", "D||0"});
    // Dragging D to the top gives D, A, B, C. Then row 1, A, is ticked and row 2, B, deleted,
    // which leaves D, the ticked A, and C.
    QTest::newRow("after a reorder and a tick")
        << "drag" << QStringList({"D", "A", "B", "C"}) << 2 << QStringList({"D||0", "A||1", "C||0"});
}

void TestShoppListView::deleteConfirmDeletesTheRowsOwnItem()
{
    QFETCH(QString, arrange);
    QFETCH(QStringList, rows);
    QFETCH(int, row);
    QFETCH(QStringList, left);
    m_program->addList(QStringLiteral("Market"),
                       {QStringLiteral("|A"), QStringLiteral("|B"), QStringLiteral("|C"), QStringLiteral("|D")});
    if (arrange != QLatin1String("drag"))
        QVERIFY(m_program->exec(arrange));
    ShoppListView *detail = openDetail(QStringLiteral("Market"));
    QVERIFY(detail);
    if (arrange == QLatin1String("drag")) {
        QTest::mouseClick(detail->editTile()->button(), Qt::LeftButton);
        // Moves row 3 into gap 0 by a direct call, which spares this test the drag itself.
        detail->moveObjectsInArrangedObjectsFromIndexes({3}, 0);
        // The tick needs delete mode off and the deletion needs it on, so the mode is left and
        // entered again around the click.
        QTest::mouseClick(detail->doneTile()->button(), Qt::LeftButton);
        test::clickCell(detail->itemsTableView(), 1, ShoppListView::ItemColumn);
        QTest::mouseClick(detail->editTile()->button(), Qt::LeftButton);
    } else {
        QTest::mouseClick(detail->editTile()->button(), Qt::LeftButton);
    }
    QCOMPARE(test::columnTexts(detail->itemsModel(), ShoppListView::ItemColumn), rows);
    // The reorder and the tick have marked the list as changed already. Clearing the flag now
    // leaves the deletion as the only cause of the final check.
    resetModified();
    test::clickCell(detail->itemsTableView(), row, ShoppListView::CheckColumn);
    QCOMPARE(test::bulletAt(detail->itemsTableView(), row, ShoppListView::EditColumn), RowBullet::DeleteConfirm);
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("list-detail-delete-mode")));
    // The second click, on the confirmation, deletes. The first one only marked the row.
    test::clickCell(detail->itemsTableView(), row, ShoppListView::EditColumn);

    QStringList stored = m_program->storedItems(QStringLiteral("Market"));
    // Both sides are sorted because the question is which items are left, not in what order they
    // are stored.
    stored.sort();
    QStringList expected = left;
    expected.sort();
    QCOMPARE(stored, expected);
    QVERIFY(!test::columnTexts(detail->itemsModel(), ShoppListView::ItemColumn).contains(rows[row]));
    // One entry for each of the three remaining rows, and none marked, so the next row to move up
    // does not inherit the mark.
    QCOMPARE(detail->pendingDeletion().itemState(), QList<bool>(3, false));
    QVERIFY(detail->isEditing());
    QCOMPARE(modified(), 1);
}

void TestShoppListView::pendingDeletionMovesAndDoneKeepsIt()
{
    m_program->addList(QStringLiteral("Market"), {QStringLiteral("|A"), QStringLiteral("|B"), QStringLiteral("|C"),
                                                  QStringLiteral("|D"), QStringLiteral("|E")});
    ShoppListView *detail = openDetail(QStringLiteral("Market"));
    QVERIFY(detail);
    QTest::mouseClick(detail->editTile()->button(), Qt::LeftButton);
    test::clickCell(detail->itemsTableView(), 1, ShoppListView::CheckColumn);
    // Only one row can be marked at a time: marking row 3 takes the mark from row 1, as the loop
    // checks row by row.
    test::clickCell(detail->itemsTableView(), 3, ShoppListView::CheckColumn);
    for (int row = 0; row < 5; ++row) {
        const bool pending = row == 3;
        QCOMPARE(test::bulletAt(detail->itemsTableView(), row, ShoppListView::CheckColumn),
                 pending ? RowBullet::CancelDelete : RowBullet::RoundDelete);
        QCOMPARE(test::bulletAt(detail->itemsTableView(), row, ShoppListView::EditColumn),
                 pending ? RowBullet::DeleteConfirm : RowBullet::Move);
    }
    QTest::mouseClick(detail->doneTile()->button(), Qt::LeftButton);
    QVERIFY(!detail->isEditing());
    QVERIFY(detail->headerView()->isVisible());
    // The second header exists only while delete mode is on.
    QVERIFY(!detail->editingHeaderView());
    // Outside the mode the marked row looks like the others, yet the mark is kept and is there
    // again when the mode is entered once more.
    QCOMPARE(test::bulletAt(detail->itemsTableView(), 3, ShoppListView::CheckColumn), RowBullet::Check);
    QTest::mouseClick(detail->editTile()->button(), Qt::LeftButton);
    QCOMPARE(detail->pendingDeletion().pendingRow(), 3);

    // A click on the same bullet, which now stands for cancelling, takes the mark away. -1 means
    // that no row is marked, and the count shows that nothing was deleted.
    test::clickCell(detail->itemsTableView(), 3, ShoppListView::CheckColumn);
    QCOMPARE(detail->pendingDeletion().pendingRow(), -1);
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")).size(), 5);
}

void TestShoppListView::clearDeletesEveryItem_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::newRow("three items") << QStringList({"|A", "2|B", "|C"});
    // Clearing an empty list is allowed and, like any other clearing, marks it as changed.
    QTest::newRow("no items") << QStringList();
}

void TestShoppListView::clearDeletesEveryItem()
{
    QFETCH(QStringList, items);
    // A second list with an item shows that clearing stays within the open list.
    m_program->addList(QStringLiteral("Other"), {QStringLiteral("|Kept")});
    m_program->addList(QStringLiteral("Market"), items);
    resetModified();
    ShoppListView *detail = openDetail(QStringLiteral("Market"));
    QVERIFY(detail);
    QTest::mouseClick(detail->clearTile()->button(), Qt::LeftButton);
    QCOMPARE(detail->itemsModel()->rowCount(), 0);
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")), QStringList());
    QCOMPARE(m_program->storedItems(QStringLiteral("Other")), QStringList({"Kept||0"}));
    // Asked by name, since the largest flag of all lists would not tell which of the two was
    // changed.
    QCOMPARE(m_program->number("SELECT ModifiedSinceSync FROM ShoppingLists WHERE ShoppingListName = 'Market'"), 1);
    // Clearing happens at once, without asking the user first.
    QCOMPARE(m_dialogs->alerts + m_dialogs->panels, QStringList());
}

void TestShoppListView::backLeadsToTheOrigin_data()
{
    QTest::addColumn<QString>("reached");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("recipe");
    // Tag 2 is the lists screen. It is the goal when the list was opened from there, and also the
    // fallback when the recipe can no longer be found.
    QTest::newRow("from the lists screen") << "lists" << 2 << "";
    QTest::newRow("from a recipe") << "recipe" << kRecipeTag << "Soup";
    QTest::newRow("from a recipe that moved in the list") << "recipe moved" << kRecipeTag << "Soup";
    QTest::newRow("from a recipe deleted since") << "recipe deleted" << 2 << "";
    QTest::newRow("from a recipe index past the list") << "bad index" << 2 << "";
}

void TestShoppListView::backLeadsToTheOrigin()
{
    QFETCH(QString, reached);
    QFETCH(int, tag);
    QFETCH(QString, recipe);
    // Set up before any switch, so that going back to the recipe is recorded.
    m_program->probe({kRecipeTag});
    m_program->addRecipe(QStringLiteral("Pie"));
    const auto soup = m_program->addRecipe(QStringLiteral("Soup"), {QStringLiteral("1 l|water")});
    const auto list = m_program->addList(QStringLiteral("Market"));
    LocalStore &store = m_program->store();
    store.inspectRecipesList();
    store.inspectShoppingLists();
    if (reached == QLatin1String("lists")) {
        m_program->app().changeViewWithTag(ShoppListView::kViewTag, 0);
    } else if (reached == QLatin1String("bad index")) {
        // Index 7 lies past the two recipes of the test. The screen must open all the same, treat
        // itself as not reached from a recipe, and lead back to the lists.
        m_program->app().changeViewWithTag(ShoppListView::kViewTag, 7, 0);
    } else {
        const std::shared_ptr<ShoppingList> target = store.shoppingLists()->at(0);
        const std::shared_ptr<Recipe> sent = store.recipes()->at(1);
        // Sending the ingredients also opens the list's screen, so no change of view is asked for
        // here.
        store.sendIngredients2ShoppingList(sent, target);
    }
    auto *detail = m_program->screenAs<ShoppListView>();
    QVERIFY(detail);
    QCOMPARE(detail->fromRecipe(), reached.startsWith(QLatin1String("recipe")));
    // The recipe's ingredient has become an item: "1 l|water" shows as "water (1 l)". In the other
    // cases the list is empty.
    const QStringList sentItems = detail->fromRecipe() ? QStringList({"water (1 l)"}) : QStringList();
    QCOMPARE(test::columnTexts(detail->itemsModel(), ShoppListView::ItemColumn), sentItems);
    // The recipes change while the detail screen is open. A position remembered from the time of
    // sending may then name another recipe or none.
    if (reached == QLatin1String("recipe moved")) {
        m_program->addRecipe(QStringLiteral("Apple cake"));
        store.inspectRecipesList();
    } else if (reached == QLatin1String("recipe deleted")) {
        store.removeRecipe(store.recipes()->at(1));
    }
    QTest::mouseClick(detail->backToShoppingListButton(), Qt::LeftButton);
    QCOMPARE(m_program->screen()->viewTag(), tag);
    if (tag == kRecipeTag) {
        QCOMPARE(m_program->switches.size(), 1);
        QCOMPARE(m_program->switches[0].origin, 0);
        // Back hands over a position in the recipe list, not a recipe. Looking it up in the
        // present list must give Soup, wherever it stands by now.
        const int index = m_program->switches[0].param;
        QCOMPARE(*store.recipes()->at(index)->recipeName(), recipe);
        // The key settles that it is the very recipe that was sent, since a name alone could
        // belong to another one.
        QCOMPARE(store.recipes()->at(index)->primaryKey(), soup->primaryKey());
    } else {
        QVERIFY(m_program->screenAs<ShoppingListView>());
    }
    Q_UNUSED(list);
}

void TestShoppListView::openPopoverBlocksTheTiles()
{
    m_program->addList(QStringLiteral("Market"), {QStringLiteral("|Bread")});
    ShoppListView *detail = openDetail(QStringLiteral("Market"));
    QVERIFY(detail);
    clickNameBullet(detail);
    AttachedWindow *open = detail->attachedWindow();
    QVERIFY(open);
    QCOMPARE(detail->viewAttached()->editedFieldKey(), QString(EditingView::kEditName));
    // One click on every tile, then back, the comments' bullet and a row. If any of them got
    // through, one of the checks below would fail.
    for (HeaderTile *tile : {detail->addTile(), detail->editTile(), detail->clearTile(), detail->historyTile(),
                             detail->suggestionsTile(), detail->printTile()})
        QTest::mouseClick(tile->button(), Qt::LeftButton);
    QTest::mouseClick(detail->backToShoppingListButton(), Qt::LeftButton);
    QTest::mouseClick(detail->goButton(), Qt::LeftButton);
    test::clickCell(detail->itemsTableView(), 0, ShoppListView::ItemColumn);
    QCOMPARE(m_program->screen(), detail);
    QCOMPARE(detail->attachedWindow(), open);
    QVERIFY(!detail->isEditing());
    // Covers two things at once: the item is still there, so the clear tile did nothing, and its
    // mark is 0, so the row click did nothing.
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")), QStringList({"Bread||0"}));
}

void TestShoppListView::doneLeavesDeleteModeWithThePopoverOpen()
{
    m_program->addList(QStringLiteral("Market"), {QStringLiteral("|Bread")});
    ShoppListView *detail = openDetail(QStringLiteral("Market"));
    QVERIFY(detail);
    QTest::mouseClick(detail->editTile()->button(), Qt::LeftButton);
    // The name's bullet works in delete mode too, and the popover opens on top of it.
    clickNameBullet(detail);
    QVERIFY(detail->attachedWindow());
    // The done tile is the exception to openPopoverBlocksTheTiles(): it still works, and the
    // popover stays open.
    QTest::mouseClick(detail->doneTile()->button(), Qt::LeftButton);
    QVERIFY(!detail->isEditing());
    QVERIFY(detail->attachedWindow());
    QVERIFY(detail->attachedWindow()->isVisible());
}

void TestShoppListView::closingAPopoverReadsTheListAgain()
{
    m_program->addList(QStringLiteral("Market"), {QStringLiteral("|Bread")});
    ShoppListView *detail = openDetail(QStringLiteral("Market"));
    QVERIFY(detail);
    QTest::mouseClick(detail->goButton(), Qt::LeftButton);
    QVERIFY(detail->attachedWindow());
    QCOMPARE(detail->viewAttached()->editedFieldKey(), QString(EditingView::kEditComments));
    // Changes the item behind the screen's back. The new quantity can only appear if the screen
    // reads the list again.
    QVERIFY(m_program->exec(QStringLiteral("UPDATE ShoppingListItems SET Quantity = '3'")));
    detail->viewAttached()->commentsTextView()->setPlainText(QStringLiteral("Typed, then cancelled"));
    // Cancelling drops the typed text, so the comments stay empty, but it still causes the list to
    // be read again: Bread now shows "(3)".
    QTest::mouseClick(detail->viewAttached()->cancelButton().button(), Qt::LeftButton);
    QVERIFY(!detail->attachedWindow());
    QCOMPARE(detail->commentsTextView()->toPlainText(), QString());
    QCOMPARE(test::columnTexts(detail->itemsModel(), ShoppListView::ItemColumn), QStringList({"Bread (3)"}));

    QTest::mouseClick(detail->goButton(), Qt::LeftButton);
    detail->viewAttached()->commentsTextView()->setPlainText(QStringLiteral("Before noon"));
    // Done keeps the text, and it is visible in the screen as soon as the popover has closed.
    QTest::mouseClick(detail->viewAttached()->doneButton().button(), Qt::LeftButton);
    QCOMPARE(detail->commentsTextView()->toPlainText(), QStringLiteral("Before noon"));
}

void TestShoppListView::popoversOpenBesideTheirOpeners_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QSize>("size");
    // "edge" is the side of the popover that meets its anchor: with "bottom" it stands above the
    // opener, with "top" it hangs below.
    QTest::addColumn<QString>("edge");
    QTest::newRow("Add: new items above the middle") << "add" << QSize(480, 270) << "bottom";
    QTest::newRow("a row's edit bullet: the item") << "row" << QSize(480, 120) << "bottom";
    QTest::newRow("comments' edit bullet") << "comments" << QSize(480, 120) << "bottom";
    QTest::newRow("name's edit bullet") << "name" << QSize(480, 120) << "top";
    QTest::newRow("History") << "history" << QSize(300, 280) << "top";
    QTest::newRow("Suggestions") << "suggestions" << QSize(300, 280) << "top";
}

void TestShoppListView::popoversOpenBesideTheirOpeners()
{
    QFETCH(QString, opener);
    QFETCH(QSize, size);
    QFETCH(QString, edge);
    m_program->addList(QStringLiteral("Market"), {QStringLiteral("|Bread")});
    ShoppListView *detail = openDetail(QStringLiteral("Market"));
    QVERIFY(detail);
    QWidget *box = detail->shoppListViewBox();
    // Where the popover's edge meets its anchor, in the screen's own coordinates.
    QPoint anchor;
    int distance = 0;
    if (opener == QLatin1String("add")) {
        QTest::mouseClick(detail->addTile()->button(), Qt::LeftButton);
        // The anchor is reckoned from the middle of the box, not from the tile. At the smallest
        // size the box starts at 84 and is 494 high, so its middle is at 331 and the anchor at
        // 431; the popover ends 18 above, at 413.
        anchor = box->geometry().topLeft() + QPoint(box->width() / 2, box->height() / 2 + 100);
        distance = 18;
    } else if (opener == QLatin1String("row")) {
        test::clickCell(detail->itemsTableView(), 0, ShoppListView::EditColumn);
        // The same reckoning with 30 in place of 100 puts the anchor at 361 and the popover's end
        // at 343, whichever row was clicked.
        anchor = box->geometry().topLeft() + QPoint(box->width() / 2, box->height() / 2 + 30);
        distance = 18;
    } else if (opener == QLatin1String("comments")) {
        QTest::mouseClick(detail->goButton(), Qt::LeftButton);
        // The comments are placed relative to the box, so the box's own position is added to reach
        // the screen's coordinates.
        anchor = detail->commentsTextView()->geometry().center() + box->pos();
    } else {
        if (opener == QLatin1String("name"))
            clickNameBullet(detail);
        else if (opener == QLatin1String("history"))
            QTest::mouseClick(detail->historyTile()->button(), Qt::LeftButton);
        else
            QTest::mouseClick(detail->suggestionsTile()->button(), Qt::LeftButton);
        // Name, history and suggestions share one anchor, the middle of the name field, although
        // two of them are opened from tiles in the header.
        anchor = detail->inputShoppListName()->geometry().center() + box->pos();
    }
    AttachedWindow *popover = detail->attachedWindow();
    QVERIFY(popover);
    QCOMPARE(popover->view()->size(), size);
    QCOMPARE(popover->borderWidth(), 0.0);
    QCOMPARE(popover->cornerRadius(), 5.0);
    const QRect frame = popover->geometry();
    // One pixel of play is allowed because QRect::center() rounds: the field from 160 to 639 has
    // its centre at 399, the box's half width is 400.
    QVERIFY2(qAbs(frame.center().x() - anchor.x()) <= 1, qPrintable(QStringLiteral("%1").arg(frame.center().x())));
    // QRect::bottom() is the last line inside the frame, so the comparison for the lower edge adds
    // 1 before the distance to the anchor.
    if (edge == QLatin1String("top"))
        QVERIFY2(qAbs(frame.top() - anchor.y()) <= 1,
                 qPrintable(QStringLiteral("%1 %2").arg(frame.top()).arg(anchor.y())));
    else
        QVERIFY2(qAbs(frame.bottom() + 1 + distance - anchor.y()) <= 1,
                 qPrintable(QStringLiteral("%1 %2").arg(frame.bottom()).arg(anchor.y())));
    // The opener is part of the picture's name, so the data rows do not overwrite each other's.
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("list-detail-popover-") + opener));
}

QTEST_MAIN(TestShoppListView)
#include "test_shopplistview.moc"
