#include "StoreFixture.h"
#include "store/DatabaseError.h"
#include "store/InternalDate.h"

#include <QtTest>

using namespace mvt;

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void legacyUpgradeRunsOnce();
    void halfUpgradedDatabaseIsCompleted();
    void unfinishedUpgradeStopsAndChangesNothing_data();
    void unfinishedUpgradeStopsAndChangesNothing();
    void itemsAreLookedUpByTheirKeyIndex_data();
    void itemsAreLookedUpByTheirKeyIndex();
    void currentVersionGetsMissingHistoryTombstones();
    void earlierHistoryTakesServiceVersions();
    void newDatabaseMakesItsOwnDeviceIdOnce();
    void earlierDatabaseKeepsItsRecordsDeviceId_data();
    void earlierDatabaseKeepsItsRecordsDeviceId();
    void deviceIdThatCannotBeKeptIsAFailure();
    void idCounterAdvances();
    void idCounterWithoutRowContinuesAfterLargestId();
    void openFailureCarriesText();
    void failedTransactionLeavesDatabaseAsItWas();
    void innerFailureRollsBackItsSavepointOnly();
    void refusedCommitRollsBack();
};

void TestDatabase::legacyUpgradeRunsOnce()
{
    QTemporaryDir dir;
    auto db = test::databaseFromSchema(dir, QStringLiteral("tests/fixtures/legacy-schema.sql"));
    QVERIFY(db);
    // One message is due for each column the upgrade adds: Ordering on ShoppingListItems and
    // CreationDate on ShoppingListItemHistory.
    QTest::ignoreMessage(QtInfoMsg, "Field inserted");
    QTest::ignoreMessage(QtInfoMsg, "Field inserted");
    db->upgradeSchema();
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM Version WHERE DBVersion = '2.0.0'"), 1);
    // Every history row, whatever its purchase days, is stamped with today.
    Statement stamped(db->handle(), "SELECT COUNT(*) FROM ShoppingListItemHistory WHERE CreationDate = ?");
    stamped.bind(1, InternalDate().getDateAsInteger());
    QVERIFY(stamped.next());
    QCOMPARE(stamped.columnInt(0), 2);
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM pragma_table_info('ShoppingListItems') "
                                 "WHERE name = 'Ordering'"),
             1);
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM DeletedHistoryItems"), 0);

    // The second call must find the version already recorded: no message is announced for it and
    // no second Version row may appear.
    db->upgradeSchema();
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM Version"), 1);
}

void TestDatabase::halfUpgradedDatabaseIsCompleted()
{
    QTemporaryDir dir;
    auto db = test::databaseFromSchema(dir, QStringLiteral("tests/fixtures/legacy-schema.sql"));
    QVERIFY(db);
    // Adding one of the two columns by hand imitates an upgrade that stopped halfway. The upgrade
    // has to look at the columns present, since SQLite refuses to add a column twice; only
    // CreationDate is left to add, hence the single message below.
    QCOMPARE(sqlite3_exec(db->handle(), "ALTER TABLE ShoppingListItems ADD COLUMN Ordering INTEGER", nullptr, nullptr,
                          nullptr),
             SQLITE_OK);
    QTest::ignoreMessage(QtInfoMsg, "Field inserted");
    db->upgradeSchema();
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM pragma_table_info('ShoppingListItemHistory') "
                                 "WHERE name = 'CreationDate'"),
             1);
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM Version"), 1);
}

void TestDatabase::unfinishedUpgradeStopsAndChangesNothing_data()
{
    QTest::addColumn<QByteArray>("schema");
    QTest::addColumn<QString>("missingTable");
    QTest::newRow("empty file") << QByteArray() << "ShoppingListItems";
    // Here the first step succeeds and the second fails, so the column already added to
    // ShoppingListItems has to be taken back. With the empty file the very first step fails.
    QTest::newRow("no history table")
        << QByteArray("CREATE TABLE ShoppingListItems (ItemId INTEGER, ShoppingListId INTEGER, DeviceId TEXT);"
                      "INSERT INTO ShoppingListItems VALUES (1, 2, 'a');")
        << "ShoppingListItemHistory";
}

// A file without the tables the upgrade changes is no database of the program: it is called damaged before
// any step runs, and the user's file stays as it was.
void TestDatabase::unfinishedUpgradeStopsAndChangesNothing()
{
    QFETCH(QByteArray, schema);
    QFETCH(QString, missingTable);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Morvantdb.sql"));
    if (!schema.isEmpty()) {
        Database made(path);
        QCOMPARE(sqlite3_exec(made.handle(), schema.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    } else {
        QFile empty(path);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    Database db(path);
    try {
        db.upgradeSchema();
        QFAIL("the upgrade of a database without its tables succeeded");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(),
                 QStringLiteral("Error: failed to unload with message 'no such table: %1'.").arg(missingTable));
        QCOMPARE(error.cause(), DatabaseError::Cause::Damaged);
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestDatabase::itemsAreLookedUpByTheirKeyIndex_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<int>("upgradeMessages");
    // The number is how many columns the upgrade adds, one message for each. The current schema
    // needs none, so its index has to be created even when no column is missing.
    QTest::newRow("legacy database") << "tests/fixtures/legacy-schema.sql" << 2;
    QTest::newRow("current database of an earlier release") << "resources/seed/schema.sql" << 0;
}

// A database of an earlier release gets the index at its next start.
void TestDatabase::itemsAreLookedUpByTheirKeyIndex()
{
    QFETCH(QString, schema);
    QFETCH(int, upgradeMessages);
    QTemporaryDir dir;
    auto db = test::databaseFromSchema(dir, schema);
    QVERIFY(db);
    // Both databases start without the index, so finding it later proves that upgradeSchema() made
    // it; IF EXISTS covers a schema that never had it.
    QCOMPARE(sqlite3_exec(db->handle(), "DROP INDEX IF EXISTS ShoppingListItemsKey", nullptr, nullptr, nullptr),
             SQLITE_OK);
    for (int k = 0; k < upgradeMessages; ++k)
        QTest::ignoreMessage(QtInfoMsg, "Field inserted");
    db->upgradeSchema();
    // The query is only planned, not run, so no matching row is needed. Column 3 of the plan is
    // SQLite's description of the step, which names the index it uses.
    Statement plan(db->handle(), "EXPLAIN QUERY PLAN SELECT Completed FROM ShoppingListItems "
                                 "WHERE ItemId = 7 AND ShoppingListId = 1 AND DeviceId = 'A'");
    QVERIFY(plan.next());
    QVERIFY2(plan.columnText(3).contains(QLatin1String("ShoppingListItemsKey")), qPrintable(plan.columnText(3)));
}

void TestDatabase::currentVersionGetsMissingHistoryTombstones()
{
    QTemporaryDir dir;
    auto db = test::seededDatabase(dir);
    QVERIFY(db);
    // The version already reads 2.0.0, so the table can return only if upgradeSchema() checks for
    // it whatever the version says.
    QCOMPARE(sqlite3_exec(db->handle(), "DROP TABLE DeletedHistoryItems", nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM Version WHERE DBVersion = '2.0.0'"), 1);
    db->upgradeSchema();
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'DeletedHistoryItems'"), 1);
    // The insert shows that the recreated table has the columns a tombstone needs, not just the
    // right name.
    QCOMPARE(sqlite3_exec(db->handle(), "INSERT INTO DeletedHistoryItems (ItemName, DeletedDate) VALUES ('Milk', 1)",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM Version"), 1);
}

// A database of this version from before history names kept the service's version: its rows keep
// no version (unknown), and the table of the history message's number is made.
void TestDatabase::earlierHistoryTakesServiceVersions()
{
    QTemporaryDir dir;
    auto db = test::seededDatabase(dir);
    QVERIFY(db);
    QCOMPARE(sqlite3_exec(db->handle(),
                          "ALTER TABLE ShoppingListItemHistory DROP COLUMN SyncVersion;"
                          "ALTER TABLE DeletedHistoryItems DROP COLUMN SyncVersion; DROP TABLE HistoryMessage;"
                          "INSERT INTO ShoppingListItemHistory (ItemName, FirstPurchaseDate, LastPurchaseDate, "
                          "TotalPurchases, PurchasesSinceSync, CreationDate) VALUES ('Milk', 0, 0, 0, 0, 20240101);"
                          "INSERT INTO DeletedHistoryItems (ItemName, DeletedDate) VALUES ('Eggs', 20240102)",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    db->upgradeSchema();
    db->upgradeSchema();
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM ShoppingListItemHistory WHERE ItemName = 'Milk' AND "
                                 "SyncVersion IS NULL"),
             1);
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM DeletedHistoryItems WHERE ItemName = 'Eggs' AND "
                                 "SyncVersion IS NULL"),
             1);
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM HistoryMessage"), 0);
}

namespace {
// What earlier releases derived from this computer; a new database must not take it.
const QString kEarlierDeviceId = QStringLiteral("0123456789ab");
} // namespace

void TestDatabase::newDatabaseMakesItsOwnDeviceIdOnce()
{
    QTemporaryDir first;
    QTemporaryDir second;
    // Counts the calls to the callback that supplies the earlier identifier; a new database must
    // make its own without asking for it.
    int asked = 0;
    const auto earlier = [&asked] {
        ++asked;
        return kEarlierDeviceId;
    };
    QString kept;
    {
        // The block closes the first connection, so that the reopening further down reads the
        // identifier from the file and not from memory.
        auto db = test::seededDatabase(first);
        QVERIFY(db);
        db->loadDeviceIdentifier(earlier);
        kept = db->deviceIdentifier();
    }
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{12}$")).match(kept).hasMatch(), qPrintable(kept));
    QCOMPARE(asked, 0);
    auto other = test::seededDatabase(second);
    QVERIFY(other);
    other->loadDeviceIdentifier(earlier);
    // Two databases made on the same computer must differ, so the identifier belongs to the file
    // and not to the machine.
    QVERIFY(other->deviceIdentifier() != kept);
    QVERIFY(other->deviceIdentifier() != kEarlierDeviceId);

    Database reopened(first.filePath(QStringLiteral("test.sql")));
    reopened.upgradeSchema();
    reopened.loadDeviceIdentifier(earlier);
    QCOMPARE(reopened.deviceIdentifier(), kept);
    // A single row shows that loading again read the stored identifier instead of adding another.
    QCOMPARE(test::queryInt(reopened, "SELECT COUNT(*) FROM Device"), 1);
}

void TestDatabase::earlierDatabaseKeepsItsRecordsDeviceId_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<int>("upgradeMessages");
    QTest::newRow("database of the first release") << "tests/fixtures/legacy-schema.sql" << 2;
    QTest::newRow("database of the previous release") << "resources/seed/schema.sql" << 0;
}

// Once kept, the identifier no longer follows the computer's: a changed machine id changes nothing.
void TestDatabase::earlierDatabaseKeepsItsRecordsDeviceId()
{
    QFETCH(QString, schema);
    QFETCH(int, upgradeMessages);
    QTemporaryDir dir;
    {
        auto db = test::databaseFromSchema(dir, schema);
        QVERIFY(db);
        // Without the Device table the file looks like one from before identifiers were kept. The
        // upgrade has to supply the table, and the load then takes the callback's identifier
        // instead of making a new one.
        QCOMPARE(sqlite3_exec(db->handle(), "DROP TABLE IF EXISTS Device", nullptr, nullptr, nullptr), SQLITE_OK);
        for (int k = 0; k < upgradeMessages; ++k)
            QTest::ignoreMessage(QtInfoMsg, "Field inserted");
        db->upgradeSchema();
        db->loadDeviceIdentifier([] { return kEarlierDeviceId; });
        QCOMPARE(db->deviceIdentifier(), kEarlierDeviceId);
    }
    Database reopened(dir.filePath(QStringLiteral("test.sql")));
    reopened.upgradeSchema();
    // The callback now offers a different identifier, as a changed computer would; the stored one
    // has to win.
    reopened.loadDeviceIdentifier([] { return QStringLiteral("fedcba987654"); });
    QCOMPARE(reopened.deviceIdentifier(), kEarlierDeviceId);
}

void TestDatabase::deviceIdThatCannotBeKeptIsAFailure()
{
    QTemporaryDir dir;
    auto db = test::seededDatabase(dir);
    QVERIFY(db);
    // The trigger makes the insert into Device fail, and the text given to RAISE becomes the
    // SQLite error message that the exception carries.
    QCOMPARE(sqlite3_exec(db->handle(),
                          "CREATE TRIGGER Refuse BEFORE INSERT ON Device BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    try {
        db->loadDeviceIdentifier([] { return kEarlierDeviceId; });
        QFAIL("an identifier that was not kept was taken");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(), QStringLiteral("Error: failed to insert into the database with message 'disk full'."));
    }
    // The identifier must stay empty after the failure; records written under one that was not
    // stored would no longer match at the next start.
    QVERIFY(db->deviceIdentifier().isEmpty());
}

void TestDatabase::idCounterAdvances()
{
    QTemporaryDir dir;
    auto db = test::databaseFromSchema(dir, QStringLiteral("tests/fixtures/legacy-schema.sql"));
    QVERIFY(db);
    QCOMPARE(db->updateLastId(), 42);
    QCOMPARE(db->updateLastId(), 43);
    QCOMPARE(db->updateLastId(), 44);
    // updateLastId() stores the number it returns, so the last id handed out, 44, is also the one
    // in the table.
    QCOMPARE(test::queryInt(*db, "SELECT LastId FROM TableIds"), 44);
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM TableIds"), 1);
}

void TestDatabase::idCounterWithoutRowContinuesAfterLargestId()
{
    QTemporaryDir dir;
    auto db = test::seededDatabase(dir);
    QVERIFY(db);
    // With the counter row gone, the next id has to come from the records: the larger of recipe 7
    // and item 12, plus one, is 13. The second call gives 14 from the row the first one created,
    // which is why the table ends with one row.
    QCOMPARE(sqlite3_exec(db->handle(),
                          "DELETE FROM TableIds; INSERT INTO Recipes (RecipeId, DeviceId) VALUES (7, 'a');"
                          "INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId) VALUES (12, 3, 'a');",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    QCOMPARE(db->updateLastId(), 13);
    QCOMPARE(db->updateLastId(), 14);
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM TableIds"), 1);
}

void TestDatabase::openFailureCarriesText()
{
    try {
        // SQLite creates a missing file but not a missing folder, so the constructor throws. Only
        // the start of the text is compared, as the rest is SQLite's own wording.
        Database db(QStringLiteral("/nonexistent-folder/x/Morvantdb.sql"));
        QFAIL("opening a database in a missing folder succeeded");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.text().startsWith(QStringLiteral("Failed to open database with message '")),
                 qPrintable(error.text()));
    }
}

void TestDatabase::failedTransactionLeavesDatabaseAsItWas()
{
    QTemporaryDir dir;
    auto db = test::seededDatabase(dir);
    QVERIFY(db);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db->inTransaction([&] {
        // This row is written successfully before the failure, so the count of 0 below can come
        // only from a rollback.
        Statement insert(db->handle(), "INSERT INTO Filters (CategoryName) VALUES ('kept?')");
        QVERIFY(insert.run());
        // Constructing the statement is enough to throw, because SQLite looks up the table when it
        // prepares the SQL.
        Statement broken(db->handle(), "INSERT INTO NoSuchTable VALUES (1)");
    }));
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM Filters"), 0);
}

// Each part of a transaction is a savepoint: a failed part leaves nothing of itself, and what runs once
// the rows are committed runs only for the parts that stayed, and only after the commit.
void TestDatabase::innerFailureRollsBackItsSavepointOnly()
{
    QTemporaryDir dir;
    auto db = test::seededDatabase(dir);
    QVERIFY(db);
    QStringList done;
    const auto insert = [&](const char *name) {
        Statement statement(db->handle(), "INSERT INTO Filters (CategoryName) VALUES (?)");
        statement.bind(1, QString::fromLatin1(name));
        QVERIFY(statement.run());
        // The action is queued beside the row it belongs to, so the names in done can be compared
        // with the rows that survive. Capturing the bare pointer works because each name is a
        // string literal.
        db->afterCommit([&done, name] { done << QString::fromLatin1(name); });
    };
    db->inTransaction([&] {
        db->inTransaction([&] { insert("first"); });
        // The macro catches the exception inside the outer transaction, which therefore carries on
        // and can still commit.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db->inTransaction([&] {
            insert("failed");
            // This part finishes without error, yet it lies inside one that fails, so its row and
            // its action must go as well.
            db->inTransaction([&] { insert("failed inner"); });
            Statement broken(db->handle(), "INSERT INTO NoSuchTable VALUES (1)");
        }));
        db->inTransaction([&] { insert("third"); });
        QVERIFY(done.isEmpty());
    });
    // Four rows were inserted and two stay, their actions running in the order they were queued.
    QCOMPARE(done, (QStringList{"first", "third"}));
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM Filters"), 2);
    // A failure that reaches the outermost transaction drops everything, actions included.
    done.clear();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db->inTransaction([&] {
        db->inTransaction([&] { insert("lost"); });
        throw DatabaseError(QStringLiteral("stop"));
    }));
    QVERIFY(done.isEmpty());
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM Filters"), 2);
    // With no transaction open there is no commit to wait for, so the action runs at once.
    db->afterCommit([&done] { done << QStringLiteral("outside"); });
    QCOMPARE(done, QStringList{"outside"});
}

// A deferred foreign key is checked only at the commit, which SQLite then refuses and keeps open.
void TestDatabase::refusedCommitRollsBack()
{
    QTemporaryDir dir;
    auto db = test::seededDatabase(dir);
    QVERIFY(db);
    QCOMPARE(sqlite3_exec(db->handle(),
                          "PRAGMA foreign_keys = ON; CREATE TABLE Parent (Id INTEGER PRIMARY KEY);"
                          "CREATE TABLE Child (ParentId INTEGER REFERENCES Parent (Id) DEFERRABLE INITIALLY DEFERRED)",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    try {
        db->inTransaction([&] {
            Statement orphan(db->handle(), "INSERT INTO Child (ParentId) VALUES (7)");
            QVERIFY(orphan.run());
        });
        QFAIL("the refused commit was reported as success");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(), QStringLiteral("Error: failed to unload with message 'FOREIGN KEY constraint failed'."));
    }
    // Autocommit is on again only when no transaction is open. Had the rollback been left out, the
    // next BEGIN on this connection would be refused.
    QVERIFY2(sqlite3_get_autocommit(db->handle()), "the refused transaction is still open");
    QCOMPARE(test::queryInt(*db, "SELECT COUNT(*) FROM Child"), 0);

    // The same connection must still be usable after the refusal, and this row must really reach
    // the file.
    db->inTransaction([&] {
        Statement insert(db->handle(), "INSERT INTO Filters (CategoryName) VALUES ('kept')");
        QVERIFY(insert.run());
    });
    // Closing first means the count comes from what was written to disk.
    db.reset();
    Database reopened(dir.filePath(QStringLiteral("test.sql")));
    QCOMPARE(test::queryInt(reopened, "SELECT COUNT(*) FROM Filters"), 1);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
