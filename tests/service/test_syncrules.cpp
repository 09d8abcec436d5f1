#include "Messages.h"
#include "ServiceProcess.h"
#include "SyncCalls.h"
#include "SyncScenario.h"
#include "service/MessageReader.h"
#include "service/ServiceDatabase.h"
#include "service/SyncHandler.h"

#include <sqlite3.h>

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace mvt;
using namespace mvt::test;

// The synchronization rules as the program meets them: its client posts, its parser reads.
class TestSyncRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void phase1_data();
    void phase1();
    void deleteTombstonesOnTheServer();
    void paging_data();
    void paging();
    void pagingSkipsWhatTheDeviceSent();
    void shopListsRoundTrip();
    void historyMerge();
    void historyMessageSentAgain_data();
    void historyMessageSentAgain();
    void historyVersionsOverDays_data();
    void historyVersionsOverDays();
    void olderFileNumbersItsHistory();
    void phase2_data();
    void phase2();
    void endOfSession();
    void foreignSession();
    void badIdFailsTheWholeMessage_data();
    void badIdFailsTheWholeMessage();
    void malformedMessageChangesNothing();

private:
    SyncCalls newAccount();

    // Declared before m_service on purpose of order: members are destroyed in reverse, so the
    // service object goes before the directory that holds its database.
    QTemporaryDir m_dir;
    std::unique_ptr<ServiceProcess> m_service;
    // Number of the last account made. It only grows, which keeps account names unique within the
    // one database.
    int m_accounts = 0;
};

// Runs once before the tests. A failure here makes Qt Test skip the test functions, so they may
// rely on a started service.
void TestSyncRules::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before the service is created and started, so that the environment is in place by then.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
    // The page size of 5 is what the remainders expected in paging_data() and
    // pagingSkipsWhatTheDeviceSent() are worked out from. Changing it means working those out
    // again.
    m_service = std::make_unique<ServiceProcess>(m_dir.filePath(QStringLiteral("service.sqlite")),
                                                 QStringList{QStringLiteral("--page-size"), QStringLiteral("5"),
                                                             QStringLiteral("--key-max-age"), QStringLiteral("0")});
    QVERIFY(m_service->start());
}

void TestSyncRules::cleanupTestCase()
{
    QVERIFY(m_service->terminate());
}

// Registers a fresh account with the service and returns calls that log in with it. The first
// account is cook-1 with "pass word 1", the second cook-2 with "pass word 2".
SyncCalls TestSyncRules::newAccount()
{
    // The counter is raised here, and the password on the next line reads the raised value, so the
    // two lines must keep their order.
    const QString name = QStringLiteral("cook-%1").arg(++m_accounts);
    const QString password = QStringLiteral("pass word %1").arg(m_accounts);
    // QVERIFY leaves the function with a plain return, which a function with a result cannot do,
    // so a failure ends the whole run instead.
    if (m_service->addAccount(name, password) != 0)
        qFatal("account %s could not be added", qPrintable(name));
    return SyncCalls(name, password);
}

// In a conflict reply the first letter is the device's change and the second the server's: MD
// means modified here, deleted there. The server's copy comes back in just the rows where the
// device's version is behind a live record, those with offset -1.
void TestSyncRules::phase1_data()
{
    QTest::addColumn<QString>("server");   // missing, live or tombstone
    QTest::addColumn<QString>("status");   // what the device sends
    QTest::addColumn<int>("offset");       // the device's version minus the server's
    QTest::addColumn<QString>("expected"); // status of the reply
    QTest::addColumn<QString>("version");  // "sv", "0" or "new"
    QTest::addColumn<bool>("copy");        // the reply brings the server's copy

    QTest::newRow("U, live, same version") << "live"
                                           << "U" << 0 << "U"
                                           << "sv" << false;
    QTest::newRow("U, live, server newer") << "live"
                                           << "U" << -1 << "MS"
                                           << "sv" << true;
    QTest::newRow("U, tombstone") << "tombstone"
                                  << "U" << 0 << "D"
                                  << "sv" << false;
    // The device claims version 3 of a record the service does not have. The reply answers with
    // version 0, not with the 3 it was sent.
    QTest::newRow("U, missing") << "missing"
                                << "U" << 3 << "M"
                                << "0" << false;
    QTest::newRow("U, live, server older") << "live"
                                           << "U" << 1 << "M"
                                           << "sv" << false;
    QTest::newRow("M, missing") << "missing"
                                << "M" << 0 << "M"
                                << "0" << false;
    QTest::newRow("M, live, same version") << "live"
                                           << "M" << 0 << "M"
                                           << "sv" << false;
    QTest::newRow("M, live, server older") << "live"
                                           << "M" << 1 << "M"
                                           << "sv" << false;
    QTest::newRow("M, live, server newer: conflict") << "live"
                                                     << "M" << -1 << "MM"
                                                     << "sv" << true;
    QTest::newRow("M, tombstone: conflict") << "tombstone"
                                            << "M" << 0 << "MD"
                                            << "sv" << false;
    // An accepted deletion is itself a change, so the reply carries a version above the one
    // deleted. The tombstone row below shows that deleting again does not raise it further.
    QTest::newRow("D, live, same version") << "live"
                                           << "D" << 0 << "D"
                                           << "new" << false;
    QTest::newRow("D, live, server newer: conflict") << "live"
                                                     << "D" << -1 << "DM"
                                                     << "sv" << true;
    QTest::newRow("D, tombstone") << "tombstone"
                                  << "D" << 0 << "D"
                                  << "sv" << false;
    QTest::newRow("D, missing") << "missing"
                                << "D" << 0 << "D"
                                << "0" << false;
}

// Brings the server's record into the state the row names, sends one phase 1 message for it, and
// compares the single reply. Throughout, sv is the server's current version, and it stays 0 when
// the record is missing.
void TestSyncRules::phase1()
{
    QFETCH(QString, server);
    QFETCH(QString, status);
    QFETCH(int, offset);
    QFETCH(QString, expected);
    QFETCH(QString, version);
    QFETCH(bool, copy);

    const SyncCalls calls = newAccount();
    const QString id = QStringLiteral("17,a1b2c3d4e5f6");
    int sv = 0;
    if (server != QLatin1String("missing")) {
        // Two stored versions, so that "server newer" has an older version to send.
        QCOMPARE(storeRecipes(calls, {id}).size(), 1);
        ResponseParser parser;
        // Sending version 0 makes the device older than the server, so the reply tells the stored
        // version. The call also opens the session that phase 2 below needs.
        QVERIFY(calls.phase(1, Messages::recipes({Messages::recipe(id, 0, "U")}), parser).success());
        const int first = parser.recipes().constLast().syncVersion();
        // Dropped so that the last record read after phase 2 is the reply to phase 2 and not this
        // one.
        parser.recipes().clear();
        // Sent with the version just learned, because phase 2 leaves a record alone when the sent
        // version is behind the server's.
        QVERIFY(calls.phase(2, Messages::recipes({Messages::fullRecipe(id, first, "Bread")}), parser).success());
        sv = parser.recipes().constLast().syncVersion();
        QVERIFY2(sv > first, qPrintable(QString::number(sv)));
        calls.endSession(parser);
        if (server == QLatin1String("tombstone")) {
            ResponseParser deleting;
            QVERIFY(askOnce(calls, Messages::recipes({Messages::recipe(id, sv, "D")}), deleting).success());
            // From here on sv is the tombstone's version, which is higher than that of the record
            // deleted. Offset 0 in the tombstone rows therefore means the device already has the
            // tombstone's version.
            sv = deleting.recipes().constLast().syncVersion();
        }
    }

    ResponseParser parser;
    // With sv 2 and offset -1 the device sends 1; for a missing record sv is 0, so offset 3 sends
    // 3. The lower bound keeps a negative version out of the message.
    const int clientVersion = std::max(0, sv + offset);
    const WSResponse response =
        calls.phase(1, Messages::recipes({Messages::recipe(id, clientVersion, status)}), parser);
    QVERIFY2(response.success(), qPrintable(response.message()));
    QVERIFY(!parser.sessionId().isEmpty());
    QCOMPARE(parser.recipes().size(), 1);
    // A reference into the parser's list, so the list must not be cleared before the last check on
    // the reply.
    const RecipeData &reply = parser.recipes().constFirst();
    QCOMPARE(reply.primaryKey(), 17);
    QCOMPARE(reply.deviceId(), QStringLiteral("a1b2c3d4e5f6"));
    QCOMPARE(reply.modifiedSinceSync().value_or(QString()), expected);
    if (version == QLatin1String("sv"))
        QCOMPARE(reply.syncVersion(), sv);
    else if (version == QLatin1String("0"))
        QCOMPARE(reply.syncVersion(), 0);
    else
        QVERIFY2(reply.syncVersion() > sv, qPrintable(QString::number(reply.syncVersion())));
    // The name serves as the sign of a full copy: it must be there when the row expects one and
    // absent otherwise, not merely empty.
    QCOMPARE(reply.name().has_value(), copy);
    if (copy) {
        QCOMPARE(*reply.name(), QStringLiteral("Bread"));
        // The ampersand has to survive being escaped in the message and read back.
        QCOMPARE(reply.prep().value_or(QString()), QStringLiteral("Mix & bake"));
        QCOMPARE(reply.ingredients().size(), 1);
        QCOMPARE(reply.ingredients().constFirst().quantity().value_or(QString()), QStringLiteral("200 g"));
        QCOMPARE(reply.categories(), QStringList({QStringLiteral("Bread"), QStringLiteral("Easy")}));
    }
    QVERIFY(calls.endSession(parser).success());
}

void TestSyncRules::deleteTombstonesOnTheServer()
{
    const SyncCalls calls = newAccount();
    const QString id = QStringLiteral("3,dev1");
    // This version stays in use after the deletion. By then it is older than the tombstone's, as
    // it would be on a device that has not synchronized since.
    const int v = storeRecipes(calls, {id}).constFirst();
    ResponseParser deleting;
    QVERIFY(askOnce(calls, Messages::recipes({Messages::recipe(id, v, "D")}), deleting).success());
    // Another device that still holds the recipe unchanged is told to delete it.
    ResponseParser other;
    QVERIFY(askOnce(calls, Messages::recipes({Messages::recipe(id, v, "U")}), other).success());
    QCOMPARE(other.recipes().constFirst().modifiedSinceSync().value_or(QString()), QStringLiteral("D"));
    // And a new device gets nothing of it.
    ResponseParser fresh;
    QVERIFY(askOnce(calls, Messages::recipesPage(), fresh).success());
    QVERIFY(fresh.recipes().isEmpty());
    // The tombstone is not counted in the remainder either; otherwise a new device would go on
    // asking for a record it never gets.
    QCOMPARE(fresh.remainRecipes(), QStringLiteral("0"));
}

// The remainder is what is left after the page just sent. With pages of 5, twelve records leave 12
// - 5 = 7, then 7 - 5 = 2, and the last two fit, leaving 0. Exactly five records fill one page and
// need no empty second one.
void TestSyncRules::paging_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("remains");
    QTest::newRow("none") << 0 << QStringList{"0"};
    QTest::newRow("one page") << 5 << QStringList{"0"};
    QTest::newRow("twelve in three pages") << 12 << QStringList{"7", "2", "0"};
}

void TestSyncRules::paging()
{
    QFETCH(int, records);
    QFETCH(QStringList, remains);
    const SyncCalls calls = newAccount();
    QStringList ids;
    for (int i = 1; i <= records; ++i)
        ids << QStringLiteral("%1,oldMac").arg(i);
    // With no records there is nothing to store, and the loop below still asks once and expects
    // the remainder "0".
    if (records > 0)
        QVERIFY(!storeRecipes(calls, ids).contains(-1));

    // A new device asks page after page while the remainder is not 0, as the engine does.
    ResponseParser parser;
    QStringList seenRemains;
    QStringList received;
    // The first page has to be asked for before any remainder is known, hence the test at the end.
    // The limit of 10 pages turns a remainder that never reaches 0 into a failed comparison
    // instead of an endless loop.
    do {
        parser.resetParser();
        const WSResponse response = calls.phase(1, Messages::recipesPage(), parser);
        QVERIFY2(response.success(), qPrintable(response.message()));
        seenRemains << parser.remainRecipes();
        if (parser.remainRecipes() != QLatin1String("0"))
            QVERIFY2(!parser.recipes().isEmpty(), "a page with a remainder is never empty");
        for (const RecipeData &record : parser.recipes()) {
            // The device has sent none of these records, so each one must come as the server's
            // change with its full copy.
            QCOMPARE(record.modifiedSinceSync().value_or(QString()), QStringLiteral("MS"));
            QCOMPARE(record.name().value_or(QString()), QStringLiteral("Bread"));
            received << QStringLiteral("%1,%2").arg(record.primaryKey()).arg(record.deviceId());
        }
        // Cleared so that the next pass reads its own page and does not count these records twice.
        parser.recipes().clear();
    } while (parser.remainRecipes() != QLatin1String("0") && seenRemains.size() < 10);
    QCOMPARE(seenRemains, remains);
    // Compares order as well as content, so a record sent twice, left out or moved fails. The
    // order is by number, with 2 before 10, where sorting the ids as text would put 10 first.
    QCOMPARE(received, ids);
    // The shopping lists have their own remainder, untouched by the recipe pages.
    QVERIFY(parser.remainShoppingLists().isEmpty());
    QVERIFY(calls.endSession(parser).success());
}

// Records the device named earlier in the session must be left out of the pages and out of the
// remainder. The parser is shared by all calls here, because that knowledge belongs to the
// session.
void TestSyncRules::pagingSkipsWhatTheDeviceSent()
{
    const SyncCalls calls = newAccount();
    QStringList ids;
    for (int i = 1; i <= 12; ++i)
        ids << QStringLiteral("%1,oldMac").arg(i);
    // The versions stand in the order of the ids, so one index serves both lists: index 0 is
    // record 1, index 5 record 6 and index 11 record 12.
    const QList<int> versions = storeRecipes(calls, ids);
    ResponseParser parser;
    QVERIFY(calls
                .phase(1,
                       Messages::recipes({Messages::recipe(ids.at(0), versions.at(0), "U"),
                                          Messages::recipe(ids.at(5), versions.at(5), "U"),
                                          Messages::recipe(ids.at(11), versions.at(11), "U")}),
                       parser)
                .success());
    // The replies to the three named records must go first, or they would be counted as paged
    // records and fail the check on their keys.
    parser.recipes().clear();
    QStringList remains;
    int received = 0;
    // Two pages are expected. The third pass lets a surplus page show up in the comparison, and
    // the bound ends the loop even if the remainder stays above 0.
    for (int page = 0; page < 3; ++page) {
        QVERIFY(calls.phase(1, Messages::recipesPage(), parser).success());
        remains << parser.remainRecipes();
        received += static_cast<int>(parser.recipes().size());
        for (const RecipeData &record : parser.recipes())
            QVERIFY(record.primaryKey() != 1 && record.primaryKey() != 6 && record.primaryKey() != 12);
        parser.recipes().clear();
        if (parser.remainRecipes() == QLatin1String("0"))
            break;
    }
    // Of the 12 records 3 were named, which leaves 9: a page of 5 with 4 remaining, then a page of
    // 4 with none.
    QCOMPARE(remains, QStringList({"4", "0"}));
    QCOMPARE(received, 9);
    calls.endSession(parser);
}

// Takes a new list through both phases as one device, then reads it back as another. Phase 1
// announces the list and opens the session; phase 2 brings its content.
void TestSyncRules::shopListsRoundTrip()
{
    const SyncCalls calls = newAccount();
    const QString id = QStringLiteral("8,a1b2c3d4e5f6");
    ResponseParser parser;
    QVERIFY(calls.phase(1, Messages::shopLists({Messages::shopList(id, 0, "M")}), parser).success());
    QCOMPARE(parser.shoppingLists().size(), 1);
    QCOMPARE(parser.shoppingLists().constFirst().modifiedSinceSync().value_or(QString()), QStringLiteral("M"));
    parser.shoppingLists().clear();
    QVERIFY(calls.phase(2, Messages::shopLists({Messages::fullShopList(id, 0, "Week & more")}), parser).success());
    QCOMPARE(parser.shoppingLists().size(), 1);
    const int version = parser.shoppingLists().constFirst().syncVersion();
    // Version 0 stands for a record the service does not have, so a stored list must have a higher
    // one.
    QVERIFY(version > 0);
    calls.endSession(parser);

    // A new device gets the list with its items in their order and done flags, and its own remainder.
    ResponseParser fresh;
    QVERIFY(calls.phase(1, Messages::shopListsPage(), fresh).success());
    QCOMPARE(fresh.remainShoppingLists(), QStringLiteral("0"));
    // Empty, not "0": no recipes were asked for yet, and a remainder of "0" would say that their
    // paging is finished.
    QVERIFY(fresh.remainRecipes().isEmpty());
    QCOMPARE(fresh.shoppingLists().size(), 1);
    const ShopListData &list = fresh.shoppingLists().constFirst();
    QCOMPARE(list.modifiedSinceSync().value_or(QString()), QStringLiteral("MS"));
    // Reading the list must not raise its version, so the new device gets the very version that
    // phase 2 gave.
    QCOMPARE(list.syncVersion(), version);
    QCOMPARE(list.name().value_or(QString()), QStringLiteral("Week & more"));
    QCOMPARE(list.itemList().size(), 2);
    QCOMPARE(list.itemList().at(0).name().value_or(QString()), QStringLiteral("Milk"));
    QCOMPARE(list.itemList().at(0).quantity().value_or(QString()), QStringLiteral("1 l"));
    QVERIFY(list.itemList().at(0).completed());
    QCOMPARE(list.itemList().at(1).name().value_or(QString()), QStringLiteral("Eggs"));
    QVERIFY(!list.itemList().at(1).completed());
    // The recipes have a queue of their own.
    QVERIFY(calls.phase(1, Messages::recipesPage(), fresh).success());
    QCOMPARE(fresh.remainRecipes(), QStringLiteral("0"));
    QVERIFY(calls.endSession(fresh).success());
}

namespace {

struct HistoryView
{
    int qty = 0;
    QString first;
    QString last;
    QString deleted;
    int version = 0;
};

} // namespace

// The steps build on each other in one account, since each expectation depends on the history the
// earlier messages left. The devices differ only in what they send.
void TestSyncRules::historyMerge()
{
    const SyncCalls calls = newAccount();
    // Sends one history message and returns the reply's entries by name. It has a result, so it
    // cannot use QVERIFY: a refused message is only logged, and the checks on the returned entries
    // have to catch it.
    const auto send = [&](const QStringList &items) {
        ResponseParser parser;
        const WSResponse response = askOnce(calls, Messages::history(items), parser);
        if (!response.success())
            qWarning("%s", qPrintable(response.message()));
        QMap<QString, HistoryView> byName;
        for (const ItemHistoryData &item : parser.shoppingListHistoryItems())
            byName.insert(item.itemName().value_or(QString()),
                          HistoryView{item.qty(), item.fstPchDate().value_or(QString()),
                                      item.lastPchDate().value_or(QString()), item.deletedDate().value_or(QString())});
        return byName;
    };

    // Device A: milk bought three times since its last synchronization.
    auto names = send({Messages::historyItem("Milk", "20240101", "20240105", "", "20240101", 3),
                       Messages::historyItem("Tea 'green' & \"black\"", "0", "0", "", "20240102", 0)});
    QCOMPARE(names.size(), 2);
    QCOMPARE(names.value("Milk").qty, 3);
    // Quotes of both kinds and an ampersand must come back unchanged, as the name is what
    // identifies an entry.
    QVERIFY(names.contains("Tea 'green' & \"black\""));

    // Device B adds its own purchases: totals add up, the first day is the earliest, the last the latest.
    names = send({Messages::historyItem("Milk", "20231220", "20240110", "", "20231215", 2)});
    // The quantity sent is what was bought since the last synchronization, not a total: 3 from
    // device A and 2 from device B make 5.
    QCOMPARE(names.value("Milk").qty, 5);
    // The earlier of 20240101 and 20231220. The last day below is the later of 20240105 and
    // 20240110.
    QCOMPARE(names.value("Milk").first, QStringLiteral("20231220"));
    QCOMPARE(names.value("Milk").last, QStringLiteral("20240110"));
    QVERIFY(names.value("Milk").deleted.isEmpty());

    // An empty history message just brings the account's history.
    names = send({});
    // Still 5, because a message without items adds nothing.
    QCOMPARE(names.value("Milk").qty, 5);

    // Device A deletes milk: every device is told the deletion day.
    names = send({Messages::historyItem("Milk", "", "", "20240111", "", 0)});
    QCOMPARE(names.value("Milk").deleted, QStringLiteral("20240111"));

    // Device B still has milk from before the deletion: it stays deleted.
    names = send({Messages::historyItem("Milk", "20240101", "20240110", "", "20231215", 1)});
    // All dates in device B's entry lie before the deletion day 20240111, so its purchase does not
    // revive the name.
    QCOMPARE(names.value("Milk").deleted, QStringLiteral("20240111"));

    // Device C makes milk anew after the deletion: the name lives again with only the new purchases.
    names = send({Messages::historyItem("Milk", "20240120", "20240120", "", "20240120", 1)});
    QVERIFY(names.value("Milk").deleted.isEmpty());
    // Neither the 5 from before the deletion nor device B's late 1 is counted. The check also
    // proves that the entry exists, since an absent name would give quantity 0 and an empty
    // deletion day.
    QCOMPARE(names.value("Milk").qty, 1);

    // Deleting a name the service never had leaves no trace.
    names = send({Messages::historyItem("Bread", "", "", "20240111", "", 0)});
    QVERIFY(!names.contains("Bread"));
}

void TestSyncRules::historyMessageSentAgain_data()
{
    QTest::addColumn<QString>("first");  // "device:number" of the first message, empty for none
    QTest::addColumn<QString>("second"); // the same for the second
    QTest::addColumn<int>("qty");        // the purchases the second carries; the first carries 2
    QTest::addColumn<int>("total");

    QTest::newRow("sent again after its answer was lost") << "pc1:7"
                                                          << "pc1:7" << 2 << 2;
    QTest::newRow("sent again, one more bought since") << "pc1:7"
                                                       << "pc1:7" << 3 << 3;
    QTest::newRow("the device's next message") << "pc1:7"
                                               << "pc1:8" << 1 << 3;
    QTest::newRow("another device under the same number") << "pc1:7"
                                                          << "pc2:7" << 2 << 4;
    QTest::newRow("an earlier release numbers nothing") << ""
                                                        << "" << 2 << 4;
    QTest::newRow("a number that is no number is refused") << "pc1:7"
                                                           << "pc1:7x" << 2 << 2;
}

void TestSyncRules::historyMessageSentAgain()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, qty);
    QFETCH(int, total);

    const SyncCalls calls = newAccount();
    const auto send = [&](const QString &id, int purchases) {
        const QStringList items{Messages::historyItem("Milk", "20240101", "20240102", "", "20240101", purchases)};
        ResponseParser parser;
        return askOnce(calls,
                       id.isEmpty() ? Messages::history(items)
                                    : Messages::numberedHistory(id.section(':', 0, 0), id.section(':', 1), items),
                       parser)
            .success();
    };
    QVERIFY(send(first, 2));
    QCOMPARE(send(second, qty), !second.endsWith('x'));
    ResponseParser parser;
    QVERIFY(askOnce(calls, Messages::history({}), parser).success());
    QCOMPARE(parser.shoppingListHistoryItems().size(), 1);
    QCOMPARE(parser.shoppingListHistoryItems().constFirst().qty(), total);
}

void TestSyncRules::historyVersionsOverDays_data()
{
    // Steps on Milk, each a message of its own: "made:VERSION:DAY" reports the name as made on that
    // day, "deleted:VERSION:DAY" deletes it. VERSION is the one a device received: "first" (what the
    // answer to the first step gave), "0" (made on the device since) or "none" (an earlier release).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("live");

    QTest::newRow("deleted on a calendar behind the maker's")
        << QStringList{"made:0:20240120", "deleted:first:20240119"} << false;
    QTest::newRow("made again on a calendar behind the deleter's")
        << QStringList{"made:0:20240120", "deleted:first:20240121", "made:0:20240120"} << true;
    QTest::newRow("reported by a device that received the deleted name")
        << QStringList{"made:0:20240120", "deleted:first:20240119", "made:first:20240125"} << false;
    QTest::newRow("deleting an older version leaves the name made again")
        << QStringList{"made:0:20240120", "deleted:first:20240121", "made:0:20240122", "deleted:first:20240130"}
        << true;
    QTest::newRow("an earlier release's deletion goes by the days")
        << QStringList{"made:0:20240120", "deleted:none:20240119"} << true;
    QTest::newRow("an earlier release's name made again goes by the days")
        << QStringList{"made:0:20240120", "deleted:first:20240121", "made:none:20240121"} << false;
}

void TestSyncRules::historyVersionsOverDays()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, live);

    const SyncCalls calls = newAccount();
    std::optional<int> first;
    std::optional<ItemHistoryData> milk;
    for (const QString &step : steps) {
        const QString version = step.section(':', 1, 1);
        const QString day = step.section(':', 2, 2);
        const bool deletion = step.startsWith(QLatin1String("deleted"));
        const std::optional<int> received = version == QLatin1String("first") ? first
                                            : version == QLatin1String("0")   ? std::optional<int>(0)
                                                                              : std::nullopt;
        const QString item = deletion ? SyncDataBuilderV2::formatHistoryItem("Milk", "", "", day, "", 0, received)
                                      : SyncDataBuilderV2::formatHistoryItem("Milk", "", "", "", day, 0, received);
        ResponseParser parser;
        QVERIFY(askOnce(calls, Messages::history({item}), parser).success());
        QCOMPARE(parser.shoppingListHistoryItems().size(), 1);
        milk = parser.shoppingListHistoryItems().constFirst();
        if (!first)
            first = milk->version();
    }
    QCOMPARE(milk->deletedDate().value_or(QString()).isEmpty(), live);
    // Deleted names carry their version too.
    QVERIFY(first.value_or(0) > 0);
    QVERIFY(milk->version().value_or(0) >= *first);
}

// A file of an earlier release kept no versions of history names: each name gets one, so that a
// deletion by a device that received it holds whatever its day.
void TestSyncRules::olderFileNumbersItsHistory()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.sqlite"));
    {
        sqlite3 *old = nullptr;
        QCOMPARE(sqlite3_open(file.toUtf8().constData(), &old), SQLITE_OK);
        const int written = sqlite3_exec(
            old,
            "CREATE TABLE accounts(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL, "
            "version INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL);"
            "CREATE TABLE history(account INTEGER NOT NULL REFERENCES accounts(id), name TEXT NOT NULL, "
            "first_day INTEGER NOT NULL DEFAULT 0, last_day INTEGER NOT NULL DEFAULT 0, "
            "total INTEGER NOT NULL DEFAULT 0, creation_day INTEGER NOT NULL DEFAULT 0, deletion_day INTEGER, "
            "PRIMARY KEY(account, name)) WITHOUT ROWID;"
            "INSERT INTO accounts VALUES(1, 'cook', 'x', 4, 0);"
            "INSERT INTO history(account, name, total, creation_day) VALUES(1, 'Milk', 3, 20240120), "
            "(1, 'Tea', 1, 20240101);",
            nullptr, nullptr, nullptr);
        sqlite3_close(old);
        QCOMPARE(written, SQLITE_OK);
    }
    ServiceDatabase db(file);
    SyncHandler handler(db, 20);
    const auto send = [&](const QString &body) {
        ResponseParser parser;
        parser.parseResponse(
            handler
                .handle(1, MessageReader::readSync(("<SyncPhase1 SessionID=''>" + body + "</SyncPhase1>").toUtf8()),
                        1'700'000'000)
                .toUtf8());
        QMap<QString, HistoryView> byName;
        for (const ItemHistoryData &item : parser.shoppingListHistoryItems())
            byName.insert(item.itemName().value_or(QString()),
                          HistoryView{item.qty(), item.fstPchDate().value_or(QString()),
                                      item.lastPchDate().value_or(QString()), item.deletedDate().value_or(QString()),
                                      item.version().value_or(0)});
        return byName;
    };
    const auto names = send(Messages::history(QStringList()));
    QCOMPARE(names.value("Milk").qty, 3);
    QVERIFY(names.value("Milk").version > 4);
    QVERIFY(names.value("Tea").version > 4);
    QVERIFY(names.value("Milk").version != names.value("Tea").version);
    const auto after = send(Messages::history(
        {SyncDataBuilderV2::formatHistoryItem("Milk", "", "", "20240119", "", 0, names.value("Milk").version)}));
    QCOMPARE(after.value("Milk").deleted, QStringLiteral("20240119"));
}

// Phase 2 writes only over the version the device has seen. A stale record gets no reply at all,
// which the empty status stands for, and the server's record stays as it was.
void TestSyncRules::phase2_data()
{
    QTest::addColumn<QString>("server");   // missing, live or tombstone
    QTest::addColumn<QString>("status");   // M or D
    QTest::addColumn<int>("offset");       // the device's version minus the server's
    QTest::addColumn<QString>("expected"); // reply status, or empty for no record in the reply
    QTest::addColumn<QString>("after");    // the server's record afterwards: live, tombstone, missing

    QTest::newRow("new record stored") << "missing"
                                       << "M" << 0 << "M"
                                       << "live";
    QTest::newRow("current version stored") << "live"
                                            << "M" << 0 << "M"
                                            << "live";
    QTest::newRow("stale copy left alone") << "live"
                                           << "M" << -1 << ""
                                           << "live";
    QTest::newRow("deleted at the current version") << "live"
                                                    << "D" << 0 << "D"
                                                    << "tombstone";
    QTest::newRow("stale deletion left alone") << "live"
                                               << "D" << -1 << ""
                                               << "live";
    // The device already knows the tombstone's version and sends the record all the same, so its
    // copy replaces the tombstone.
    QTest::newRow("kept over a deletion elsewhere") << "tombstone"
                                                    << "M" << 0 << "M"
                                                    << "live";
    QTest::newRow("deleting what is gone") << "missing"
                                           << "D" << 0 << "D"
                                           << "missing";
}

// Prepares the server's record, sends one phase 2 message, and checks twice: what the reply says,
// and what a new device then receives.
void TestSyncRules::phase2()
{
    QFETCH(QString, server);
    QFETCH(QString, status);
    QFETCH(int, offset);
    QFETCH(QString, expected);
    QFETCH(QString, after);

    const SyncCalls calls = newAccount();
    const QString id = QStringLiteral("5,pc1");
    int sv = 0;
    if (server != QLatin1String("missing")) {
        sv = storeRecipes(calls, {id}, QStringLiteral("Old")).constFirst();
        // A second version, so that "stale" has an older version to send.
        ResponseParser parser;
        // Phase 2 works only inside a session, and this call opens it. It sends the current
        // version, so it meets no conflict.
        QVERIFY(calls.phase(1, Messages::recipes({Messages::recipe(id, sv, "M")}), parser).success());
        parser.recipes().clear();
        // Stores the same name again: the version rises while the content stays "Old". A later
        // "New" can then come only from the message under test.
        QVERIFY(calls.phase(2, Messages::recipes({Messages::fullRecipe(id, sv, "Old")}), parser).success());
        sv = parser.recipes().constLast().syncVersion();
        calls.endSession(parser);
        if (server == QLatin1String("tombstone")) {
            ResponseParser deleting;
            QVERIFY(askOnce(calls, Messages::recipes({Messages::recipe(id, sv, "D")}), deleting).success());
            sv = deleting.recipes().constLast().syncVersion();
        }
    }

    ResponseParser parser;
    // Opens the session for the message under test. The status U reports no change by the device,
    // so the server's record stays as prepared.
    QVERIFY(calls.phase(1, Messages::recipes({Messages::recipe(id, sv, "U")}), parser).success());
    // Without this the reply to phase 1 would be taken for a reply to phase 2, and the rows that
    // expect none would fail.
    parser.recipes().clear();
    const int version = sv + offset;
    // A modified record travels with its full content, a deletion with just its id, version and
    // status.
    const QString node =
        status == QLatin1String("M") ? Messages::fullRecipe(id, version, "New") : Messages::recipe(id, version, "D");
    const WSResponse response = calls.phase(2, Messages::recipes({node}), parser);
    QVERIFY2(response.success(), qPrintable(response.message()));
    if (expected.isEmpty()) {
        QVERIFY(parser.recipes().isEmpty());
    } else {
        QCOMPARE(parser.recipes().size(), 1);
        QCOMPARE(parser.recipes().constFirst().modifiedSinceSync().value_or(QString()), expected);
        // Storing and deleting both raise the version. Deleting what the service never had creates
        // nothing, so no higher version is asked for.
        if (after != QLatin1String("missing"))
            QVERIFY(parser.recipes().constFirst().syncVersion() > sv);
    }
    calls.endSession(parser);

    // What a new device finds afterwards tells what the service kept.
    ResponseParser fresh;
    QVERIFY(askOnce(calls, Messages::recipesPage(), fresh).success());
    if (after == QLatin1String("live")) {
        QCOMPARE(fresh.recipes().size(), 1);
        // The name shows which copy won: "New" if the reply confirmed the change, "Old" if the
        // stale message was left alone.
        const QString name = expected == QLatin1String("M") ? QStringLiteral("New") : QStringLiteral("Old");
        QCOMPARE(fresh.recipes().constFirst().name().value_or(QString()), name);
    } else {
        // A new device cannot tell a tombstone from a record that never existed, so both rows end
        // here.
        QVERIFY(fresh.recipes().isEmpty());
    }
}

void TestSyncRules::endOfSession()
{
    const SyncCalls calls = newAccount();
    ResponseParser parser;
    QVERIFY(calls.phase(1, Messages::recipes({Messages::recipe("1,abc", 0, "M")}), parser).success());
    // Kept as a copy, because the test puts it back into the parser after the session has ended.
    const QString session = parser.sessionId();
    QCOMPARE(session.size(), 32);
    QVERIFY(calls.endSession(parser).success());

    // The ended session is gone: a message in it is refused, and the refusal says so.
    parser.setSessionId(session);
    const WSResponse late = calls.phase(1, Messages::recipesPage(), parser);
    QVERIFY(!late.success());
    QVERIFY2(late.message().contains("expired"), qPrintable(late.message()));
    // The refusal must hold for phase 2 too, or a late record could still be written in an ended
    // session.
    const WSResponse phase2 = calls.phase(2, Messages::recipes({Messages::fullRecipe("1,abc", 0, "X")}), parser);
    QVERIFY(!phase2.success());

    // Ending it again does no harm.
    QVERIFY(calls.endSession(parser).success());
    // Phase 2 cannot open a session.
    ResponseParser none;
    // This parser has not been through a phase 1, so it has no session id to send.
    QVERIFY(!calls.phase(2, Messages::recipes({Messages::fullRecipe("1,abc", 0, "X")}), none).success());
}

void TestSyncRules::foreignSession()
{
    const SyncCalls owner = newAccount();
    const SyncCalls intruder = newAccount();
    ResponseParser ownerParser;
    QVERIFY(owner.phase(1, Messages::recipes({Messages::recipe("1,abc", 0, "M")}), ownerParser).success());

    ResponseParser intruderParser;
    // The calls take the session id from the parser, so the second account's messages now name the
    // owner's session while logging in with its own password.
    intruderParser.setSessionId(ownerParser.sessionId());
    const WSResponse stolen = intruder.phase(1, Messages::recipesPage(), intruderParser);
    QVERIFY(!stolen.success());
    QVERIFY2(stolen.message().contains("another account"), qPrintable(stolen.message()));
    // Ending is refused as well; otherwise one account could cut off another's synchronization.
    QVERIFY(!intruder.endSession(intruderParser).success());

    // The owner's session is untouched.
    QVERIFY(owner.phase(1, Messages::recipesPage(), ownerParser).success());
    QVERIFY(owner.endSession(ownerParser).success());
}

// A usable id is a number, one comma and a device part, and each row breaks one point of that. The
// value 99999999999 is beyond a 32-bit integer, whose largest value is 2147483647.
void TestSyncRules::badIdFailsTheWholeMessage_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("no comma") << "12";
    QTest::newRow("no device") << "12,";
    QTest::newRow("not a number") << "x1,dev";
    QTest::newRow("negative") << "-1,dev";
    QTest::newRow("device with a dash") << "12,dev-1";
    QTest::newRow("device with a quote") << "12,dev\"1";
    QTest::newRow("device too long") << QStringLiteral("12,") + QString(65, QLatin1Char('a'));
    QTest::newRow("id too large") << "99999999999,dev";
    QTest::newRow("second comma") << "12,dev,1";
}

void TestSyncRules::badIdFailsTheWholeMessage()
{
    QFETCH(QString, id);
    const SyncCalls calls = newAccount();
    const int v = storeRecipes(calls, {"1,dev"}).constFirst();
    ResponseParser parser;
    // A valid deletion next to the bad node must not happen either.
    QString badId = id;
    // The quote is escaped to keep the XML well formed: 12,dev"1 is sent as 12,dev&quot;1. The
    // message then fails for its id, as the check on "Id" expects, and not for broken markup.
    badId.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    // The valid deletion comes first, so a service that acted on each node as it read it would
    // already have deleted the record on reaching the bad one.
    const WSResponse response = calls.phase(
        1, Messages::recipes({Messages::recipe("1,dev", v, "D"), Messages::node("Recipe", badId, 0, "M")}), parser);
    QVERIFY(!response.success());
    QVERIFY2(response.message().contains("Id"), qPrintable(response.message()));
    // A refused first message must not leave the device with a session.
    QVERIFY(parser.sessionId().isEmpty());
    ResponseParser fresh;
    QVERIFY(askOnce(calls, Messages::recipesPage(), fresh).success());
    QCOMPARE(fresh.recipes().size(), 1);
}

void TestSyncRules::malformedMessageChangesNothing()
{
    const SyncCalls calls = newAccount();
    const int v = storeRecipes(calls, {"1,dev"}).constFirst();
    // Where a message has a readable deletion, it names the stored record at its current version,
    // so carrying it out would show. The first one breaks off after a complete Recipe node, which
    // means nothing may be changed before the whole message has been read.
    const QStringList messages{
        QStringLiteral("<SyncPhase1 SessionID=\"\"><Recipes><Recipe Id='1,dev' Version='%1' Status='D'/>").arg(v),
        QStringLiteral("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><SyncPhase1 SessionID=\"\">"
                       "<Recipes><Recipe Id='1,dev' Version='%1' Status='D'/></Recipes>&e;</SyncPhase1>")
            .arg(v),
        QStringLiteral("<SyncPhase1 SessionID=\"\"><Recipes><Recipe Id='1,dev' Version='%1' Status='X'/></Recipes>"
                       "</SyncPhase1>")
            .arg(v),
        QStringLiteral("<SyncPhase1 SessionID=\"\"><Recipes><Recipe Id='1,dev' Version='v' Status='D'/></Recipes>"
                       "</SyncPhase1>"),
        QStringLiteral("not xml at all"),
        QString(),
    };
    for (const QString &message : messages) {
        // The text is sent as it is, since the message helpers are there to build well-formed
        // messages.
        const WSResponse response = calls.call(MorvanteloWebServices::syncService, message);
        QVERIFY2(!response.success(), qPrintable(message));
        QVERIFY(!response.message().isEmpty());
    }
    ResponseParser fresh;
    QVERIFY(askOnce(calls, Messages::recipesPage(), fresh).success());
    // One look after all the messages is enough, because a deletion by any of them would leave
    // this page empty.
    QCOMPARE(fresh.recipes().size(), 1);
}

// Provides main() with an application object that needs no display. The moc file included after it
// is needed because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSyncRules)
#include "test_syncrules.moc"
