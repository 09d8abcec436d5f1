/*
 * Clicks through the three pickers that open as popovers: item names from the history, names
 * overdue to be bought, and the lists that can take a recipe's ingredients. Results are read from
 * the picker's rows, from the bullets in its table and from the database, so a tick that is only
 * drawn or only stored is noticed. Done and Send bring up a new list screen, which the tests fetch
 * again, while Cancel must leave the old screen in place. The list pickers need openMarket before
 * openPicker; the target picker is reached through openTarget alone.
 */
#include "ListFixture.h"
#include "Screenshots.h"
#include "lists/ItemsModalView.h"
#include "lists/SelectShoppListView.h"
#include "lists/ShoppListView.h"
#include "lists/SuggestionsModalView.h"
#include "recipes/RecipeView.h"
#include "shell/AttachedWindow.h"
#include "shell/ListTableModel.h"
#include "shell/TargetListPicker.h"
#include "store/Recipe.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace mvt;

namespace {
QStringList names(const QList<PickerRow> &rows)
{
    QStringList list;
    for (const PickerRow &row : rows)
        list.append(row.item);
    return list;
}

// One flag for each row, in row order, so a single comparison also catches a row that was ticked
// by mistake.
QList<bool> ticks(const QList<PickerRow> &rows)
{
    QList<bool> list;
    for (const PickerRow &row : rows)
        list.append(row.selected);
    return list;
}

// Writes the tick into the text, so one comparison covers the names, their order and which row is
// ticked.
QStringList targetNames(const QList<TargetRow> &rows)
{
    QStringList list;
    for (const TargetRow &row : rows)
        list.append(row.selected ? QStringLiteral("[x] ") + row.name : row.name);
    return list;
}
} // namespace

// The history, suggestions and target-list pickers, opened where the screens open them.
class TestPickers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void historyLeavesOutWhatTheListHolds();
    void historyDoneAddsTheTickedNames_data();
    void historyDoneAddsTheTickedNames();
    void ticksSurviveAHistoryDeletion();
    void cancelAddsNothing();
    void suggestionsMostOverdueFirst();
    void pressAndReleaseTicksThePressedRowOnce_data();
    void pressAndReleaseTicksThePressedRowOnce();
    void targetPickerTicksOneRow();
    void sendIntoANewList();
    void sendIntoAChosenList_data();
    void sendIntoAChosenList();
    void cancelSendsNothing();

private:
    ShoppListView *openMarket(const QStringList &items);
    // The caller names the picker class it expects, and a tile that opens another kind gives null.
    template <typename Picker> Picker *openPicker(HeaderTile *tile);
    SelectShoppListView *openTarget(const std::shared_ptr<Recipe> &recipe);

    std::unique_ptr<test::ListProgram> m_program;
    // Set by openMarket and read by openPicker. It isn't owned here: the screen belongs to the
    // running program.
    ShoppListView *m_detail = nullptr;
    std::unique_ptr<QWidget> m_host;
};

void TestPickers::init()
{
    m_program = std::make_unique<test::ListProgram>();
    QVERIFY(m_program->launched());
}

void TestPickers::cleanup()
{
    m_host.reset();
    m_program.reset();
    // The screen it pointed at belonged to the program just destroyed.
    m_detail = nullptr;
}

// Returns null if the list screen doesn't appear or the window isn't exposed in time. The clicks
// that follow need a window that is really showing.
ShoppListView *TestPickers::openMarket(const QStringList &items)
{
    m_program->addList(QStringLiteral("Market"), items);
    m_program->app().changeViewWithTag(ShoppListView::kViewTag, m_program->listIndex(QStringLiteral("Market")));
    m_detail = m_program->screenAs<ShoppListView>();
    return m_detail && QTest::qWaitForWindowExposed(m_program->window()) ? m_detail : nullptr;
}

// Relies on m_detail, so openMarket must have succeeded first. Null means that no popover opened
// or that it holds another view.
template <typename Picker> Picker *TestPickers::openPicker(HeaderTile *tile)
{
    QTest::mouseClick(tile->button(), Qt::LeftButton);
    return m_detail->attachedWindow() ? qobject_cast<Picker *>(m_detail->attachedWindow()->view()) : nullptr;
}

// The picker the recipe screen's List tile opens, for the recipe shown.
SelectShoppListView *TestPickers::openTarget(const std::shared_ptr<Recipe> &recipe)
{
    LocalStore &store = m_program->store();
    store.inspectRecipesList();
    const auto recipes = store.recipes();
    // The recipe screen is opened by position, so the recipe's place in the store's list is looked
    // up by primary key and device id together. The recipe must be in that list, because a failed
    // search would give the position past its end.
    const auto shown = std::find_if(recipes->cbegin(), recipes->cend(), [&recipe](const auto &entry) {
        return entry->primaryKey() == recipe->primaryKey() && entry->deviceId() == recipe->deviceId();
    });
    m_program->app().changeViewWithTag(RecipeView::kViewTag, 0, static_cast<int>(shown - recipes->cbegin()));
    auto *screen = m_program->screenAs<RecipeView>();
    if (!screen || !QTest::qWaitForWindowExposed(m_program->window()))
        return nullptr;
    QTest::mouseClick(screen->listTile()->button(), Qt::LeftButton);
    AttachedWindow *popover = screen->attachedWindow();
    auto *picker = popover ? qobject_cast<SelectShoppListView *>(popover->view()) : nullptr;
    // A picker of any other size counts as not opened, so each test that comes through here checks
    // the size as well.
    return picker && picker->size() == TargetListPicker::kContentSize ? picker : nullptr;
}

void TestPickers::historyLeavesOutWhatTheListHolds()
{
    for (const char *name : {"banana", "Milk", "Apple", "milk", "apple pie", "Cherry"})
        QVERIFY(m_program->addHistory(QString::fromLatin1(name)));
    QVERIFY(openMarket({QStringLiteral("1|Milk")}));
    auto *picker = openPicker<ItemsModalView>(m_detail->historyTile());
    QVERIFY(picker);
    // The order ignores case: with capitals first, Cherry would come before banana. Leaving out
    // what the list holds does respect case, so Milk is gone while milk stays.
    QCOMPARE(names(picker->itemsList()), QStringList({"Apple", "apple pie", "banana", "Cherry", "milk"}));
    QCOMPARE(test::columnTexts(picker->model(), ItemsModalView::ItemNameColumn), names(picker->itemsList()));
    QCOMPARE(test::bulletAt(picker->itemsListTableView(), 0, ItemsModalView::EditColumn), RowBullet::Check);
    QCOMPARE(picker->size(), QSize(300, 280));
    // The table starts 50 pixels down and fills the rest of the popover: 50 + 230 = 280.
    QCOMPARE(picker->itemsListTableView()->geometry(), QRect(0, 50, 300, 230));
    test::clickCell(picker->itemsListTableView(), 2, ItemsModalView::ItemNameColumn);
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("history-picker")));
}

void TestPickers::historyDoneAddsTheTickedNames_data()
{
    QTest::addColumn<QList<int>>("clicked");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("modified");
    // Row 1 is clicked before row 0, yet banana is stored before milk, so names are added in the
    // order of the rows and not of the clicks. They arrive with an empty amount and unticked.
    QTest::newRow("two names, in row order")
        << QList<int>({1, 0}) << QStringList({"Milk|1|0", "banana||0", "milk||0"}) << 1;
    // The second click takes the tick off again. With nothing to add, the list must not be marked
    // as modified.
    QTest::newRow("ticked and unticked") << QList<int>({0, 0}) << QStringList({"Milk|1|0"}) << 0;
    QTest::newRow("nothing ticked") << QList<int>() << QStringList({"Milk|1|0"}) << 0;
}

void TestPickers::historyDoneAddsTheTickedNames()
{
    QFETCH(QList<int>, clicked);
    QFETCH(QStringList, stored);
    QFETCH(int, modified);
    for (const char *name : {"banana", "Milk", "milk"})
        QVERIFY(m_program->addHistory(QString::fromLatin1(name)));
    QVERIFY(openMarket({QStringLiteral("1|Milk")}));
    // Sets the mark to 0 first, so a 1 found at the end can only come from the steps below.
    QVERIFY(m_program->exec(QStringLiteral("UPDATE ShoppingLists SET ModifiedSinceSync = 0")));
    auto *picker = openPicker<ItemsModalView>(m_detail->historyTile());
    QVERIFY(picker);
    // Milk is already on the list, which leaves two rows. The row numbers in the data refer to
    // these.
    QCOMPARE(names(picker->itemsList()), QStringList({"banana", "milk"}));
    for (int row : clicked)
        test::clickCell(picker->itemsListTableView(), row, ItemsModalView::ItemNameColumn);
    QTest::mouseClick(picker->doneButton().button(), Qt::LeftButton);
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")), stored);
    QCOMPARE(m_program->number("SELECT ModifiedSinceSync FROM ShoppingLists"), modified);
    auto *fresh = m_program->screenAs<ShoppListView>();
    QVERIFY(fresh);
    // A different object shows that the screen was built again and not just refreshed. This is
    // expected even when nothing was ticked.
    QVERIFY(fresh != m_detail);
    QVERIFY(!fresh->fromRecipe());
    QVERIFY(!fresh->attachedWindow());
    QCOMPARE(fresh->itemsList().size(), stored.size());
}

void TestPickers::ticksSurviveAHistoryDeletion()
{
    for (const char *name : {"a", "b", "c"})
        QVERIFY(m_program->addHistory(QString::fromLatin1(name)));
    QVERIFY(openMarket({}));
    auto *picker = openPicker<ItemsModalView>(m_detail->historyTile());
    QVERIFY(picker);
    QTableView *table = picker->itemsListTableView();
    // Ticking the outer rows leaves the middle one to delete, so the tick on c has to move up from
    // row 2 to row 1.
    test::clickCell(table, 0, ItemsModalView::ItemNameColumn);
    test::clickCell(table, 2, ItemsModalView::ItemNameColumn);
    QCOMPARE(ticks(picker->itemsList()), QList<bool>({true, false, true}));

    QTest::mouseClick(picker->editButton().button(), Qt::LeftButton);
    QVERIFY(picker->isEditing());
    QCOMPARE(picker->editButton().label()->text(), Resource::Form_Done());
    QCOMPARE(picker->editButton().button()->geometry(), QRect(210, 23, 80, 30));
    // While deleting, the picker can be neither confirmed nor cancelled. Done stays but is
    // disabled and loses its plate, and Cancel disappears.
    QVERIFY(!picker->doneButton().button()->isEnabled());
    QVERIFY(!picker->cancelButton().button()->isVisible());
    QVERIFY(!picker->doneButton().plate()->isVisible());
    // In this mode a click on a name must not change its tick.
    test::clickCell(table, 1, ItemsModalView::ItemNameColumn);
    QCOMPARE(ticks(picker->itemsList()), QList<bool>({true, false, true}));
    // Only one row at a time can wait for deletion. Clicking row 0 and then row 1 moves the mark:
    // row 0 shows the plain delete bullet again, and row 1 offers cancel and confirm.
    test::clickCell(table, 0, ItemsModalView::EditColumn);
    test::clickCell(table, 1, ItemsModalView::EditColumn);
    QCOMPARE(test::bulletAt(table, 0, ItemsModalView::EditColumn), RowBullet::RoundDelete);
    QCOMPARE(test::bulletAt(table, 1, ItemsModalView::EditColumn), RowBullet::CancelDelete);
    QCOMPARE(test::bulletAt(table, 1, ItemsModalView::ConfirmColumn), RowBullet::DeleteConfirm);
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("history-picker-delete-mode")));
    // Nothing has been deleted up to this click; the confirm column carries it out.
    test::clickCell(table, 1, ItemsModalView::ConfirmColumn);

    QCOMPARE(names(picker->itemsList()), QStringList({"a", "c"}));
    // The ticks follow the names and not the row numbers. By number, the tick of the old row 2
    // would have been lost.
    QCOMPARE(ticks(picker->itemsList()), QList<bool>({true, true}));
    QCOMPARE(m_program->number("SELECT COUNT(*) FROM ShoppingListItemHistory WHERE ItemName = 'b'"), 0);
    // The deleted name leaves the history table and is noted in a table of its own.
    QCOMPARE(m_program->number("SELECT COUNT(*) FROM DeletedHistoryItems WHERE ItemName = 'b'"), 1);
    QVERIFY(picker->isEditing());
    // -1 means that no row is waiting. A mark left at row 1 would now sit on c, which has moved
    // up.
    QCOMPARE(picker->pendingDeletion().pendingRow(), -1);

    QTest::mouseClick(picker->editButton().button(), Qt::LeftButton);
    QVERIFY(!picker->isEditing());
    QCOMPARE(picker->editButton().label()->text(), Resource::Form_Edit());
    QVERIFY(picker->doneButton().button()->isEnabled());
    QVERIFY(picker->cancelButton().button()->isVisible());
    // Leaving the delete mode made Done usable again. It adds the two names ticked before the
    // deletion, and b must not come back.
    QTest::mouseClick(picker->doneButton().button(), Qt::LeftButton);
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")), QStringList({"a||0", "c||0"}));
}

void TestPickers::cancelAddsNothing()
{
    QVERIFY(m_program->addHistory(QStringLiteral("Tea")));
    QVERIFY(openMarket({}));
    auto *picker = openPicker<ItemsModalView>(m_detail->historyTile());
    QVERIFY(picker);
    test::clickCell(picker->itemsListTableView(), 0, ItemsModalView::ItemNameColumn);
    QTest::mouseClick(picker->cancelButton().button(), Qt::LeftButton);
    QVERIFY(!m_detail->attachedWindow());
    // Unlike after Done, it is the very same screen object, and the ticked Tea was dropped.
    QCOMPARE(m_program->screen(), m_detail);
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")), QStringList());
}

// An item falls due one average gap after it was last bought, the gap being the days between first
// and last purchase divided by the purchases less one. Tea: 12 - 6 = 6 days over 3 gaps makes 2,
// and it was last bought 6 days ago, so it is 4 days overdue. Rice: 50 days over 2 gaps makes 25,
// and 50 - 25 leaves 25.
void TestPickers::suggestionsMostOverdueFirst()
{
    const QDate today = QDate::currentDate();
    const auto day = [&today](int daysAgo) { return test::dayNumber(today.addDays(-daysAgo)); };
    // Overdue by 4, 25, 10 and 30 days; Flour is due in 8 days.
    QVERIFY(m_program->addHistory(QStringLiteral("Tea"), day(12), day(6), 4));
    QVERIFY(m_program->addHistory(QStringLiteral("Rice"), day(100), day(50), 3));
    QVERIFY(m_program->addHistory(QStringLiteral("Coffee"), day(40), day(20), 3));
    QVERIFY(m_program->addHistory(QStringLiteral("Salt"), day(90), day(60), 2));
    QVERIFY(m_program->addHistory(QStringLiteral("Flour"), day(10), day(1), 2));
    QVERIFY(openMarket({QStringLiteral("|Salt")}));
    auto *picker = openPicker<SuggestionsModalView>(m_detail->suggestionsTile());
    QVERIFY(picker);
    // Salt is the most overdue at 30 days but is already on the list, and Flour isn't due yet, so
    // both are missing.
    QCOMPARE(names(picker->suggestionItemsList()), QStringList({"Rice", "Coffee", "Tea"}));
    QCOMPARE(picker->model()->columns().size(), 2);
    QCOMPARE(picker->itemsListTableView()->columnWidth(0), 45);
    test::clickCell(picker->itemsListTableView(), 2, 1);
    QCOMPARE(ticks(picker->suggestionItemsList()), QList<bool>({false, false, true}));
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("suggestions-picker")));
    QTest::mouseClick(picker->doneButton().button(), Qt::LeftButton);
    // Tea goes in after what the list already held, with an empty amount.
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")), QStringList({"Salt||0", "Tea||0"}));
    QVERIFY(m_program->screenAs<ShoppListView>() != m_detail);
}

void TestPickers::pressAndReleaseTicksThePressedRowOnce_data()
{
    QTest::addColumn<bool>("suggestions");
    QTest::addColumn<QList<QPoint>>("moves");
    // Both pickers get the same three pointer paths, six rows in all: a slip of one pixel, a drag
    // downwards in steps of 23, and a leap away that ends near the start.
    for (const bool suggestions : {false, true}) {
        const char *picker = suggestions ? "suggestions" : "history";
        QTest::addRow("%s, one pixel", picker) << suggestions << QList<QPoint>{{1, 0}};
        QTest::addRow("%s, across three rows", picker) << suggestions << QList<QPoint>{{0, 23}, {0, 46}, {0, 69}};
        QTest::addRow("%s, out and back", picker) << suggestions << QList<QPoint>{{0, 200}, {2, 1}};
    }
}

// The press on the second name ticks it and nothing else, whatever the pointer does before the
// release; Done then adds that name alone.
void TestPickers::pressAndReleaseTicksThePressedRowOnce()
{
    QFETCH(bool, suggestions);
    QFETCH(QList<QPoint>, moves);
    // 17 - 10 = 7 days between two purchases makes each name due 3 days ago, so the suggestions
    // offer all five, just as the history does.
    const QDate today = QDate::currentDate();
    // Each bought twice, a week apart, the last time 10 days ago: all five are overdue alike.
    for (const char *name : {"a", "b", "c", "d", "e"})
        QVERIFY(m_program->addHistory(QString::fromLatin1(name), test::dayNumber(today.addDays(-17)),
                                      test::dayNumber(today.addDays(-10)), 2));
    QVERIFY(openMarket({}));
    QTableView *table = nullptr;
    // Points at the picker's own list, so the ticks read after the mouse moves are the current
    // ones. It mustn't be used once Done has been clicked.
    const QList<PickerRow> *rows = nullptr;
    QPushButton *done = nullptr;
    if (suggestions) {
        auto *picker = openPicker<SuggestionsModalView>(m_detail->suggestionsTile());
        QVERIFY(picker);
        table = picker->itemsListTableView();
        rows = &picker->suggestionItemsList();
        done = picker->doneButton().button();
    } else {
        auto *picker = openPicker<ItemsModalView>(m_detail->historyTile());
        QVERIFY(picker);
        table = picker->itemsListTableView();
        rows = &picker->itemsList();
        done = picker->doneButton().button();
    }
    QCOMPARE(rows->size(), 5);
    // Copied before Done, while the picker is still there. Reading the name from the row avoids
    // assuming an order among names that are equally overdue.
    const QString pressed = rows->at(1).item;

    test::pressMoveRelease(table, 1, 1, moves);
    QCOMPARE(ticks(*rows), QList<bool>({false, true, false, false, false}));
    QCOMPARE(test::bulletAt(table, 1, 0), RowBullet::CheckOn);
    // The drag must not leave rows selected in the table either; the tick is the only mark wanted.
    QVERIFY(table->selectionModel()->selectedRows().isEmpty());
    QTest::mouseClick(done, Qt::LeftButton);
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")), QStringList({pressed + QStringLiteral("||0")}));
}

void TestPickers::targetPickerTicksOneRow()
{
    m_program->addList(QStringLiteral("Market"));
    m_program->addList(QStringLiteral("Groceries"));
    const auto soup = m_program->addRecipe(QStringLiteral("Soup"), {QStringLiteral("1 l|water")});
    SelectShoppListView *picker = openTarget(soup);
    QVERIFY(picker);
    // The row for a new list comes first and is ticked from the start. The stored lists follow by
    // name, although Market was added before Groceries.
    QCOMPARE(targetNames(picker->shoppingListsArray()),
             QStringList({"[x] " + Resource::Form_NewShoppingList(), "Groceries", "Market"}));
    QCOMPARE(picker->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), Resource::Form_ShoppingList());
    QTableView *table = picker->shoppListTableView();
    QCOMPARE(table->geometry(), QRect(0, 50, 300, 230));
    QCOMPARE(table->rowHeight(0), 20);
    QCOMPARE(test::bulletAt(table, 0, SelectShoppListView::CheckColumn), RowBullet::CheckOn);

    // Clicking the ticked row leaves it ticked, so there is still a target to send to.
    test::clickCell(table, 0, SelectShoppListView::NameColumn);
    QCOMPARE(targetNames(picker->shoppingListsArray()),
             QStringList({"[x] " + Resource::Form_NewShoppingList(), "Groceries", "Market"}));
    // The first click moves the tick to Market by way of the bullet. The second, on the name of
    // the same row, must not take it off again.
    test::clickCell(table, 2, SelectShoppListView::CheckColumn);
    test::clickCell(table, 2, SelectShoppListView::NameColumn);
    QCOMPARE(targetNames(picker->shoppingListsArray()),
             QStringList({Resource::Form_NewShoppingList(), "Groceries", "[x] Market"}));
    QCOMPARE(test::bulletAt(table, 2, SelectShoppListView::CheckColumn), RowBullet::CheckOn);
    QVERIFY(table->selectionModel()->selectedRows().isEmpty());
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("target-picker")));
}

void TestPickers::sendIntoANewList()
{
    const auto soup =
        m_program->addRecipe(QStringLiteral("Soup"), {QStringLiteral("1 l|water"), QStringLiteral("|salt")});
    m_program->store().inspectRecipesList();
    // The recipe is sent twice without picking a list. The second new list can't take the same
    // name and gets " 2" added.
    for (const QString &expected : {Resource::Form_NewList(), Resource::Form_NewList() + QStringLiteral(" 2")}) {
        SelectShoppListView *picker = openTarget(soup);
        QVERIFY(picker);
        QTest::mouseClick(picker->sendButton().button(), Qt::LeftButton);
        auto *detail = m_program->screenAs<ShoppListView>();
        QVERIFY(detail);
        QCOMPARE(*detail->shoppingList()->shoppingListName(), expected);
        QVERIFY(detail->fromRecipe());
        QCOMPARE(test::columnTexts(detail->itemsModel(), ShoppListView::ItemColumn),
                 QStringList({"water (1 l)", "salt"}));
    }
    // Each Send made one list, so the second didn't write into the first.
    QCOMPARE(m_program->number("SELECT COUNT(*) FROM ShoppingLists"), 2);
}

void TestPickers::sendIntoAChosenList_data()
{
    QTest::addColumn<QStringList>("ingredients");
    QTest::addColumn<QStringList>("stored");
    // Bread is on the list with amount 1 and comes from the recipe without one. It stays a single
    // row and keeps its 1, while eggs is new and goes to the end.
    QTest::newRow("ingredients merge into the list")
        << QStringList({"2|eggs", "|Bread"}) << QStringList({"Bread|1|0", "eggs|2|0"});
    // Sending nothing must leave the items as they were, but the list is still opened.
    QTest::newRow("a recipe without ingredients") << QStringList() << QStringList({"Bread|1|0"});
}

void TestPickers::sendIntoAChosenList()
{
    QFETCH(QStringList, ingredients);
    QFETCH(QStringList, stored);
    m_program->addList(QStringLiteral("Market"));
    m_program->addList(QStringLiteral("Groceries"), {QStringLiteral("1|Bread")});
    QVERIFY(m_program->exec(QStringLiteral("UPDATE ShoppingLists SET ModifiedSinceSync = 0")));
    const auto soup = m_program->addRecipe(QStringLiteral("Soup"), ingredients);
    m_program->store().inspectRecipesList();
    SelectShoppListView *picker = openTarget(soup);
    QVERIFY(picker);
    // Row 0 is the new list and the others are sorted by name, which puts Groceries at row 1 and
    // Market at row 2.
    test::clickCell(picker->shoppListTableView(), 1, SelectShoppListView::NameColumn);
    QTest::mouseClick(picker->sendButton().button(), Qt::LeftButton);
    auto *detail = m_program->screenAs<ShoppListView>();
    QVERIFY(detail);
    QCOMPARE(*detail->shoppingList()->shoppingListName(), QStringLiteral("Groceries"));
    QCOMPARE(m_program->storedItems(QStringLiteral("Groceries")), stored);
    QCOMPARE(m_program->number("SELECT COUNT(*) FROM ShoppingLists"), 2);
    // Expected in both cases, so a list that was sent to counts as modified even if the recipe had
    // no ingredients.
    QCOMPARE(m_program->number("SELECT ModifiedSinceSync FROM ShoppingLists WHERE ShoppingListName = 'Groceries'"), 1);
}

void TestPickers::cancelSendsNothing()
{
    m_program->addList(QStringLiteral("Market"));
    const auto soup = m_program->addRecipe(QStringLiteral("Soup"), {QStringLiteral("1 l|water")});
    SelectShoppListView *picker = openTarget(soup);
    QVERIFY(picker);
    // Fetched before Cancel, so that the screen shown afterwards can be compared with it.
    auto *recipe = m_program->screenAs<RecipeView>();
    QTest::mouseClick(picker->cancelButton().button(), Qt::LeftButton);
    QCOMPARE(m_program->screen(), recipe);
    QVERIFY(!recipe->attachedWindow());
    // The new-list row was ticked when Cancel was clicked, so a count of 1 shows that no list was
    // created for it.
    QCOMPARE(m_program->number("SELECT COUNT(*) FROM ShoppingLists"), 1);
    QCOMPARE(m_program->number("SELECT COUNT(*) FROM ShoppingListItems"), 0);
}

QTEST_MAIN(TestPickers)
#include "test_pickers.moc"
