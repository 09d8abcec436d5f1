/*
 * Starts the service as a separate process, loads it from many threads and checks its database
 * file against what the clients were told. addAccounts() registers the accounts, runLoad() starts
 * one runClient() thread for each client and merges their logs, and verifyStored() compares the
 * merged log with the stored rows. The clients synchronize by turns with an account of their own
 * and with one they all share, so their writes compete there. One test lets the load finish; the
 * other kills the process under load, starts it again on the same file and demands every
 * acknowledged change.
 */
#include "DatabaseReader.h"
#include "Messages.h"
#include "ServiceProcess.h"
#include "SyncCalls.h"

#include "sync/Formatters.h"

#include <QTemporaryDir>
#include <QtTest>

#include <httplib.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace mvt;
using namespace mvt::test;

namespace {

// An upload the service confirmed, with the version it gave the record. It is entered only after a
// good phase 2 reply, which is why verifyStored() may demand it even after a kill.
struct Acknowledged
{
    QString account;
    QString key;
    int version = 0;
};

// What one client saw: the changes the service acknowledged and the replies that broke the rules.
struct ClientLog
{
    QList<Acknowledged> acknowledged;
    QStringList failures;
    // Set when a call failed in a run that expects the service to die; such a failure is not added
    // to failures.
    bool stoppedByFault = false;
};

// One device of one client: each synchronization sends the device's earlier records as unchanged
// and one new record, uploads it in phase 2, asks for one page of the server's records and ends.
void runClient(int client, int syncs, const QString &sharedAccount, const std::atomic<bool> &stopOnFailure,
               ClientLog &log)
{
    const QString own = QStringLiteral("load-%1").arg(client);
    const QString device = QStringLiteral("dev%1").arg(client);
    // Kept apart by account: syncs 0, 2 and 4 go to the client's own account, 1, 3 and 5 to the
    // shared one.
    std::map<QString, QList<Acknowledged>> held;
    for (int sync = 0; sync < syncs; ++sync) {
        const QString account = sync % 2 == 0 ? own : sharedAccount;
        const SyncCalls calls(account, QStringLiteral("password-%1").arg(account));
        // The number is unique within the device and the device within the run, so no two uploads
        // share a key: client 3 sends 5,dev3 in sync 4.
        const QString key = QStringLiteral("%1,%2").arg(sync + 1).arg(device);
        QList<Acknowledged> &mine = held[account];
        ResponseParser parser;
        // Only an unsuccessful response counts as the expected fault. A successful one with the
        // wrong content is logged as a failure in both kinds of run. Every caller returns right
        // after this, which ends the client.
        const auto fail = [&](const QString &what, const WSResponse &response) {
            if (stopOnFailure && !response.success()) {
                log.stoppedByFault = true;
                return;
            }
            log.failures
                << QStringLiteral("client %1 sync %2: %3: %4").arg(client).arg(sync).arg(what, response.message());
        };

        QStringList nodes;
        // At most the last four records go along, so the batch stays small however many syncs have
        // run.
        for (const Acknowledged &earlier : mine.mid(std::max<qsizetype>(0, mine.size() - 4)))
            nodes << Messages::recipe(earlier.key, earlier.version, QStringLiteral("U"));
        nodes << Messages::recipe(key, 0, QStringLiteral("M"));
        const WSResponse batch = calls.phase(1, Messages::recipes(nodes), parser);
        if (!batch.success() || parser.recipes().size() != nodes.size()) {
            fail(QStringLiteral("batch"), batch);
            return;
        }
        // In sync 4 a client sends 1 and 3 of its own account as U and 5 as M, and expects the
        // same letters back. A wrong letter is logged but does not end the client.
        for (const RecipeData &reply : parser.recipes()) {
            const bool isNew = reply.primaryKey() == sync + 1;
            const QString expected = isNew ? QStringLiteral("M") : QStringLiteral("U");
            if (reply.modifiedSinceSync().value_or(QString()) != expected)
                log.failures << QStringLiteral("client %1 sync %2: status %3 for %4")
                                    .arg(client)
                                    .arg(sync)
                                    .arg(reply.modifiedSinceSync().value_or(QString()))
                                    .arg(reply.primaryKey());
        }
        // The upload is checked for exactly one reply, so the batch's replies must leave the
        // parser first.
        parser.recipes().clear();

        const WSResponse upload = calls.phase(2, Messages::recipes({Messages::fullRecipe(key, 0, account)}), parser);
        if (!upload.success() || parser.recipes().size() != 1 ||
            parser.recipes().constFirst().modifiedSinceSync().value_or(QString()) != QLatin1String("M")) {
            fail(QStringLiteral("upload"), upload);
            return;
        }
        const Acknowledged acknowledged{account, key, parser.recipes().constFirst().syncVersion()};
        // Logged before the page and the end are requested, so a kill during those still leaves
        // this upload among the ones that must be stored.
        log.acknowledged << acknowledged;
        mine << acknowledged;
        parser.recipes().clear();

        const WSResponse page = calls.phase(1, Messages::recipesPage(), parser);
        if (!page.success() || parser.remainRecipes().isEmpty()) {
            fail(QStringLiteral("page"), page);
            return;
        }
        parser.recipes().clear();
        const WSResponse end = calls.endSession(parser);
        if (!end.success()) {
            fail(QStringLiteral("end"), end);
            return;
        }
    }
}

struct LoadResult
{
    QList<Acknowledged> acknowledged;
    QStringList failures;
    int stoppedByFault = 0;
};

// Returns once all clients have ended. whileRunning is called on the calling thread between the
// start and the join, so it acts while the clients work; an empty function is skipped.
LoadResult runLoad(int clients, int syncs, const QString &sharedAccount, bool stopOnFailure,
                   const std::function<void()> &whileRunning = {})
{
    // Sized before the first thread starts and not resized later, so the references handed to the
    // threads stay valid. Each thread writes only its own log and the logs are read after the
    // join, so they need no lock.
    std::vector<ClientLog> logs(static_cast<size_t>(clients));
    std::atomic<bool> stop(stopOnFailure);
    std::vector<std::thread> threads;
    for (int client = 1; client <= clients; ++client)
        threads.emplace_back(runClient, client, syncs, sharedAccount, std::cref(stop),
                             std::ref(logs[static_cast<size_t>(client - 1)]));
    if (whileRunning)
        whileRunning();
    for (std::thread &thread : threads)
        thread.join();
    LoadResult result;
    for (const ClientLog &log : logs) {
        result.acknowledged += log.acknowledged;
        result.failures += log.failures;
        result.stoppedByFault += log.stoppedByFault ? 1 : 0;
    }
    return result;
}

// Gives one text such as 3:7 for each version used more than once in an account, and no row when
// there is none. UNION ALL keeps both rows when a recipe and a shopping list have the same
// version; UNION would merge them and hide the duplicate.
const char *const duplicateVersions = "SELECT account || ':' || version FROM (SELECT account, version FROM recipes "
                                      "UNION ALL SELECT account, version FROM shoplists) GROUP BY account, version "
                                      "HAVING count(*) > 1";

} // namespace

// Many clients at once, and a crash in the middle of them.
class TestServiceLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void concurrentClients();
    void killedInTheMiddle();

private:
    void addAccounts(ServiceProcess &service, int clients);
    void verifyStored(const QString &database, const LoadResult &result);

    QTemporaryDir m_dir;
};

void TestServiceLoad::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before a test starts a service, so that data paths derived from it fall in the temporary
    // directory.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
}

void TestServiceLoad::addAccounts(ServiceProcess &service, int clients)
{
    // An account's password is its name after "password-", the rule runClient() and
    // killedInTheMiddle() also follow. Change it in all three places or the logins fail.
    QStringList names{QStringLiteral("shared")};
    for (int client = 1; client <= clients; ++client)
        names << QStringLiteral("load-%1").arg(client);
    for (const QString &name : names) {
        httplib::Client http("127.0.0.1", service.port());
        const std::string body = "name=" + Formatters::formatStringForURL(name).toStdString() +
                                 "&password=" + Formatters::formatStringForURL("password-" + name).toStdString();
        const httplib::Result result = http.Post("/Register", body, "application/x-www-form-urlencoded");
        QVERIFY(result);
        QCOMPARE(result->status, 200);
    }
}

void TestServiceLoad::verifyStored(const QString &database, const LoadResult &result)
{
    DatabaseReader reader(database);
    // Each key is uploaded once, so the stored version must still be the acknowledged one.
    for (const Acknowledged &change : result.acknowledged)
        QVERIFY2(reader.liveVersion(change.account, change.key) == change.version,
                 qPrintable(QStringLiteral("%1 %2 acknowledged at %3, stored at %4")
                                .arg(change.account, change.key)
                                .arg(change.version)
                                .arg(reader.liveVersion(change.account, change.key))));
    QCOMPARE(reader.text(duplicateVersions), QString());
    // Each client saw the versions of each account grow.
    std::map<std::pair<QString, QString>, int> last;
    for (const Acknowledged &change : result.acknowledged) {
        // Grouped by device too, because the merged log lists one client after the other: if dev1
        // got 1 and 4 in the shared account and dev2 got 2 and 3, the log reads 1, 4, 2, 3. A new
        // map entry starts at 0, so the first version must be above 0.
        const auto key = std::make_pair(change.account, change.key.section(QLatin1Char(','), 1));
        QVERIFY(last[key] < change.version);
        last[key] = change.version;
    }
}

void TestServiceLoad::concurrentClients()
{
    const int clients = 50;
    const int syncs = 20;
    const QString database = m_dir.filePath(QStringLiteral("load.sqlite"));
    ServiceProcess service(database, {QStringLiteral("--key-max-age"), QStringLiteral("0")});
    QVERIFY(service.start());
    addAccounts(service, clients);

    const LoadResult result = runLoad(clients, syncs, QStringLiteral("shared"), false);
    QVERIFY2(result.failures.isEmpty(), qPrintable(result.failures.mid(0, 5).join(QLatin1Char('\n'))));
    // 50 clients with 20 syncs make 1000 uploads, 500 of them in the shared account.
    QCOMPARE(result.acknowledged.size(), clients * syncs);
    verifyStored(database, result);
    QVERIFY(service.terminate());
}

void TestServiceLoad::killedInTheMiddle()
{
    const int clients = 20;
    const QString database = m_dir.filePath(QStringLiteral("fault.sqlite"));
    auto service =
        std::make_unique<ServiceProcess>(database, QStringList{QStringLiteral("--key-max-age"), QStringLiteral("0")});
    QVERIFY(service->start());
    addAccounts(*service, clients);

    // Enough syncs that the kill lands while they run; the clients stop at their first failure. The
    // kill waits until the shared account holds a few records, however slowly the machine runs.
    bool filled = false;
    // The kill is sent even when the wait runs out, so the clients fail soon instead of going
    // through all 400 syncs before the join. The outcome is kept in filled and checked once the
    // threads have ended.
    const LoadResult result = runLoad(clients, 400, QStringLiteral("shared"), true, [&] {
        const DatabaseReader reader(database);
        filled = QTest::qWaitFor(
            [&] {
                return reader.text("SELECT count(*) >= 5 FROM recipes r JOIN accounts a ON a.id = r.account "
                                   "WHERE a.name = 'shared'") == QLatin1String("1;");
            },
            60000);
        service->killHard();
    });
    QVERIFY2(filled, "the shared account never got its records");
    QVERIFY2(result.failures.isEmpty(), qPrintable(result.failures.mid(0, 5).join(QLatin1Char('\n'))));
    QVERIFY2(result.stoppedByFault > 0, "the kill came after the load had ended");
    QVERIFY(!result.acknowledged.isEmpty());

    // The assignment destroys the old process object before start() runs on the same file.
    service =
        std::make_unique<ServiceProcess>(database, QStringList{QStringLiteral("--key-max-age"), QStringLiteral("0")});
    QVERIFY(service->start());
    verifyStored(database, result);
    QCOMPARE(DatabaseReader(database).text("PRAGMA integrity_check"), QStringLiteral("ok;"));

    // The restarted service goes on where it was.
    ResponseParser parser;
    const SyncCalls calls(QStringLiteral("shared"), QStringLiteral("password-shared"));
    QVERIFY(calls.phase(1, Messages::recipesPage(), parser).success());
    // The wait before the kill made sure that the shared account holds records, so an empty page
    // here would mean lost data.
    QVERIFY(!parser.recipes().isEmpty());
    QVERIFY(calls.endSession(parser).success());
    // An interrupt from the terminal stops it as cleanly as SIGTERM.
    QVERIFY(service->terminate(SIGINT));
    QCOMPARE(DatabaseReader(database).text("PRAGMA integrity_check"), QStringLiteral("ok;"));
}

QTEST_GUILESS_MAIN(TestServiceLoad)
#include "test_serviceload.moc"
