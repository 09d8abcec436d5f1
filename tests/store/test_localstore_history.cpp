/*
 * Checks how LocalStore reads and writes the purchase history: which names it suggests on a given
 * day, how it lists them, and what adding or removing a name does to the tables. Each test builds
 * its own StoreFixture, puts rows in with SQL, sets the fixture's moment where the day matters,
 * calls the store, and compares both the store's shared lists and the tables. initTestCase pins
 * the time zone first, because several expected day counts span a clock change. Days are stored as
 * yyyymmdd integers, with 0 for a day not set.
 */
#include "store/DatabaseError.h"
#include "store/Item.h"
#include "store/ShoppingList.h"
#include "test_localstore_fixture.h"

#include <QtTest>

#include <ctime>

using namespace mvt;

namespace {
// The result is in local time, so the zone set in initTestCase decides how many hours lie between
// two of these values.
QDateTime at(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Names are bound, so an apostrophe needs no escaping. first and last are yyyymmdd integers and go
// in unchecked, which lets tests write a 0 or a reversed pair.
bool insertHistory(test::StoreFixture &f, const QString &name, int first, int last, int total)
{
    Statement insert(f.db->handle(),
                     "INSERT INTO ShoppingListItemHistory (ItemName, FirstPurchaseDate, LastPurchaseDate, "
                     "TotalPurchases, PurchasesSinceSync, CreationDate) VALUES (?, ?, ?, ?, 0, 20240101)");
    insert.bind(1, name);
    insert.bind(2, first);
    insert.bind(3, last);
    insert.bind(4, total);
    return insert.run();
}
} // namespace

class TestLocalStoreHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void daysBetween_data();
    void daysBetween();
    void suggestions_data();
    void suggestions();
    void suggestionsMostOverdueFirst();
    void historyNamesWithoutRegardToCase();
    void addToHistoryKeepsCountsAndClearsTombstones();
    void removeHistoryItemLeavesTombstone();
    void failureInsideRemoveHistoryItemLeavesDatabase();
};

// A zone with daylight-saving time: in 2024 its spring change is on 31 March.
void TestLocalStoreHistory::initTestCase()
{
    qputenv("TZ", "Europe/Madrid");
    // The C library may go on using the zone it read earlier until tzset reads TZ again.
    tzset();
    // Seven days are 168 hours, less the hour skipped on 31 March. This stops the run early if the
    // zone did not take effect.
    QCOMPARE(at(2024, 3, 25, 0).secsTo(at(2024, 4, 1, 0)), 167 * 3600);
}

// The count is of full 24-hour spans, not calendar days: 167 hours hold 6 of them and 169 hold 7.
// The last row goes back 36 hours, or -1.5 days, which gives -1 and not -2.
void TestLocalStoreHistory::daysBetween_data()
{
    QTest::addColumn<QDateTime>("a");
    QTest::addColumn<QDateTime>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("23 hours") << at(2024, 5, 1, 9) << at(2024, 5, 2, 8) << 0;
    QTest::newRow("a week of 167 hours") << at(2024, 3, 25, 0) << at(2024, 4, 1, 0) << 6;
    QTest::newRow("a week of 169 hours") << at(2024, 10, 21, 0) << at(2024, 10, 28, 0) << 7;
    QTest::newRow("backwards truncates toward zero") << at(2024, 5, 3, 12) << at(2024, 5, 2, 0) << -1;
}

void TestLocalStoreHistory::daysBetween()
{
    QFETCH(QDateTime, a);
    QFETCH(QDateTime, b);
    QFETCH(int, expected);
    QCOMPARE(LocalStore::daysBetween(a, b), expected);
}

// A name is due at its last day plus the mean gap, (last - first) / (total - 1). From 1 to 11 May
// with 3 purchases the mean is 10 / 2 = 5, so it is due on 16 May and is 4 days late on 20 May.
void TestLocalStoreHistory::suggestions_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("total");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("expected"); // DaysDifference, or -1 when not suggested
    QTest::newRow("mean 5, the day before") << 20240501 << 20240511 << 3 << at(2024, 5, 15, 23, 59) << -1;
    QTest::newRow("mean 5, the expected day") << 20240501 << 20240511 << 3 << at(2024, 5, 16, 0, 1) << 0;
    QTest::newRow("mean 5, four days late") << 20240501 << 20240511 << 3 << at(2024, 5, 20, 23) << 4;
    QTest::newRow("mean 7, the day before") << 20240501 << 20240508 << 2 << at(2024, 5, 14, 12) << -1;
    QTest::newRow("mean 7, the expected day") << 20240501 << 20240508 << 2 << at(2024, 5, 15, 0) << 0;
    // A mean of 7 / 2 = 3.5 days puts the due moment at noon on 11 May. The name is suggested from
    // the start of that day, but lateness counts full days from noon: 12 May gives 0 at 11:00 and
    // 1 at 13:00.
    QTest::newRow("mean 3.5, the day before") << 20240501 << 20240508 << 3 << at(2024, 5, 10, 23) << -1;
    QTest::newRow("mean 3.5, before noon of the day") << 20240501 << 20240508 << 3 << at(2024, 5, 11, 8) << 0;
    QTest::newRow("mean 3.5, before noon a day on") << 20240501 << 20240508 << 3 << at(2024, 5, 12, 11) << 0;
    QTest::newRow("mean 3.5, after noon a day on") << 20240501 << 20240508 << 3 << at(2024, 5, 12, 13) << 1;
    // One purchase leaves no gap to average (total - 1 is 0). The next three rows have days from
    // which no sensible mean follows, so they give no suggestion either.
    QTest::newRow("one purchase never") << 20240501 << 20240501 << 1 << at(2024, 6, 1, 12) << -1;
    QTest::newRow("first day 0") << 0 << 20240508 << 3 << at(2024, 6, 1, 12) << -1;
    QTest::newRow("last day 0") << 20240501 << 0 << 3 << at(2024, 6, 1, 12) << -1;
    QTest::newRow("first after last") << 20240508 << 20240501 << 3 << at(2024, 6, 1, 12) << -1;
    // From 25 March to 1 April is a week of 167 hours; counted in days it is still 7.
    QTest::newRow("spring change, day 6") << 20240325 << 20240401 << 2 << at(2024, 4, 7, 12) << -1;
    QTest::newRow("spring change, day 7") << 20240325 << 20240401 << 2 << at(2024, 4, 8, 0, 30) << 0;
    QTest::newRow("across the change, late") << 20240320 << 20240327 << 2 << at(2024, 4, 5, 1) << 2;
    // The week from 21 to 28 October has 169 hours and still counts as 7 days, so the name is due
    // on 4 November and not yet at 23:30 the day before.
    QTest::newRow("autumn change, day 7") << 20241021 << 20241028 << 2 << at(2024, 11, 4, 0, 30) << 0;
    QTest::newRow("autumn change, day 6") << 20241021 << 20241028 << 2 << at(2024, 11, 3, 23, 30) << -1;
}

void TestLocalStoreHistory::suggestions()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, total);
    QFETCH(QDateTime, now);
    QFETCH(int, expected);
    test::StoreFixture f;
    // The store's clock reads this member at each call, so setting it after the store was built
    // still takes effect.
    f.moment = now;
    QVERIFY(insertHistory(f, QStringLiteral("Coffee"), first, last, total));
    // Taken before the search, because the store must refill this same list. Code that holds the
    // pointer would otherwise keep showing the old contents.
    const auto held = f.store->suggestionItems();
    f.store->searchItemsFromSuggestions();
    QCOMPARE(f.store->suggestionItems().get(), held.get());
    // -1 stands for no suggestion, so the test ends here; first() must not be called on an empty
    // list.
    if (expected < 0) {
        QVERIFY2(held->isEmpty(), qPrintable(QString::number(held->size())));
        return;
    }
    QCOMPARE(held->size(), 1);
    const QVariantMap &suggestion = held->first();
    QCOMPARE(suggestion.value("item").toString(), QStringLiteral("Coffee"));
    QCOMPARE(suggestion.value("FirstPurchaseDate").toInt(), first);
    QCOMPARE(suggestion.value("LastPurchaseDate").toInt(), last);
    QCOMPARE(suggestion.value("TotalPurchases").toInt(), total);
    QCOMPARE(suggestion.value("DaysDifference").toInt(), expected);
}

// Rows go in out of order, so the result shows a sort by days late, largest first. It has to be
// numeric: as text, 16 would come before 120.
void TestLocalStoreHistory::suggestionsMostOverdueFirst()
{
    test::StoreFixture f;
    f.moment = at(2024, 6, 1, 12);
    QVERIFY(insertHistory(f, QStringLiteral("Tea"), 20240501, 20240511, 3));       // due 16 May: 16
    QVERIFY(insertHistory(f, QStringLiteral("Rice"), 20240501, 20240529, 2));      // due 26 June: not yet
    QVERIFY(insertHistory(f, QStringLiteral("Mum's jam"), 20240401, 20240501, 2)); // due 31 May: 1
    QVERIFY(insertHistory(f, QStringLiteral("Bread"), 20240101, 20240201, 32));    // due 2 February: 120
    f.store->searchItemsFromSuggestions();
    QStringList order;
    for (const auto &suggestion : *f.store->suggestionItems())
        order.append(suggestion.value("item").toString() + ':' + suggestion.value("DaysDifference").toString());
    QCOMPARE(order, (QStringList{"Bread:120", "Tea:16", "Mum's jam:1"}));
    // Searching leaves the history itself alone, including Rice, which is not due yet.
    QCOMPARE(f.count("SELECT COUNT(*) FROM ShoppingListItemHistory"), 4);
}

// Case is ignored for ordering, yet É sorts after Z instead of next to E. Names never bought are
// listed too, and a second search replaces the contents rather than doubling them.
void TestLocalStoreHistory::historyNamesWithoutRegardToCase()
{
    test::StoreFixture f;
    for (const char *name : {"banana", "cherry", "Apple", "apple pie", "Éclair", "Zest"})
        QVERIFY(insertHistory(f, QString::fromUtf8(name), 0, 0, 0));
    const auto held = f.store->historyItems();
    f.store->searchItemsFromHistory();
    QCOMPARE(*held, (QStringList{"Apple", "apple pie", "banana", "cherry", "Zest", "Éclair"}));
    f.store->searchItemsFromHistory();
    QCOMPARE(f.store->historyItems().get(), held.get());
    QCOMPARE(held->size(), 6);
}

void TestLocalStoreHistory::addToHistoryKeepsCountsAndClearsTombstones()
{
    test::StoreFixture f;
    QVERIFY(insertHistory(f, QStringLiteral("Baker's yeast"), 20240101, 20240301, 4));
    QVERIFY(f.exec("INSERT INTO DeletedHistoryItems (ItemName, DeletedDate) VALUES ('Baker''s yeast', 20240201), "
                   "('Salt', 20240201), ('Salt', 20240202), ('salt', 20240203)"));
    f.store->addToHistoryFromString(QStringLiteral("Baker's yeast"));
    QCOMPARE(f.text("SELECT FirstPurchaseDate || ':' || LastPurchaseDate || ':' || TotalPurchases || ':' || "
                    "CreationDate FROM ShoppingListItemHistory WHERE ItemName = 'Baker''s yeast'"),
             QStringLiteral("20240101:20240301:4:20240101"));
    QCOMPARE(f.count("SELECT COUNT(*) FROM DeletedHistoryItems WHERE ItemName = 'Baker''s yeast'"), 0);

    // The Item below is built from its key without a name, so "Salt" has to come from this row.
    QVERIFY(f.exec("INSERT INTO ShoppingLists (ShoppingListId, DeviceId, ShoppingListName) VALUES (1, 'A', 'L');"
                   "INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId, ItemName) VALUES (2, 1, 'A', "
                   "'Salt')"));
    const ShoppingList list(1, QStringLiteral("A"), *f.db);
    f.store->addToHistory(std::make_shared<Item>(2, list, *f.db));
    QCOMPARE(f.text("SELECT FirstPurchaseDate || ':' || LastPurchaseDate || ':' || TotalPurchases || ':' || "
                    "PurchasesSinceSync || ':' || CreationDate FROM ShoppingListItemHistory WHERE ItemName = 'Salt'"),
             QStringLiteral("0:0:0:0:20240515"));
    QCOMPARE(f.count("SELECT COUNT(*) FROM DeletedHistoryItems WHERE ItemName = 'Salt'"), 0);
    // Tombstones are matched by exact name: both rows for Salt go, the one for salt stays.
    QCOMPARE(f.count("SELECT COUNT(*) FROM DeletedHistoryItems WHERE ItemName = 'salt'"), 1);
    f.store->addToHistoryFromString(QStringLiteral("Salt"));
    QCOMPARE(f.count("SELECT COUNT(*) FROM ShoppingListItemHistory WHERE ItemName = 'Salt'"), 1);
}

// Removal matches the exact name, so milk survives the removal of Milk. A tombstone dated by the
// store's clock is written even for a name that had no history row.
void TestLocalStoreHistory::removeHistoryItemLeavesTombstone()
{
    test::StoreFixture f;
    QVERIFY(insertHistory(f, QStringLiteral("Milk"), 0, 0, 0));
    QVERIFY(insertHistory(f, QStringLiteral("milk"), 0, 0, 0));
    QVERIFY(insertHistory(f, QStringLiteral("O'Hara's tea"), 0, 0, 0));
    f.store->searchItemsFromHistory();
    f.store->removeHistoryItem(QStringLiteral("Milk"));
    f.store->removeHistoryItem(QStringLiteral("O'Hara's tea"));
    f.store->removeHistoryItem(QStringLiteral("Never there"));
    QCOMPARE(*f.store->historyItems(), QStringList{"milk"});
    QCOMPARE(f.text("SELECT group_concat(ItemName, ',') FROM ShoppingListItemHistory"), QStringLiteral("milk"));
    QCOMPARE(f.text("SELECT group_concat(ItemName || ':' || DeletedDate, ',') FROM DeletedHistoryItems"),
             QStringLiteral("Milk:20240515,O'Hara's tea:20240515,Never there:20240515"));
    // Tombstones are not unique by name: removing Milk again adds a second row.
    f.store->removeHistoryItem(QStringLiteral("Milk"));
    QCOMPARE(f.count("SELECT COUNT(*) FROM DeletedHistoryItems WHERE ItemName = 'Milk'"), 2);
}

void TestLocalStoreHistory::failureInsideRemoveHistoryItemLeavesDatabase()
{
    test::StoreFixture f;
    QVERIFY(insertHistory(f, QStringLiteral("Milk"), 0, 0, 0));
    // ABORT undoes the failing statement but leaves an open transaction open, so whatever was
    // written before it disappears only if the store rolls back.
    QVERIFY(f.exec("CREATE TRIGGER injected BEFORE DELETE ON ShoppingListItemHistory "
                   "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    f.store->searchItemsFromHistory();
    const QString before = f.snapshot();
    try {
        f.store->removeHistoryItem(QStringLiteral("Milk"));
        QFAIL("the injected failure was not raised");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(),
                 QStringLiteral("Error: failed to delete from database with message 'injected failure'."));
    }
    QCOMPARE(f.snapshot(), before);
    // The shared list must also still show the name, in step with the table.
    QCOMPARE(*f.store->historyItems(), QStringList{"Milk"});
}

QTEST_GUILESS_MAIN(TestLocalStoreHistory)
#include "test_localstore_history.moc"
