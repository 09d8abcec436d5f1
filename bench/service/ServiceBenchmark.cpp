// Times what a user waits for on the reference web service with an account of 1,000 recipes
// (5 ingredients and 2 categories each): a synchronization with nothing changed, one with 100
// recipes changed, and paging all 1,000 recipes to a new device. Each is measured three ways:
// over HTTP with the program's own client (as the program does it), through the service's
// handler without HTTP, and as the floor of the same SQLite reads and writes alone.
// Prints "name http_ms handler_ms floor_ms syncs_per_s"; every figure is the median of several runs.
// With "--abuse [SECONDS]" it runs the abuse run instead (see AbuseRun).

#include "bench/service/AbuseRun.h"
#include "bench/service/BenchDevice.h"
#include "service/Accounts.h"
#include "service/MessageReader.h"
#include "service/RecordStore.h"
#include "service/ServiceDatabase.h"
#include "service/ServiceOptions.h"
#include "service/ServiceServer.h"
#include "service/SessionStore.h"
#include "service/SyncHandler.h"
#include "service/UpdatePolicy.h"
#include "sync/ResponseParser.h"
#include "sync/WSClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>
#include <vector>

using namespace mvt;

namespace {

// Both the seed and the version map in main count recipes 1 to this number, so they must use the
// same value.
constexpr int recipeCount = 1000;
// Must not exceed recipeCount: Floor::synchronize takes this many entries from the front of its id
// list without checking its length.
constexpr int changedCount = 100;
// Taken from BenchDevice, so the floor groups its recipes into transactions just as the device
// groups them into messages.
constexpr int batchSize = BenchDevice::batchSize;
// Shared by the HTTP server, the direct handler and the floor; if they differed, their paging
// times could not be compared. 1,000 recipes at 20 a page make 50 pages.
constexpr int pageSize = 20;
// Odd, so that the median is a single middle run: with 5 sorted times it is index 5 / 2 = 2, the
// third.
constexpr int runs = 5;
const QString account = QStringLiteral("bench-cook");
const QString password = QStringLiteral("bench-password");
const QString device = BenchDevice::device;
using Transport = BenchDevice::Transport;
using Device = BenchDevice;

// Takes a copy because sorting reorders it. The list must not be empty, since the middle element
// is read unconditionally.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Returns milliseconds. The body really runs five times and its effects stay, so each run starts
// from the state the one before it left; a body that changes recipes has to make a new change on
// every call.
double timed(const std::function<void()> &body)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        body();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// The floor: the store reads and writes of the same synchronization, one transaction per
// message as the service runs them, without HTTP, keys or XML.
class Floor
{
public:
    // The stores work on the same database object as the transactions here, which must outlive
    // this one.
    Floor(ServiceDatabase &db, qint64 accountId) : m_db(db), m_account(accountId), m_records(db), m_sessions(db) {}

    // The keys of versions say which recipes the account holds, and the new version of each
    // changed recipe is written back to it. changed may be at most the size of the map.
    void synchronize(std::map<int, int> &versions, int changed, int edit)
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QString session = m_db.transaction([&] { return m_sessions.open(m_account, now); });
        std::vector<int> ids;
        // A map yields its keys in ascending order, so the changed recipes are the lowest ids: 1
        // to 100 for a change of 100.
        for (const auto &entry : versions)
            ids.push_back(entry.first);
        for (size_t i = 0; i < ids.size(); i += batchSize) {
            m_db.transaction([&] {
                m_sessions.use(session, m_account, now);
                // The upper bound stops a last, partly filled batch at the end of the list.
                for (size_t j = i; j < std::min(ids.size(), i + batchSize); ++j) {
                    const RecordKey recordKey{ids[j], device};
                    m_sessions.markSeen(session, RecordKind::Recipe, recordKey);
                    // The result is dropped on purpose: only the cost of the lookup counts here.
                    m_records.state(m_account, RecordKind::Recipe, recordKey);
                }
            });
        }
        if (changed > 0) {
            // All changed recipes share one transaction, however many there are, unlike the
            // batches above.
            m_db.transaction([&] {
                m_sessions.use(session, m_account, now);
                for (int i = 0; i < changed; ++i) {
                    const RecordKey recordKey{ids[static_cast<size_t>(i)], device};
                    m_records.state(m_account, RecordKind::Recipe, recordKey);
                    // The version is drawn in the same transaction that stores the recipe with it,
                    // one for each recipe.
                    const int version = m_records.nextVersion(m_account);
                    m_records.storeRecipe(m_account, recordKey, version, copy(recordKey.id, edit));
                    versions[recordKey.id] = version;
                }
            });
        }
        pageAll(session, now);
        m_db.transaction([&] { m_sessions.end(session); });
    }

    // Unlike synchronize, it marks no recipe as seen before it pages.
    void newDevice()
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QString session = m_db.transaction([&] { return m_sessions.open(m_account, now); });
        pageAll(session, now);
        m_db.transaction([&] { m_sessions.end(session); });
    }

private:
    void pageAll(const QString &session, qint64 now)
    {
        int remaining = 0;
        // Tests after the page, so one transaction runs even when nothing is left to send. The
        // count comes out of the transaction as the lambda's result and decides whether another
        // page follows.
        do {
            remaining = m_db.transaction([&] {
                m_sessions.use(session, m_account, now);
                m_sessions.startPaging(session, m_account, RecordKind::Recipe);
                for (const RecordKey &recordKey : m_sessions.takePage(session, RecordKind::Recipe, pageSize)) {
                    m_records.state(m_account, RecordKind::Recipe, recordKey);
                    // State and content are read for each recipe of the page and then dropped,
                    // which leaves the bare reading cost.
                    m_records.recipe(m_account, recordKey);
                }
                return m_sessions.remaining(session, RecordKind::Recipe);
            });
        } while (remaining > 0);
    }

    // Builds a recipe of the benchmark's usual shape, with 5 ingredients and 2 categories. The
    // edit number goes into the name, so each run stores different text: id 7 with edit 3 becomes
    // "Recipe 7 edit 3".
    static RecipeCopy copy(int id, int edit)
    {
        RecipeCopy recipe;
        recipe.name = QStringLiteral("Recipe %1 edit %2").arg(id).arg(edit);
        recipe.preparation = QStringLiteral("Mix everything and bake for forty minutes.");
        recipe.estimatedServing = QStringLiteral("4");
        recipe.estimatedPreparationTime = QStringLiteral("40");
        recipe.estimatedCaloriesServing = QStringLiteral("350");
        recipe.language = QStringLiteral("en");
        for (int i = 0; i < 5; ++i)
            recipe.ingredients.append({QStringLiteral("Ingredient %1").arg(i), QStringLiteral("%1 g").arg(100 + i)});
        recipe.categories << QStringLiteral("Bread") << QStringLiteral("Easy");
        return recipe;
    }

    ServiceDatabase &m_db;
    qint64 m_account;
    RecordStore m_records;
    SessionStore m_sessions;
};

// The last column is derived from the HTTP time alone, as synchronizations one after another: 250
// ms gives 1000 / 250 = 4.00 per second.
void print(const char *name, double http, double handler, double floor)
{
    std::printf("%-34s %10.1f %10.1f %10.1f %10.2f\n", name, http, handler, floor, 1000.0 / http);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // value() yields a null string when there is no argument, where at() would need a length check
    // first.
    if (arguments.value(1) == QLatin1String("--abuse")) {
        const int seconds = arguments.size() > 2 ? arguments.at(2).toInt() : 60;
        // toInt() gives 0 for text that is not a number, so such input, zero and negative numbers
        // all fall back to 60 seconds.
        return AbuseRun(seconds > 0 ? seconds : 60, 20, 8).run();
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
    qint64 accountId = 0;
    {
        // The block closes this database connection before the server opens the same file.
        ServiceDatabase db(file);
        Accounts accounts(db);
        accounts.add(account, password);
        // The id is kept because the handler and the floor are given the account directly, without
        // a login.
        accountId = accounts.verify(account, password).account;
        BenchDevice::seed(db, accountId, recipeCount);
    }

    ServiceOptions options;
    options.database = file;
    // Port 0 lets the system pick a free port; bind() returns the one it got, and the address
    // below is built from it.
    options.port = 0;
    options.pageSize = pageSize;
    ServiceServer server(options, UpdatePolicy());
    const int port = server.bind();
    // Listening blocks, so it gets a thread of its own, started only after bind() has settled the
    // port.
    std::thread serving([&server] { server.listen(); });
    qputenv("MORVANTELO_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());

    // Creates a new client for each message. A failed call prints the error with the length of the
    // message sent, and hands the device a null string.
    const Transport http = [](const QString &message) {
        WSClient client(
            [] {
                return WSClientOptions{account, password, QStringLiteral("en")};
            },
            QStringLiteral("Mac-Intel-10.5"), QStringLiteral("1.2.2"));
        const WSResponse response = client.callMorvanteloWebService(0, message);
        if (!response.success())
            std::fprintf(stderr, "%s (%lld chars)\n", qPrintable(response.message()),
                         static_cast<long long>(message.size()));
        return response.success() ? response.response() : QString();
    };
    // The seed stored the recipes in key order, so recipe n has version n.
    std::map<int, int> initial;
    for (int id = 1; id <= recipeCount; ++id)
        initial[id] = id;

    std::printf("%-34s %10s %10s %10s %10s\n", "name", "http_ms", "handler_ms", "floor_ms", "syncs_per_s");
    Device overHttp(http);
    overHttp.versions() = initial;
    // Counts on through all three measurements, so no edit text comes twice: HTTP uses 1 to 5, the
    // handler 6 to 10 and the floor 11 to 15.
    int edit = 0;
    // Comes before the changed runs, while the device's versions still are the seeded ones.
    const double httpUnchanged = timed([&] { overHttp.synchronize(0, 0); });
    const double httpChanged = timed([&] { overHttp.synchronize(changedCount, ++edit); });
    const double httpPaging = timed([&] {
        // A new device for every run, so that each one pages from the start instead of continuing
        // with what an earlier run received.
        Device fresh(http);
        ResponseParser parser;
        fresh.page(parser);
        fresh.end(parser);
    });
    // stop() lets listen() return so that join() can finish. Joining also ensures that the
    // server's work does not overlap the measurements below, and a thread must be joined before it
    // is destroyed.
    server.stop();
    serving.join();

    ServiceDatabase db(file);
    SyncHandler handler(db, pageSize);
    // Still includes turning the message text into a request, but neither HTTP nor the password
    // check.
    const Transport direct = [&](const QString &message) {
        return handler.handle(accountId, MessageReader::readSync(message.toUtf8()), QDateTime::currentSecsSinceEpoch());
    };
    Device inProcess(direct);
    // The file keeps what the HTTP runs stored, so this device continues from their versions; the
    // initial map would be out of date for the changed recipes.
    inProcess.versions() = overHttp.versions();
    const double handlerUnchanged = timed([&] { inProcess.synchronize(0, 0); });
    const double handlerChanged = timed([&] { inProcess.synchronize(changedCount, ++edit); });
    const double handlerPaging = timed([&] {
        Device fresh(direct);
        ResponseParser parser;
        fresh.page(parser);
        fresh.end(parser);
    });

    Floor floor(db, accountId);
    // A copy, because the floor writes its new versions into the map.
    std::map<int, int> versions = inProcess.versions();
    const double floorUnchanged = timed([&] { floor.synchronize(versions, 0, 0); });
    const double floorChanged = timed([&] { floor.synchronize(versions, changedCount, ++edit); });
    const double floorPaging = timed([&] { floor.newDevice(); });

    // Printed only now because each row needs a figure from all three measurements.
    print("sync 1000 recipes, none changed", httpUnchanged, handlerUnchanged, floorUnchanged);
    print("sync 1000 recipes, 100 changed", httpChanged, handlerChanged, floorChanged);
    print("page 1000 recipes to a new device", httpPaging, handlerPaging, floorPaging);
    return 0;
}
