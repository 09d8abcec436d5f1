/*
 * Checks LocalStore's work on shopping lists: default names, ordering, sending a recipe's
 * ingredients to a list, deleting, counting purchases, and what happens when a statement fails.
 * Most tests load the kitchen rows into a fresh StoreFixture, call inspectShoppingLists (and
 * inspectRecipesList for transfers) to fill the store's shared lists, and pass objects from those
 * lists back to the store. They then compare the tables, the shared lists and the emitted signals,
 * since the three must agree. The failure tests use a trigger that aborts one statement midway and
 * expect a full snapshot of the tables to be unchanged.
 */
#include "store/DatabaseError.h"
#include "store/Item.h"
#include "store/Recipe.h"
#include "store/ShoppingList.h"
#include "test_localstore_fixture.h"
#include "texts/Resource.h"

#include <QSignalSpy>
#include <QtTest>

using namespace mvt;

namespace {
// Must equal the identifier StoreFixture gives the database, because the store stamps it on new
// rows and it is part of the keys compared here. The SQL below repeats it as a literal.
const QString device = QStringLiteral("A1B2C3D4E5F6");

// List 1 "Weekly" (the target, not modified) and list 2 "Party", which holds a Flour of its own;
// recipe 50 "Bread" whose ingredients each test writes.
const char *const kitchen = R"(
    INSERT INTO ShoppingLists (ShoppingListId, DeviceId, ShoppingListName, Comments, SyncVersion, ModifiedSinceSync)
        VALUES (1, 'A1B2C3D4E5F6', 'Weekly', '', 0, 0), (2, 'A1B2C3D4E5F6', 'Party', '', 5, 0);
    INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId, ItemName, Quantity, Completed)
        VALUES (900, 2, 'A1B2C3D4E5F6', 'Flour', '5 kg', 0);
    INSERT INTO Recipes (RecipeId, DeviceId, RecipeName, SyncVersion, ModifiedSinceSync, SharedDate)
        VALUES (50, 'A1B2C3D4E5F6', 'Bread', 0, 0, 0), (51, 'A1B2C3D4E5F6', 'Apple pie', 0, 0, 0);
    UPDATE TableIds SET LastId = 1000;
)";

// Finds the store's own object for a key, which matters where the store looks a list up by object.
// Call inspectShoppingLists first; the result is null if no list has the id.
std::shared_ptr<ShoppingList> listWithId(LocalStore &store, int id)
{
    for (const auto &list : *store.shoppingLists()) {
        if (list->primaryKey() == id)
            return list;
    }
    return nullptr;
}

// "name|quantity|completed" per item of list 1, in ItemId order; NULL columns read "NULL".
QStringList itemsOfList(test::StoreFixture &f, int listId)
{
    // An empty quantity reads as nothing between the bars while a NULL one reads "NULL", so
    // "Salt||NULL" and "Flour|NULL|0" describe different states.
    Statement query(f.db->handle(), "SELECT ItemName, IFNULL(Quantity, 'NULL'), IFNULL(Completed, 'NULL') "
                                    "FROM ShoppingListItems WHERE ShoppingListId = ? ORDER BY ItemId");
    query.bind(1, listId);
    QStringList rows;
    while (query.next())
        rows.append(query.columnText(0) + '|' + query.columnText(1) + '|' + query.columnText(2));
    return rows;
}

// Takes the same "name|quantity|completed" form that itemsOfList returns, and always writes to
// list 1. All three parts must be there, and a name cannot contain a bar.
bool insertItem(test::StoreFixture &f, int id, const QString &row)
{
    const QStringList parts = row.split('|');
    Statement insert(f.db->handle(), "INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId, ItemName, "
                                     "Quantity, Completed) VALUES (?, 1, 'A1B2C3D4E5F6', ?, ?, ?)");
    insert.bind(1, id);
    insert.bind(2, parts.at(0));
    // A parameter left unbound is stored as NULL by SQLite, which is how a row without a quantity
    // is made.
    if (parts.at(1) != QLatin1String("NULL"))
        insert.bind(3, parts.at(1));
    insert.bind(4, parts.at(2).toInt());
    return insert.run();
}

// Takes "name|quantity" and always writes to recipe 50. The bar is required even without a
// quantity: "flour|" splits into two parts, while "flour" would leave parts.at(1) out of range.
bool insertIngredient(test::StoreFixture &f, int id, const QString &row)
{
    const QStringList parts = row.split('|');
    Statement insert(f.db->handle(), "INSERT INTO RecipeIngredients (IngredientId, RecipeId, DeviceId, IngredientName, "
                                     "Quantity) VALUES (?, 50, 'A1B2C3D4E5F6', ?, ?)");
    insert.bind(1, id);
    insert.bind(2, parts.at(0));
    insert.bind(3, parts.at(1));
    return insert.run();
}

// The kitchen, with Flour on list 1 and Bread's ingredients flour (merges), Sugar and Salt (new items).
bool breadForWeekly(test::StoreFixture &f)
{
    // The chain stops at the first failure. The ids 100 and 200 to 202 stay below the LastId of
    // 1000 set by the kitchen, so keys the store hands out later do not collide with them.
    return f.exec(kitchen) && insertItem(f, 100, QStringLiteral("Flour|1 kg|0")) &&
           insertIngredient(f, 200, QStringLiteral("flour|200 g")) &&
           insertIngredient(f, 201, QStringLiteral("Sugar|1 kg")) && insertIngredient(f, 202, QStringLiteral("Salt|"));
}
} // namespace

class TestLocalStoreLists : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and data row, also after a failed one, so the
    // Spanish row does not leave its language to the tests that follow.
    void cleanup() { Resource::setLanguage(QStringLiteral("en")); }
    void defaultListAndItemNames_data();
    void defaultListAndItemNames();
    void listsInDatabaseTextOrder();
    void itemsByPosition();
    void transferMergesItems_data();
    void transferMergesItems();
    void transferHistoryAndTombstones();
    void transferTarget();
    void failureInsideTransferLeavesDatabase();
    void removeShoppingListTombstones_data();
    void removeShoppingListTombstones();
    void failureInsideRemoveShoppingListLeavesDatabase();
    void removeItemByKey();
    void purchaseCounting_data();
    void purchaseCounting();
    void failureInsideUpdateItemLeavesDatabase();
    void addFromHistoryAndExistence();
    void itemQueries();
    void failedReadRaises_data();
    void failedReadRaises();
};

// A default name gets the lowest number that is still free, starting at 2, once the plain name is
// taken. Lists of another device count as taken.
void TestLocalStoreLists::defaultListAndItemNames_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("takenLists");
    QTest::addColumn<QString>("expectedList");
    QTest::addColumn<QString>("firstItem");
    QTest::addColumn<QString>("secondItem");
    QTest::newRow("english, free") << "en" << QStringList() << "New list"
                                   << "New item"
                                   << "New item 2";
    QTest::newRow("english, taken on another device") << "en" << QStringList{"New list"} << "New list 2"
                                                      << "New item"
                                                      << "New item 2";
    QTest::newRow("spanish, two taken") << "es" << QStringList{"Nueva lista", "Nueva lista 2"} << "Nueva lista 3"
                                        << "Nuevo artículo"
                                        << "Nuevo artículo 2";
}

void TestLocalStoreLists::defaultListAndItemNames()
{
    QFETCH(QString, language);
    QFETCH(QStringList, takenLists);
    QFETCH(QString, expectedList);
    QFETCH(QString, firstItem);
    QFETCH(QString, secondItem);
    test::StoreFixture f;
    Resource::setLanguage(language);
    int id = 10;
    for (const QString &name : takenLists) {
        Statement insert(
            f.db->handle(),
            "INSERT INTO ShoppingLists (ShoppingListId, DeviceId, ShoppingListName) VALUES (?, 'OTHER', ?)");
        insert.bind(1, id);
        insert.bind(2, name);
        QVERIFY(insert.run());
        // Items of other lists do not take a name.
        Statement item(f.db->handle(), "INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId, ItemName) "
                                       "VALUES (?, ?, 'OTHER', ?)");
        item.bind(1, id + 100);
        // The id is raised here, after its last use in the round, because the list row, the item's
        // own id and this reference all need the same value.
        item.bind(2, id++);
        item.bind(3, firstItem);
        QVERIFY(item.run());
    }
    // The next key handed out is then 501, clear of the ids inserted above; the queries below rely
    // on that number.
    QVERIFY(f.exec("UPDATE TableIds SET LastId = 500"));
    // Loads the taken lists into the shared list, so the new one lands at index takenLists.size(),
    // the number checked in the first signal.
    f.store->inspectShoppingLists();
    QSignalSpy spy(f.store.get(), &LocalStore::inserted);
    f.store->addShoppingList();
    const auto list = f.store->shoppingLists()->last();
    QCOMPARE(list->shoppingListName(), expectedList);
    QCOMPARE(list->devId(), device);
    QCOMPARE(f.text("SELECT Comments FROM ShoppingLists WHERE ShoppingListId = 501"), QString());
    // A NULL column could also read as an empty string in the comparison above, so this tells the
    // two apart: a new list stores empty text.
    QCOMPARE(f.count("SELECT COUNT(*) FROM ShoppingLists WHERE ShoppingListId = 501 AND Comments IS NULL"), 0);

    // Clears any mark left by creating the list, so the 1 found below must come from adding items.
    QVERIFY(f.exec("UPDATE ShoppingLists SET ModifiedSinceSync = 0"));
    f.store->inspectShoppingList(list);
    f.store->addItem(list);
    f.store->addItem(list);
    QCOMPARE(f.count("SELECT ModifiedSinceSync FROM ShoppingLists WHERE ShoppingListId = 501"), 1);
    QCOMPARE(f.store->itemsByShoppingList()->size(), 2);
    // The first item has no number even though other lists hold an item of that name. Items added
    // this way are stored as not done (0) and without a quantity.
    QCOMPARE(itemsOfList(f, 501), (QStringList{firstItem + "|NULL|0", secondItem + "|NULL|0"}));

    // One signal for the list and one for each item. Each carries the name of the shared list and
    // the index of the new entry, so the second item reports 1.
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("shoppingLists"));
    QCOMPARE(spy.at(0).at(1).toInt(), takenLists.size());
    QCOMPARE(spy.at(2).at(0).toString(), QStringLiteral("itemsByShoppingList"));
    QCOMPARE(spy.at(2).at(1).toInt(), 1);
}

// Lists sort by plain character code, so capitals come before small letters: Zoo precedes apples.
// History names, by contrast, sort without regard to case.
void TestLocalStoreLists::listsInDatabaseTextOrder()
{
    test::StoreFixture f;
    QVERIFY(f.exec("INSERT INTO ShoppingLists (ShoppingListId, DeviceId, ShoppingListName) VALUES "
                   "(1, 'A', 'bread'), (2, 'A', 'apples'), (3, 'B', 'Bread'), (4, 'A', 'Zoo')"));
    // The pointer is taken before the first load and must stay valid through both, as the store
    // refills one list object. The size of 4 at the end shows that the second load did not append.
    const auto held = f.store->shoppingLists();
    f.store->inspectShoppingLists();
    QStringList names;
    for (const auto &list : *f.store->shoppingLists())
        names.append(list->shoppingListName().value_or(QString()));
    QCOMPARE(names, (QStringList{"Bread", "Zoo", "apples", "bread"}));
    QCOMPARE(f.store->shoppingLists().get(), held.get());
    f.store->inspectShoppingLists();
    QCOMPARE(f.store->shoppingLists().get(), held.get());
    QCOMPARE(held->size(), 4);
}

void TestLocalStoreLists::itemsByPosition()
{
    test::StoreFixture f;
    QVERIFY(f.exec(kitchen));
    QVERIFY(f.exec("INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId, ItemName, Ordering) VALUES "
                   "(7, 1, 'A1B2C3D4E5F6', 'seven', 1), (8, 1, 'A1B2C3D4E5F6', 'eight', 0), "
                   "(9, 1, 'A1B2C3D4E5F6', 'nine', NULL), (4, 1, 'A1B2C3D4E5F6', 'four', NULL)"));
    f.store->inspectShoppingLists();
    const auto list = listWithId(*f.store, 1);
    // Reads the list from the database again on each call, so the order compared is the stored one
    // and not one left in memory.
    const auto order = [&] {
        f.store->inspectShoppingList(list);
        QList<int> ids;
        for (const auto &item : *f.store->itemsByShoppingList())
            ids.append(item->primaryKey());
        return ids;
    };
    // Items without a position come first, by id (4, 9), followed by the others by position (8 at
    // 0, 7 at 1).
    QCOMPARE(order(), (QList<int>{4, 9, 8, 7}));

    QList<QVariantMap> rows;
    int position = 0;
    // Positions run from 0 in the order given: 7 gets 0, 9 gets 1, 4 gets 2 and 8 gets 3. Each row
    // carries the item's full key, made of item, list and device.
    for (int id : {7, 9, 4, 8})
        rows.append({{"itemId", id}, {"shoppingListId", 1}, {"deviceId", device}, {"order", position++}});
    f.store->updateItemsOrder(list, rows);
    QCOMPARE(order(), (QList<int>{7, 9, 4, 8}));
    QCOMPARE(f.store->getItemOrder(4, 1, device), 2);

    // An item added after a drag has no position and comes first.
    f.store->addItem(list);
    QCOMPARE(order(), (QList<int>{1001, 7, 9, 4, 8}));

    // A list that is not one of the shared lists refreshes nothing.
    const auto stranger = std::make_shared<ShoppingList>(1, device, *f.db);
    f.store->inspectShoppingList(stranger);
    QCOMPARE(f.store->itemsByShoppingList()->size(), 5);
}

// Each row gives the recipe's ingredients, the items already on list 1, and the items expected
// afterwards in id order. A merge keeps the item's own spelling, place and done mark; what does
// not merge is added behind with a new id.
void TestLocalStoreLists::transferMergesItems_data()
{
    QTest::addColumn<QStringList>("ingredients");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("expected");
    // An item created by a transfer has a NULL done mark, unlike the 0 that addItem writes.
    QTest::newRow("new item") << QStringList{"Flour|200 g"} << QStringList() << QStringList{"Flour|200 g|NULL"};
    QTest::newRow("quantities joined") << QStringList{"flour|200 g"} << QStringList{"Flour|1 kg|0"}
                                       << QStringList{"Flour|1 kg, 200 g|0"};
    QTest::newRow("done item stays done")
        << QStringList{"FLOUR|200 g"} << QStringList{"Flour|1 kg|1"} << QStringList{"Flour|1 kg, 200 g|1"};
    // With nothing to join to, the quantity is taken as it is, without a leading comma.
    QTest::newRow("item without quantity takes it")
        << QStringList{"flour|200 g"} << QStringList{"Flour|NULL|0"} << QStringList{"Flour|200 g|0"};
    QTest::newRow("ingredient without quantity leaves the item")
        << QStringList{"flour|"} << QStringList{"Flour|1 kg|0"} << QStringList{"Flour|1 kg|0"};
    // Just the letters A to Z are matched without regard to case. È and è count as different, so
    // the list ends up with both names.
    QTest::newRow("accented letters do not fold")
        << QStringList{"CRÈME|1 dl"} << QStringList{"crème|2 dl|0"} << QStringList{"crème|2 dl|0", "CRÈME|1 dl|NULL"};
    // In a LIKE pattern "50% sugar" would match "50 g sugar" and merge two unrelated items. The
    // underscore row below guards the same rule, as a_c would match abc.
    QTest::newRow("percent is no wildcard") << QStringList{"50% sugar|1"} << QStringList{"50 g sugar|x|0"}
                                            << QStringList{"50 g sugar|x|0", "50% sugar|1|NULL"};
    QTest::newRow("percent name in other case")
        << QStringList{"50% SUGAR|1"} << QStringList{"50% sugar|x|0"} << QStringList{"50% sugar|x, 1|0"};
    QTest::newRow("underscore is no wildcard")
        << QStringList{"a_c|1"} << QStringList{"abc|2|0"} << QStringList{"abc|2|0", "a_c|1|NULL"};
    // The second ingredient has to find the item that the first one created within the same
    // transfer; a lookup made once at the start would give two items.
    QTest::newRow("two ingredients equal but for case")
        << QStringList{"Egg|2", "egg|1"} << QStringList() << QStringList{"Egg|2, 1|NULL"};
    // An empty name is matched like any other: the nameless item takes the quantity 3.
    QTest::newRow("empty name") << QStringList{"|3"} << QStringList{"|NULL|0"} << QStringList{"|3|0"};
    QTest::newRow("apostrophe") << QStringList{"Baker's flour|1 kg"} << QStringList{"baker's FLOUR|2 kg|0"}
                                << QStringList{"baker's FLOUR|2 kg, 1 kg|0"};
    QTest::newRow("no ingredients") << QStringList() << QStringList{"Milk|1 l|0"} << QStringList{"Milk|1 l|0"};
}

void TestLocalStoreLists::transferMergesItems()
{
    QFETCH(QStringList, ingredients);
    QFETCH(QStringList, items);
    QFETCH(QStringList, expected);
    test::StoreFixture f;
    QVERIFY(f.exec(kitchen));
    for (int i = 0; i < items.size(); ++i)
        QVERIFY(insertItem(f, 100 + i, items.at(i)));
    for (int i = 0; i < ingredients.size(); ++i)
        QVERIFY(insertIngredient(f, 200 + i, ingredients.at(i)));
    f.store->inspectShoppingLists();
    // Recipes come sorted by name, so last() is Bread (after Apple pie), the recipe
    // insertIngredient writes to.
    f.store->inspectRecipesList();
    f.store->sendIngredients2ShoppingList(f.store->recipes()->last(), listWithId(*f.store, 1));

    QCOMPARE(itemsOfList(f, 1), expected);
    // The Flour on list 2 must stay as it was: names are matched within the target list.
    QCOMPARE(itemsOfList(f, 2), QStringList{"Flour|5 kg|0"});
    // The target is marked as modified in every row, even where the recipe has no ingredients.
    QCOMPARE(f.count("SELECT ModifiedSinceSync FROM ShoppingLists WHERE ShoppingListId = 1"), 1);
    QCOMPARE(f.count("SELECT ModifiedSinceSync FROM ShoppingLists WHERE ShoppingListId = 2"), 0);
    // History gets the ingredient's spelling, not that of the item it merged into. Egg and egg
    // therefore have one row each, although they share an item.
    for (const QString &ingredient : ingredients) {
        Statement history(f.db->handle(), "SELECT COUNT(*) FROM ShoppingListItemHistory WHERE ItemName = ?");
        history.bind(1, ingredient.section('|', 0, 0));
        QVERIFY(history.next());
        QCOMPARE(history.columnInt(0), 1);
    }
}

// Salt already has history, so its counts and dates must survive the transfer, while Sugar and
// flour get fresh rows dated by the store's clock. Of the two deleted names, Sugar becomes a new
// item and flour merges into Flour.
void TestLocalStoreLists::transferHistoryAndTombstones()
{
    test::StoreFixture f;
    QVERIFY(breadForWeekly(f));
    QVERIFY(f.exec(R"(
        INSERT INTO ShoppingListItemHistory (ItemName, FirstPurchaseDate, LastPurchaseDate, TotalPurchases,
            PurchasesSinceSync, CreationDate) VALUES ('Salt', 20240101, 20240301, 4, 1, 20231201);
        INSERT INTO DeletedHistoryItems (ItemName, DeletedDate) VALUES ('Sugar', 20240510), ('flour', 20240510),
            ('Sugar', 20240511);
    )"));
    f.store->inspectShoppingLists();
    f.store->inspectRecipesList();
    f.store->sendIngredients2ShoppingList(f.store->recipes()->last(), listWithId(*f.store, 1));

    QCOMPARE(itemsOfList(f, 1), (QStringList{"Flour|1 kg, 200 g|0", "Sugar|1 kg|NULL", "Salt||NULL"}));
    // Only a name that became a new item comes back from the deleted names.
    QCOMPARE(f.count("SELECT COUNT(*) FROM DeletedHistoryItems WHERE ItemName = 'Sugar'"), 0);
    QCOMPARE(f.count("SELECT COUNT(*) FROM DeletedHistoryItems WHERE ItemName = 'flour'"), 1);
    // Rows sort by character code, which puts flour after Salt and Sugar.
    QCOMPARE(f.text("SELECT group_concat(ItemName || ':' || FirstPurchaseDate || ':' || LastPurchaseDate || ':' || "
                    "TotalPurchases || ':' || PurchasesSinceSync || ':' || CreationDate, ' ') FROM "
                    "(SELECT * FROM ShoppingListItemHistory ORDER BY ItemName)"),
             QStringLiteral("Salt:20240101:20240301:4:1:20231201 Sugar:0:0:0:0:20240515 flour:0:0:0:0:20240515"));
}

// The returned target and the signal tell the caller which entries of the shared lists to show.
// The recipe is looked up by key, id and device together, whereas the list must be the store's own
// object. Bread has no ingredients at first, so the first two calls add no items.
void TestLocalStoreLists::transferTarget()
{
    test::StoreFixture f;
    QVERIFY(f.exec(kitchen));
    f.store->inspectShoppingLists();
    f.store->inspectRecipesList();
    const auto weekly = listWithId(*f.store, 1);
    QSignalSpy spy(f.store.get(), &LocalStore::ingredientsSent);

    // Another object with the key of the second recipe of the list ("Bread" after "Apple pie").
    const auto bread = std::make_shared<Recipe>(50, *f.db, device);
    auto target = f.store->sendIngredients2ShoppingList(bread, weekly);
    // Weekly is at index 1 because Party sorts before it.
    QCOMPARE(target.listIndex, 1);
    QCOMPARE(target.recipeIndex, 1);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QCOMPARE(spy.at(0).at(1).toInt(), 1);

    // The same id under another device is a different recipe. It is not found (-1), but the signal
    // is still sent, with the recipe index first and the list index second.
    const auto foreign = std::make_shared<Recipe>(50, *f.db, QStringLiteral("OTHER"));
    target = f.store->sendIngredients2ShoppingList(foreign, weekly);
    QCOMPARE(target.recipeIndex, -1);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), -1);
    QCOMPARE(spy.at(1).at(1).toInt(), 1);

    // A list the lists screen does not hold is filled but not shown.
    QVERIFY(insertIngredient(f, 200, QStringLiteral("Yeast|7 g")));
    // The expected warning is also a check: Qt Test fails the test if no matching message appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not shown")));
    // This list has the key of Weekly but is a separate object, so its index is -1 and no signal
    // follows, although the rows are written to list 1.
    target = f.store->sendIngredients2ShoppingList(bread, std::make_shared<ShoppingList>(1, device, *f.db));
    QCOMPARE(target.listIndex, -1);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(itemsOfList(f, 1), QStringList{"Yeast|7 g|NULL"});
}

void TestLocalStoreLists::failureInsideTransferLeavesDatabase()
{
    test::StoreFixture f;
    QVERIFY(breadForWeekly(f));
    // Gives the transfer a tombstone it would clear for Sugar, so the snapshot also shows that
    // this deletion is undone.
    QVERIFY(f.exec("INSERT INTO DeletedHistoryItems (ItemName, DeletedDate) VALUES ('Sugar', 20240510)"));
    // The first ingredient is merged and the second inserted before its history row fails.
    QVERIFY(f.exec("CREATE TRIGGER injected BEFORE INSERT ON ShoppingListItemHistory WHEN NEW.ItemName = 'Sugar' "
                   "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    f.store->inspectShoppingLists();
    f.store->inspectRecipesList();
    // The snapshot includes TableIds, so a key used up by the failed transfer must be given back
    // as well.
    const QString before = f.snapshot();
    QSignalSpy spy(f.store.get(), &LocalStore::ingredientsSent);
    try {
        f.store->sendIngredients2ShoppingList(f.store->recipes()->last(), listWithId(*f.store, 1));
        QFAIL("the injected failure was not raised");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(),
                 QStringLiteral("Error: failed to insert into the database with message 'injected failure'."));
    }
    QCOMPARE(f.snapshot(), before);
    // Listeners must not hear of a transfer that was rolled back.
    QCOMPARE(spy.size(), 0);
}

// Weekly has SyncVersion 0 and Party has 5. In the first row no tombstone exists to read a version
// from, and -1 is what count is expected to give then.
void TestLocalStoreLists::removeShoppingListTombstones_data()
{
    QTest::addColumn<int>("listId");
    QTest::addColumn<int>("tombstones");
    QTest::addColumn<int>("version");
    QTest::newRow("never synchronized: none") << 1 << 0 << -1;
    QTest::newRow("synchronized: one with its version") << 2 << 1 << 5;
}

void TestLocalStoreLists::removeShoppingListTombstones()
{
    QFETCH(int, listId);
    QFETCH(int, tombstones);
    QFETCH(int, version);
    test::StoreFixture f;
    QVERIFY(f.exec(kitchen));
    QVERIFY(insertItem(f, 100, QStringLiteral("Milk|1 l|0")));
    f.store->inspectShoppingLists();
    const auto list = listWithId(*f.store, listId);
    // Taken before the removal, since the list cannot be found afterwards and the signal must
    // report the index it had.
    const auto index = static_cast<int>(f.store->shoppingLists()->indexOf(list));
    QSignalSpy spy(f.store.get(), &LocalStore::removed);
    f.store->removeShoppingList(list);
    QCOMPARE(f.count("SELECT COUNT(*) FROM DeletedShoppingLists"), tombstones);
    QCOMPARE(f.count("SELECT SyncVersion FROM DeletedShoppingLists"), version);
    QCOMPARE(f.count("SELECT COUNT(*) FROM ShoppingLists"), 1);
    QVERIFY(itemsOfList(f, listId).isEmpty());
    // 3 - listId is the other list: 2 for 1, and 1 for 2. Each holds one item, Milk or Flour, so
    // the one not removed must still count 1.
    QCOMPARE(itemsOfList(f, 3 - listId).size(), 1);
    QCOMPARE(f.store->shoppingLists()->size(), 1);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("shoppingLists"));
    QCOMPARE(spy.at(0).at(1).toInt(), index);
}

void TestLocalStoreLists::failureInsideRemoveShoppingListLeavesDatabase()
{
    test::StoreFixture f;
    QVERIFY(f.exec(kitchen));
    // The tombstone is written and the items deleted before the list's own row fails.
    QVERIFY(f.exec("CREATE TRIGGER injected BEFORE DELETE ON ShoppingLists "
                   "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    f.store->inspectShoppingLists();
    const QString before = f.snapshot();
    QSignalSpy spy(f.store.get(), &LocalStore::removed);
    try {
        // Party is used because it has been synchronized, so its removal writes a tombstone that
        // the rollback must take back.
        f.store->removeShoppingList(listWithId(*f.store, 2));
        QFAIL("the injected failure was not raised");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(),
                 QStringLiteral("Error: failed to delete from database with message 'injected failure'."));
    }
    QCOMPARE(f.snapshot(), before);
    // The shared list must keep both entries and stay silent, or the screen would differ from the
    // unchanged tables.
    QCOMPARE(f.store->shoppingLists()->size(), 2);
    QCOMPARE(spy.size(), 0);
}

void TestLocalStoreLists::removeItemByKey()
{
    test::StoreFixture f;
    QVERIFY(f.exec(kitchen));
    QVERIFY(insertItem(f, 100, QStringLiteral("Milk|1 l|0")));
    QVERIFY(insertItem(f, 101, QStringLiteral("Eggs|6|0")));
    f.store->inspectShoppingLists();
    const auto weekly = listWithId(*f.store, 1);
    f.store->inspectShoppingList(weekly);
    QSignalSpy spy(f.store.get(), &LocalStore::removed);
    // An object made apart from the shared list, with the key of its second entry.
    f.store->removeItem(std::make_shared<Item>(101, *weekly, *f.db));
    QCOMPARE(itemsOfList(f, 1), QStringList{"Milk|1 l|0"});
    QCOMPARE(f.store->itemsByShoppingList()->size(), 1);
    QCOMPARE(spy.size(), 1);
    // The signal names the index the item had before removal: Milk was at 0 and Eggs at 1.
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("itemsByShoppingList"));
    QCOMPARE(spy.at(0).at(1).toInt(), 1);
}

// A purchase counts when an item is ticked as done, its exact name has a history row, and that
// row's last purchase day is not today. The first count also sets the first day; later ones move
// the last day alone.
void TestLocalStoreLists::purchaseCounting_data()
{
    QTest::addColumn<bool>("inHistory");
    // Each tick: day of May 2024, the item (100 Milk on list 1, 101 milk on list 1, 900 Milk on list 2), done mark.
    QTest::addColumn<QList<QList<int>>>("ticks");
    QTest::addColumn<QString>("expected"); // Total:SinceSync:First:Last of the row Milk
    // Ticking does not create a history row, so the query finds nothing and the fixture's text()
    // gives "<no row>".
    QTest::newRow("no history row: nothing counted") << false << QList<QList<int>>{{15, 100, 1}} << "<no row>";
    QTest::newRow("first tick") << true << QList<QList<int>>{{15, 100, 1}} << "1:1:20240515:20240515";
    QTest::newRow("untick counts nothing") << true << QList<QList<int>>{{15, 100, 0}} << "0:0:0:0";
    QTest::newRow("twice the same day") << true << QList<QList<int>>{{15, 100, 1}, {15, 100, 1}}
                                        << "1:1:20240515:20240515";
    // Unticking does not take the purchase back, so ticking again on the same day must not count a
    // second time.
    QTest::newRow("tick, untick, tick") << true << QList<QList<int>>{{15, 100, 1}, {15, 100, 0}, {15, 100, 1}}
                                        << "1:1:20240515:20240515";
    // The day is compared per name and not per item, so Milk ticked on a second list adds nothing
    // that day.
    QTest::newRow("same name on two lists")
        << true << QList<QList<int>>{{15, 100, 1}, {15, 900, 1}} << "1:1:20240515:20240515";
    QTest::newRow("next day moves the last day")
        << true << QList<QList<int>>{{15, 100, 1}, {16, 100, 1}} << "2:2:20240515:20240516";
    // The day compared is the last purchase day, not the first.
    QTest::newRow("day 1, day 2, day 2 again")
        << true << QList<QList<int>>{{15, 100, 1}, {16, 100, 0}, {16, 100, 1}, {16, 100, 0}, {16, 100, 1}}
        << "2:2:20240515:20240516";
    // Item 101 is spelled milk and leaves the row Milk at zero.
    QTest::newRow("names compare exactly") << true << QList<QList<int>>{{15, 101, 1}} << "0:0:0:0";
}

void TestLocalStoreLists::purchaseCounting()
{
    QFETCH(bool, inHistory);
    QFETCH(QList<QList<int>>, ticks);
    QFETCH(QString, expected);
    test::StoreFixture f;
    QVERIFY(f.exec(kitchen));
    // Turns Party's Flour into a second Milk, for the row that ticks the same name on two lists.
    QVERIFY(f.exec("UPDATE ShoppingListItems SET ItemName = 'Milk' WHERE ItemId = 900"));
    QVERIFY(insertItem(f, 100, QStringLiteral("Milk|1 l|0")));
    QVERIFY(insertItem(f, 101, QStringLiteral("milk|1 l|0")));
    if (inHistory) {
        QVERIFY(f.exec("INSERT INTO ShoppingListItemHistory (ItemName, FirstPurchaseDate, LastPurchaseDate, "
                       "TotalPurchases, PurchasesSinceSync, CreationDate) VALUES ('Milk', 0, 0, 0, 0, 20240101)"));
    }
    for (const auto &tick : ticks) {
        // Moves the store's clock to the day of this tick before the store is called.
        f.moment = QDateTime(QDate(2024, 5, tick.at(0)), QTime(9, 30));
        const int listId = tick.at(1) == 900 ? 2 : 1;
        // updateItem takes the name along with the key, so it is read from the row being ticked.
        // The temporary QByteArray lives until the end of this full expression, long enough for
        // the call that uses its data.
        const QString name =
            f.text(QByteArray("SELECT ItemName FROM ShoppingListItems WHERE ItemId = " + QByteArray::number(tick.at(1)))
                       .constData());
        f.store->updateItem(name, tick.at(1), listId, device, tick.at(2));
        QCOMPARE(f.store->isCompleted(tick.at(1), listId, device), tick.at(2));
        // Ticking and unticking both mark the item's own list as modified, whether or not a
        // purchase was counted.
        QCOMPARE(f.count(QByteArray("SELECT ModifiedSinceSync FROM ShoppingLists WHERE ShoppingListId = " +
                                    QByteArray::number(listId))
                             .constData()),
                 1);
    }
    QCOMPARE(f.text("SELECT TotalPurchases || ':' || PurchasesSinceSync || ':' || FirstPurchaseDate || ':' || "
                    "LastPurchaseDate FROM ShoppingListItemHistory WHERE ItemName = 'Milk'"),
             expected);
    QCOMPARE(f.count("SELECT COUNT(*) FROM ShoppingListItemHistory WHERE ItemName = 'milk'"), 0);
}

void TestLocalStoreLists::failureInsideUpdateItemLeavesDatabase()
{
    test::StoreFixture f;
    QVERIFY(f.exec(kitchen));
    QVERIFY(insertItem(f, 100, QStringLiteral("Milk|1 l|0")));
    // The history row is needed for the trigger to fire: without it, no purchase would be counted
    // and no update attempted.
    QVERIFY(f.exec("INSERT INTO ShoppingListItemHistory (ItemName, FirstPurchaseDate, LastPurchaseDate, "
                   "TotalPurchases, PurchasesSinceSync, CreationDate) VALUES ('Milk', 0, 0, 0, 0, 20240101);"
                   "CREATE TRIGGER injected BEFORE UPDATE ON ShoppingListItemHistory "
                   "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    const QString before = f.snapshot();
    try {
        f.store->updateItem(QStringLiteral("Milk"), 100, 1, device, 1);
        QFAIL("the injected failure was not raised");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(), QStringLiteral("Error: failed to unload with message 'injected failure'."));
    }
    // The done mark, the list's modified mark and the history counts must change together or not
    // at all.
    QCOMPARE(f.snapshot(), before);
}

void TestLocalStoreLists::addFromHistoryAndExistence()
{
    test::StoreFixture f;
    QVERIFY(f.exec(kitchen));
    QVERIFY(insertItem(f, 100, QStringLiteral("milk|1 l|0")));
    f.store->inspectShoppingLists();
    const auto weekly = listWithId(*f.store, 1);
    // Existence is checked by exact name and within one list: Milk is not milk, and list 2 does
    // not see the items of list 1.
    QVERIFY(f.store->ItemExistInDatabase(weekly, QStringLiteral("milk")));
    QVERIFY(!f.store->ItemExistInDatabase(weekly, QStringLiteral("Milk")));
    QVERIFY(!f.store->ItemExistInDatabase(listWithId(*f.store, 2), QStringLiteral("milk")));

    f.store->addFromHistory(weekly, QStringLiteral("milk"));
    QCOMPARE(itemsOfList(f, 1).size(), 1);
    // A name already on the list is not added again, but the call still uses up a key. LastId goes
    // from 1000 to 1001, which is why the next item gets 1002.
    QCOMPARE(f.count("SELECT LastId FROM TableIds"), 1001);

    f.store->addFromHistory(weekly, QStringLiteral("Grandma's jam"));
    QCOMPARE(itemsOfList(f, 1), (QStringList{"milk|1 l|0", "Grandma's jam|NULL|0"}));
    QCOMPARE(f.count("SELECT ItemId FROM ShoppingListItems WHERE ItemName = 'Grandma''s jam'"), 1002);
    // With no position stored, the item comes before those that have one, like an item added by
    // addItem.
    QCOMPARE(f.count("SELECT COUNT(*) FROM ShoppingListItems WHERE ItemId = 1002 AND Ordering IS NULL"), 1);
    QVERIFY(f.store->ItemExistInDatabase(weekly, QStringLiteral("Grandma's jam")));
}

void TestLocalStoreLists::itemQueries()
{
    test::StoreFixture f;
    QVERIFY(f.exec(kitchen));
    QVERIFY(f.exec("INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId, ItemName, Completed, Ordering) "
                   "VALUES (100, 1, 'A1B2C3D4E5F6', 'a', NULL, NULL), (101, 1, 'A1B2C3D4E5F6', 'b', 1, 3)"));
    // NULL reads as 0 for both the done mark and the position. A key that matches no row, through
    // another device or an unknown id, reads as 0 too, so callers cannot tell these cases apart.
    QCOMPARE(f.store->isCompleted(100, 1, device), 0);
    QCOMPARE(f.store->getItemOrder(100, 1, device), 0);
    QCOMPARE(f.store->isCompleted(101, 1, device), 1);
    QCOMPARE(f.store->getItemOrder(101, 1, device), 3);
    QCOMPARE(f.store->isCompleted(101, 1, QStringLiteral("OTHER")), 0);
    QCOMPARE(f.store->getItemOrder(555, 1, device), 0);

    f.store->inspectShoppingLists();
    f.store->removeAllItems(listWithId(*f.store, 1));
    QVERIFY(itemsOfList(f, 1).isEmpty());
    // The other list keeps its Flour: removal is limited to the list passed in.
    QCOMPARE(itemsOfList(f, 2).size(), 1);
}

void TestLocalStoreLists::failedReadRaises_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("lists") << "lists";
    QTest::newRow("items of a list") << "items";
    QTest::newRow("item exists") << "exists";
    QTest::newRow("done mark") << "completed";
    QTest::newRow("position") << "order";
}

// A read that fails (here: another connection holds the file) raises instead of passing for no rows,
// which would show an empty list, a missing item or an undone mark.
void TestLocalStoreLists::failedReadRaises()
{
    QFETCH(QString, operation);
    test::StoreFixture f;
    QVERIFY(f.exec(kitchen));
    QVERIFY(insertItem(f, 100, QStringLiteral("Milk|1 l|1")));
    f.store->inspectShoppingLists();
    const auto weekly = listWithId(*f.store, 1);
    // listWithId gives null when nothing matches, and the read under test needs a real list.
    QVERIFY(weekly);

    sqlite3 *other = nullptr;
    // The file name comes from the store's own connection, so the second connection opens the same
    // database.
    QCOMPARE(sqlite3_open(sqlite3_db_filename(f.db->handle(), "main"), &other), SQLITE_OK);
    // Runs on every way out, including the return inside QFAIL. Closing the connection ends its
    // open transaction and frees the file, and as the guard was made after the fixture, this
    // happens before the fixture is destroyed.
    const auto closeOther = qScopeGuard([other] { sqlite3_close(other); });
    // An exclusive transaction keeps the store's connection from reading the file until it ends.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // A timeout of 0 turns off waiting for the lock, so the read fails at once.
    sqlite3_busy_timeout(f.db->handle(), 0);
    try {
        if (operation == QLatin1String("lists"))
            f.store->inspectShoppingLists();
        else if (operation == QLatin1String("items"))
            f.store->inspectShoppingList(weekly);
        else if (operation == QLatin1String("exists"))
            f.store->ItemExistInDatabase(weekly, QStringLiteral("Milk"));
        else if (operation == QLatin1String("completed"))
            f.store->isCompleted(100, 1, device);
        else
            f.store->getItemOrder(100, 1, device);
        QFAIL("the failed read was taken for a result");
    } catch (const DatabaseError &error) {
        // All five operations are expected to fail at the same step with the same text, so one
        // comparison serves every row.
        QCOMPARE(error.text(), QStringLiteral("Error: failed to prepare statement with message 'database is locked'."));
    }
}

// Supplies a main without a GUI application, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestLocalStoreLists)
#include "test_localstore_lists.moc"
