/*
 * Exercises ShoppingList and Item records against a fresh SQLite database for every data row of
 * every test. A record is built from an id, its device or list, and the database; loadData fetches
 * further columns, setters prepare changes, and unloadData writes them back and drops loaded
 * values such as comments and quantity. Saving an item also merges other rows of the same name on
 * the same list of the same device into it. The tests insert rows with plain SQL, act through the
 * records, and check both the record and the stored rows, so a stale value in memory cannot pass
 * for a correct write.
 */
#include "SqlRows.h"
#include "StoreFixture.h"
#include "store/DatabaseError.h"
#include "store/Item.h"
#include "store/ShoppingList.h"
#include "texts/Resource.h"

#include <QtTest>

#include <memory>

using namespace mvt;

namespace {
// Both device ids are also written out inside SQL strings further down, so a change here has to be
// made there too.
const QString kDevice = QStringLiteral("a1b2c3d4e5f6");
const QString kOtherDevice = QStringLiteral("0099aabbccdd");
// Stands for a NULL quantity in the data tables.
const QString kNull = QStringLiteral("<NULL>");
} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. init and cleanup run around each row, so no row sees what another one
// stored.
class TestListRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listDefaultName_data();
    void listDefaultName();
    void newListRow();
    void itemDefaultName_data();
    void itemDefaultName();
    void newItemRow();
    void placeholdersForMissingRows();
    void listLifecycle();
    void listUnloadWithoutLoadKeepsComments();
    void itemMerge_data();
    void itemMerge();
    void renamedItemMergesIntoItsNewName();
    void itemSavedWithoutLoading();
    void failedMergeChangesNothing_data();
    void failedMergeChangesNothing();
    void deleteRemovesOnlyItsRow();
    void apostrophesAreBound();

private:
    // Inserts an uncompleted item without an Ordering. A failed insert marks the test as failed
    // but returns only from this helper, so the caller runs on.
    void addItem(int id, int listId, const QString &device, const QString &name, const QString &quantity);
    QVariant quantityOf(int id);

    // Declared before the database so that it is destroyed after it: the directory is removed only
    // once the database object is gone.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
};

void TestListRecords::init()
{
    // The directory has to exist before the environment variable points to it and before the
    // database is created with it. Replacing XDG_DATA_HOME keeps the tests away from the user's
    // own data directory.
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", m_dir->path().toUtf8());
    m_db = test::seededDatabase(*m_dir);
    // A failure here makes Qt Test skip the test function, so the tests can use m_db without
    // checking it.
    QVERIFY(m_db);
    m_db->setDeviceIdentifier(kDevice);
    // New rows take ids far from the ones the tests write by hand.
    QVERIFY(test::run(*m_db, "UPDATE TableIds SET LastId = 1000"));
    // The default names and placeholders expected below are English unless a data row picks
    // another language.
    Resource::setLanguage(QStringLiteral("en"));
}

void TestListRecords::cleanup()
{
    // The database goes first, because destroying the temporary directory deletes its contents.
    m_db.reset();
    m_dir.reset();
    // A failed check leaves a test function early, so the language is put back here and not at the
    // end of the tests that change it.
    Resource::setLanguage(QStringLiteral("en"));
}

void TestListRecords::addItem(int id, int listId, const QString &device, const QString &name, const QString &quantity)
{
    // The marker text becomes an invalid QVariant, which keeps a missing quantity apart from an
    // empty one; the merge tests depend on that difference.
    QVERIFY(test::run(*m_db,
                      "INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId, ItemName, Quantity, "
                      "Completed) VALUES (?, ?, ?, ?, ?, 0)",
                      {id, listId, device, name, quantity == kNull ? QVariant() : QVariant(quantity)}));
}

// Looks the row up by ItemId alone, so it suits only tests where that id occurs once across all
// lists and devices.
QVariant TestListRecords::quantityOf(int id)
{
    return test::value(*m_db, "SELECT Quantity FROM ShoppingListItems WHERE ItemId = ?", {id});
}

void TestListRecords::listDefaultName_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    // The plain name comes first and numbering starts at 2. The first free name wins, not the one
    // after the highest number: with only "New list 2" taken, the answer is still "New list".
    QTest::newRow("free") << "en" << QStringList() << "New list";
    QTest::newRow("taken") << "en" << QStringList{"New list"} << "New list 2";
    QTest::newRow("text and 2 taken") << "en" << QStringList{"New list", "New list 2"} << "New list 3";
    QTest::newRow("only 2 taken") << "en" << QStringList{"New list 2"} << "New list";
    QTest::newRow("spanish") << "es" << QStringList{"Nueva lista"} << "Nueva lista 2";
}

// Every other taken name belongs to a list of another device: those count too.
void TestListRecords::listDefaultName()
{
    QFETCH(QString, language);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    Resource::setLanguage(language);
    for (int i = 0; i < taken.size(); ++i) {
        // Index 0 goes to the other device, so a row with a single taken name passes only if names
        // are compared across devices. Ids from 100 stay below those handed out after LastId =
        // 1000.
        QVERIFY(test::run(*m_db,
                          "INSERT INTO ShoppingLists (ShoppingListId, DeviceId, ShoppingListName) "
                          "VALUES (?, ?, ?)",
                          {100 + i, i % 2 ? kDevice : kOtherDevice, taken[i]}));
    }
    // Ask for the name before inserting, since the new list takes that name itself and a later
    // call would give the next one.
    QCOMPARE(ShoppingList::nameForShoppingList(*m_db), expected);
    const ShoppingList list(ShoppingList::insertNewShoppingListIntoDatabase(*m_db), kDevice, *m_db);
    QCOMPARE(list.shoppingListName(), std::optional<QString>(expected));
}

void TestListRecords::newListRow()
{
    // The new id is LastId + 1, so 41 has to give 42.
    QVERIFY(test::run(*m_db, "UPDATE TableIds SET LastId = 41"));
    const int id = ShoppingList::insertNewShoppingListIntoDatabase(*m_db);
    QCOMPARE(id, 42);
    // A new list starts with empty, not NULL, comments, at version 0 and already marked as
    // modified.
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM ShoppingLists WHERE ShoppingListId = 42 AND DeviceId = "
                                   "'a1b2c3d4e5f6' AND Comments = '' AND SyncVersion = 0 AND ModifiedSinceSync = 1"),
             1);
    ShoppingList list(id, kDevice, *m_db);
    // The sync version can be read before loadData; the comments and the modified flag are checked
    // after it.
    QCOMPARE(list.syncVersion(), std::optional<int>(0));
    list.loadData();
    QCOMPARE(list.shoppingListComments(), std::optional<QString>(""));
    QCOMPARE(list.shoppingListCommentsHTML(), std::optional<QString>(""));
    QCOMPARE(list.modifiedSinceSync(), std::optional<int>(1));
}

void TestListRecords::itemDefaultName_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("onThisList");
    QTest::addColumn<QStringList>("onOtherLists");
    QTest::addColumn<QString>("expected");
    // Item names only have to be unique within one list of one device, unlike list names. "New
    // item" on other lists therefore leaves the plain name free here.
    QTest::newRow("free") << "en" << QStringList() << QStringList{"New item"} << "New item";
    QTest::newRow("taken here") << "en" << QStringList{"New item"} << QStringList() << "New item 2";
    // The names are stored out of order, and "New item 3" exists only elsewhere, so 3 is the first
    // free number on this list.
    QTest::newRow("taken twice here") << "en" << QStringList{"New item 2", "New item"} << QStringList{"New item 3"}
                                      << "New item 3";
    QTest::newRow("spanish accent") << "es" << QStringList{"Nuevo artículo"} << QStringList() << "Nuevo artículo 2";
}

// The other lists share the list's id on another device, or sit on this device under another id.
void TestListRecords::itemDefaultName()
{
    QFETCH(QString, language);
    QFETCH(QStringList, onThisList);
    QFETCH(QStringList, onOtherLists);
    QFETCH(QString, expected);
    Resource::setLanguage(language);
    // No row is stored for list 5. The record serves only to carry the list id and device that the
    // item functions need.
    const ShoppingList list(5, kDevice, *m_db);
    int id = 200;
    for (const QString &name : onThisList)
        addItem(id++, 5, kDevice, name, kNull);
    for (const QString &name : onOtherLists) {
        // Each name goes in twice, once differing from the tested list by device only and once by
        // list id only, so a query that leaves out either condition finds a name it should not.
        addItem(id++, 5, kOtherDevice, name, kNull);
        addItem(id++, 6, kDevice, name, kNull);
    }
    QCOMPARE(Item::nameForItem(*m_db, list), expected);
    const Item item(Item::insertNewItemIntoDatabase(*m_db, list), list, *m_db);
    QCOMPARE(item.itemName(), std::optional<QString>(expected));
}

void TestListRecords::newItemRow()
{
    // Uses the other device although the database identifies itself as kDevice: the new item has
    // to take its device from the list.
    const ShoppingList list(5, kOtherDevice, *m_db);
    const int id = Item::insertNewItemIntoDatabase(*m_db, list);
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM ShoppingListItems WHERE ShoppingListId = 5 AND DeviceId = "
                                   "'0099aabbccdd' AND Completed = 0 AND Quantity IS NULL AND Ordering IS NULL"),
             1);
    Item item(id, list, *m_db);
    QCOMPARE(item.primaryKey(), id);
    QCOMPARE(item.shoppingListId(), 5);
    QCOMPARE(item.deviceId(), kOtherDevice);
    QCOMPARE(item.completed(), std::optional<int>(0));
    QCOMPARE(item.ordering(), std::nullopt);
    // A NULL quantity reads as no value before loading and as an empty string after it. Loading
    // alone also makes the record dirty, without any setter being called.
    QCOMPARE(item.quantity(), std::nullopt);
    QVERIFY(!item.dirty());
    item.loadData();
    QCOMPARE(item.quantity(), std::optional<QString>(""));
    QVERIFY(item.dirty());

    QCOMPARE(sqlite3_exec(m_db->handle(), "UPDATE ShoppingListItems SET Ordering = 3", nullptr, nullptr, nullptr),
             SQLITE_OK);
    // Reads through a new record, because the first one was built before Ordering changed.
    QCOMPARE(Item(id, list, *m_db).ordering(), std::optional<int>(3));
}

// With no row behind it, a record answers with placeholder texts for names, comments and quantity,
// and with no value for numbers and the HTML form. An item's quantity placeholder changes on
// loading, from "No quantity" to "--".
void TestListRecords::placeholdersForMissingRows()
{
    ShoppingList list(99, kDevice, *m_db);
    QCOMPARE(list.shoppingListName(), std::optional<QString>("No shopping list name"));
    QCOMPARE(list.syncVersion(), std::nullopt);
    list.loadData();
    QCOMPARE(list.shoppingListComments(), std::optional<QString>("No comments"));
    QCOMPARE(list.shoppingListCommentsHTML(), std::nullopt);
    QCOMPARE(list.modifiedSinceSync(), std::nullopt);

    Item item(98, list, *m_db);
    QCOMPARE(item.itemName(), std::optional<QString>("No item name"));
    QCOMPARE(item.quantity(), std::optional<QString>("No quantity"));
    QCOMPARE(item.completed(), std::nullopt);
    item.loadData();
    QCOMPARE(item.quantity(), std::optional<QString>("--"));

    // Saving and deleting records without a row must neither throw nor create one. The counts of 0
    // also show that the database starts without lists or items.
    item.unloadData();
    list.unloadData();
    item.deleteFromDatabase();
    list.deleteFromDatabase();
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM ShoppingListItems"), 0);
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM ShoppingLists"), 0);
}

void TestListRecords::listLifecycle()
{
    // The values follow the column order of the table: id, device, name, comments, sync version,
    // modified flag. A new or moved column breaks this insert.
    QVERIFY(test::run(*m_db, "INSERT INTO ShoppingLists VALUES (4, ?, 'Market', ?, 3, 0)",
                      {kDevice, QStringLiteral("Bring <bags> & coins\nEarly")}));
    ShoppingList list(4, kDevice, *m_db);
    QVERIFY(!list.dirty());
    QCOMPARE(list.syncVersion(), std::optional<int>(3));
    // Comments have no value until loadData, even though the row has some.
    QCOMPARE(list.shoppingListComments(), std::nullopt);
    list.loadData();
    QVERIFY(list.dirty());
    QVERIFY(list.loaded());
    // Markup characters are escaped before the line break turns into a tag; the other way round,
    // the tag itself would be escaped.
    QCOMPARE(list.shoppingListCommentsHTML(), std::optional<QString>("Bring &lt;bags&gt; &amp; coins<br>Early"));
    list.setShoppingListName(QStringLiteral("Market"));
    // An empty comment is a real change and has to replace the stored text, not count as "nothing
    // set".
    list.setShoppingListComments(QStringLiteral(""));
    list.unloadData();
    QVERIFY(!list.dirty());
    QVERIFY(!list.loaded());
    // Unloading drops comments, version and modified flag but keeps the name and the HTML text.
    QCOMPARE(list.shoppingListComments(), std::nullopt);
    QCOMPARE(list.syncVersion(), std::nullopt);
    QCOMPARE(list.modifiedSinceSync(), std::nullopt);
    QCOMPARE(list.shoppingListName(), std::optional<QString>("Market"));
    QVERIFY(list.shoppingListCommentsHTML().has_value());
    QCOMPARE(test::value(*m_db, "SELECT Comments FROM ShoppingLists"), QVariant(""));
    // The version is gone from the record but must survive in the row: a dropped value is not
    // written back as NULL or 0.
    QCOMPARE(test::queryInt(*m_db, "SELECT SyncVersion FROM ShoppingLists"), 3);
}

// A save may write comments only if they were loaded or set. Here only the name is set, so "Early"
// stays; once setShoppingListComments is called, "Late" is written even without a load.
void TestListRecords::listUnloadWithoutLoadKeepsComments()
{
    QVERIFY(test::run(*m_db, "INSERT INTO ShoppingLists VALUES (4, ?, 'Market', 'Early', 0, 1)", {kDevice}));
    ShoppingList list(4, kDevice, *m_db);
    list.setShoppingListName(QStringLiteral("Saturday market"));
    list.unloadData();
    QCOMPARE(test::value(*m_db, "SELECT ShoppingListName FROM ShoppingLists"), QVariant("Saturday market"));
    QCOMPARE(test::value(*m_db, "SELECT Comments FROM ShoppingLists"), QVariant("Early"));
    list.setShoppingListComments(QStringLiteral("Late"));
    list.unloadData();
    QCOMPARE(test::value(*m_db, "SELECT Comments FROM ShoppingLists"), QVariant("Late"));
}

void TestListRecords::itemMerge_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QStringList>("otherNames");
    QTest::addColumn<QStringList>("otherQuantities");
    QTest::addColumn<QString>("merged");
    QTest::addColumn<int>("rowsLeft");
    // The item's own quantity comes first, then the others in the order they were inserted,
    // separated by a comma and a space. An empty own quantity adds no leading separator.
    QTest::newRow("empty own, letter case folded")
        << "Flour"
        << "" << QStringList{"flour", "FLOUR"} << QStringList{"1 kg", "2 kg"} << "1 kg, 2 kg" << 1;
    QTest::newRow("own quantity first") << "Flour"
                                        << "500 g" << QStringList{"flour", "FLOUR"} << QStringList{"1 kg", "2 kg"}
                                        << "500 g, 1 kg, 2 kg" << 1;
    // rowsLeft counts the rows on list 5 of this device, the saved item included, so 1 means that
    // every other row was merged and deleted, even one whose NULL quantity added nothing.
    QTest::newRow("null quantity deleted, adds nothing")
        << "Milk"
        << "1 l" << QStringList{"milk"} << QStringList{kNull} << "1 l" << 1;
    QTest::newRow("null and value") << "Milk"
                                    << "" << QStringList{"MILK", "milk"} << QStringList{kNull, "2 l"} << "2 l" << 1;
    QTest::newRow("one empty quantity keeps own") << "Eggs"
                                                  << "6" << QStringList{"eggs"} << QStringList{""} << "6" << 1;
    // The results fit a join of the others first, which is then added if it is not empty. One
    // empty quantity joins to "" and leaves "6"; two join to ", " and give "6, , ".
    QTest::newRow("two empty quantities are joined")
        << "Eggs"
        << "6" << QStringList{"eggs", "EGGS"} << QStringList{"", ""} << "6, , " << 1;
    QTest::newRow("nothing at all") << "Eggs"
                                    << "" << QStringList{"eggs"} << QStringList{""} << "" << 1;
    // Only ASCII letters fold. "CRÈME" differs from "crème" in È, so it stays as a row of its own
    // and just the exact match adds its 3.
    QTest::newRow("accented letters do not fold")
        << "crème"
        << "1" << QStringList{"CRÈME", "crème"} << QStringList{"2", "3"} << "1, 3" << 2;
    // In an SQL LIKE pattern, % and _ are wildcards: "50%" would match "50x" and "a_b" would match
    // "axb". Names have to be compared as plain text, with ASCII case folded.
    QTest::newRow("percent is ordinary") << "50%"
                                         << "a" << QStringList{"50x", "50%"} << QStringList{"b", "c"} << "a, c" << 2;
    QTest::newRow("underscore is ordinary") << "a_b"
                                            << "1" << QStringList{"axb", "A_B"} << QStringList{"2", "3"} << "1, 3" << 2;
    // Leading and trailing spaces make a different name, so nothing merges and all three rows
    // stay.
    QTest::newRow("spaces count") << "Salt"
                                  << "1" << QStringList{"Salt ", " salt"} << QStringList{"2", "3"} << "1" << 3;
    QTest::newRow("no other item") << "Salt"
                                   << "1" << QStringList() << QStringList() << "1" << 1;
}

// Item 1 is saved after loading; the same names sit on list 5 of another device and on list 6 of this
// one, and must be left alone.
void TestListRecords::itemMerge()
{
    QFETCH(QString, name);
    QFETCH(QString, quantity);
    QFETCH(QStringList, otherNames);
    QFETCH(QStringList, otherQuantities);
    QFETCH(QString, merged);
    QFETCH(int, rowsLeft);
    const ShoppingList list(5, kDevice, *m_db);
    addItem(1, 5, kDevice, name, quantity);
    for (int i = 0; i < otherNames.size(); ++i) {
        // otherNames and otherQuantities run in parallel and need the same length. The id ranges
        // from 10, 30 and 50 keep every ItemId distinct, which quantityOf relies on.
        addItem(10 + i, 5, kDevice, otherNames[i], otherQuantities[i]);
        addItem(30 + i, 5, kOtherDevice, otherNames[i], QStringLiteral("other device"));
        addItem(50 + i, 6, kDevice, otherNames[i], QStringLiteral("other list"));
    }
    Item item(1, list, *m_db);
    item.loadData();
    QVERIFY(item.dirty());
    // Loading made the item dirty, so this saves and merges although no setter was called.
    item.unloadData();
    QCOMPARE(quantityOf(1), QVariant(merged));
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM ShoppingListItems WHERE ShoppingListId = 5 AND DeviceId = "
                                   "'a1b2c3d4e5f6'"),
             rowsLeft);
    // Counting by the marker quantity catches both a deleted row and one whose quantity was
    // changed.
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM ShoppingListItems WHERE DeviceId = '0099aabbccdd' AND "
                                   "Quantity = 'other device'"),
             int(otherNames.size()));
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM ShoppingListItems WHERE ShoppingListId = 6 AND Quantity = "
                                   "'other list'"),
             int(otherNames.size()));
    // The merged quantity is in the row but no longer in the record, while the name stays readable
    // after unloading.
    QCOMPARE(item.quantity(), std::nullopt);
    QCOMPARE(item.itemName(), std::optional<QString>(name));
}

// The merge goes by the name being saved, not the one loaded. Item 1 leaves "Sugar" and becomes
// "salt", so it absorbs item 2 ("Salt", 2) and leaves item 3, which still has its old name, alone.
void TestListRecords::renamedItemMergesIntoItsNewName()
{
    const ShoppingList list(5, kDevice, *m_db);
    addItem(1, 5, kDevice, QStringLiteral("Sugar"), QStringLiteral("1"));
    addItem(2, 5, kDevice, QStringLiteral("Salt"), QStringLiteral("2"));
    addItem(3, 5, kDevice, QStringLiteral("Sugar"), QStringLiteral("3"));
    Item item(1, list, *m_db);
    item.loadData();
    item.setItemName(QStringLiteral("salt"));
    item.unloadData();
    // The inner ORDER BY fixes the order of the joined text. "1:salt:1, 2" is item 1 with quantity
    // "1, 2", followed by a space and item 3.
    QCOMPARE(test::value(*m_db, "SELECT group_concat(ItemId || ':' || ItemName || ':' || Quantity, ' ') FROM "
                                "(SELECT * FROM ShoppingListItems ORDER BY ItemId)"),
             QVariant("1:salt:1, 2 3:Sugar:3"));
}

// The editing popover gives a new item its name and quantity without loading it first; a later rename
// of an item whose quantity an earlier save dropped merges with the stored quantity, never an empty one.
void TestListRecords::itemSavedWithoutLoading()
{
    const ShoppingList list(5, kDevice, *m_db);
    addItem(1, 5, kDevice, QStringLiteral("Rice"), QStringLiteral("1 kg"));
    Item added(Item::insertNewItemIntoDatabase(*m_db, list), list, *m_db);
    added.setItemName(QStringLiteral("RICE"));
    added.setQuantity(QStringLiteral("2 kg"));
    added.unloadData();
    // The quantity set on the record comes first, and the stored "1 kg" of the merged row follows.
    QCOMPARE(quantityOf(added.primaryKey()), QVariant("2 kg, 1 kg"));
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM ShoppingListItems"), 1);

    addItem(2, 5, kDevice, QStringLiteral("Beans"), QStringLiteral("3 cans"));
    // The save above dropped the quantity from the record and only the name is set now, so the
    // merge has to start from the stored "2 kg, 1 kg" before it adds "3 cans".
    added.setItemName(QStringLiteral("Beans"));
    added.unloadData();
    QCOMPARE(quantityOf(added.primaryKey()), QVariant("2 kg, 1 kg, 3 cans"));
    QCOMPARE(test::value(*m_db, "SELECT group_concat(ItemName) FROM ShoppingListItems"), QVariant("Beans"));
}

void TestListRecords::failedMergeChangesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("text");
    // RAISE(ABORT) undoes only the statement that fired the trigger. Whichever of update and
    // deletion runs first, the save itself has to undo it when the other is refused. The message
    // tells which step failed.
    QTest::newRow("update refused") << "CREATE TRIGGER Refuse BEFORE UPDATE ON ShoppingListItems BEGIN SELECT "
                                       "RAISE(ABORT, 'refused'); END"
                                    << "Error: failed to unload with message 'refused'.";
    QTest::newRow("deletion refused") << "CREATE TRIGGER Refuse BEFORE DELETE ON ShoppingListItems BEGIN SELECT "
                                         "RAISE(ABORT, 'refused'); END"
                                      << "Error: failed to delete from database with message 'refused'.";
}

void TestListRecords::failedMergeChangesNothing()
{
    QFETCH(QString, trigger);
    QFETCH(QString, text);
    const ShoppingList list(5, kDevice, *m_db);
    addItem(1, 5, kDevice, QStringLiteral("Flour"), QStringLiteral("1 kg"));
    addItem(2, 5, kDevice, QStringLiteral("flour"), QStringLiteral("2 kg"));
    QVERIFY(test::run(*m_db, trigger.toUtf8().constData()));
    Item item(1, list, *m_db);
    item.loadData();
    item.setQuantity(QStringLiteral("3 kg"));
    try {
        item.unloadData();
        QFAIL("the merge should have failed");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(), text);
    }
    // Neither row changed, and the record still holds its unsaved "3 kg" and stays dirty, so the
    // user's edit is not lost.
    QCOMPARE(quantityOf(1), QVariant("1 kg"));
    QCOMPARE(quantityOf(2), QVariant("2 kg"));
    QVERIFY(item.dirty());
    QCOMPARE(item.quantity(), std::optional<QString>("3 kg"));

    QVERIFY(test::run(*m_db, "DROP TRIGGER Refuse"));
    // The same record can be saved again once the cause is gone. It writes the edited quantity,
    // not the stored "1 kg", and merges as usual.
    item.unloadData();
    QCOMPARE(quantityOf(1), QVariant("3 kg, 2 kg"));
}

// Lists and items of two devices share the same ids here, so a deletion that names only the id
// would remove the other device's row as well.
void TestListRecords::deleteRemovesOnlyItsRow()
{
    QVERIFY(test::run(*m_db,
                      "INSERT INTO ShoppingLists (ShoppingListId, DeviceId, ShoppingListName) VALUES (5, ?, "
                      "'Mine')",
                      {kDevice}));
    QVERIFY(test::run(*m_db,
                      "INSERT INTO ShoppingLists (ShoppingListId, DeviceId, ShoppingListName) VALUES (5, ?, "
                      "'Theirs')",
                      {kOtherDevice}));
    addItem(1, 5, kDevice, QStringLiteral("Rice"), kNull);
    addItem(1, 5, kOtherDevice, QStringLiteral("Rice"), kNull);
    addItem(2, 5, kDevice, QStringLiteral("Beans"), kNull);
    ShoppingList list(5, kDevice, *m_db);
    Item(1, list, *m_db).deleteFromDatabase();
    QCOMPARE(test::value(*m_db, "SELECT group_concat(ItemName || DeviceId) FROM ShoppingListItems ORDER BY 1"),
             QVariant(QStringLiteral("Rice%1,Beans%2").arg(kOtherDevice, kDevice)));
    list.deleteFromDatabase();
    QCOMPARE(test::value(*m_db, "SELECT group_concat(ShoppingListName) FROM ShoppingLists"), QVariant("Theirs"));
    // Deleting a list through its record removes the list row only: "Beans" on that list is still
    // stored, next to the other device's "Rice".
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM ShoppingListItems"), 2);
}

void TestListRecords::apostrophesAreBound()
{
    // Pasted into a statement, the first apostrophe would end the string literal and the rest
    // would be read as SQL. Bound as a value, it is ordinary text and has to come back unchanged.
    const QString name = QStringLiteral("O'Neil's 'tea'); DELETE FROM ShoppingListItems; --");
    ShoppingList list(ShoppingList::insertNewShoppingListIntoDatabase(*m_db), kDevice, *m_db);
    list.loadData();
    list.setShoppingListName(name);
    list.setShoppingListComments(name);
    list.unloadData();
    QVERIFY(ShoppingList::nameExistInDatabase(name, *m_db));
    QCOMPARE(ShoppingList(list.primaryKey(), kDevice, *m_db).shoppingListName(), std::optional<QString>(name));

    // The same name in other letter case, so the merge comparison has to cope with the apostrophes
    // too.
    addItem(1, list.primaryKey(), kDevice, QStringLiteral("o'neil's 'TEA'); delete from shoppinglistitems; --"),
            QStringLiteral("1 box"));
    Item item(Item::insertNewItemIntoDatabase(*m_db, list), list, *m_db);
    // nameExistInDatabase compares exactly: the row just added differs in letter case only and
    // does not count, although the merge below treats both names as equal.
    QVERIFY(!Item::nameExistInDatabase(name, *m_db, list));
    item.setItemName(name);
    item.setQuantity(QStringLiteral("2 boxes"));
    item.unloadData();
    QVERIFY(Item::nameExistInDatabase(name, *m_db, list));
    QCOMPARE(quantityOf(item.primaryKey()), QVariant("2 boxes, 1 box"));
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM ShoppingListItems"), 1);
}

// Creates a main function without a GUI. The generated moc file is included after it because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestListRecords)
#include "test_list_records.moc"
