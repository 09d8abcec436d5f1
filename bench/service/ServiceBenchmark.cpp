// Times what a user waits for on the reference web service with an account of 1,000 recipes
// (5 ingredients and 2 categories each): a synchronization with nothing changed, one with 100
// recipes changed, and paging all 1,000 recipes to a new device. Each is measured three ways:
// over HTTP with the program's own client (as the program does it), through the service's
// handler without HTTP, and as the floor of the same SQLite reads and writes alone.
// Prints "name http_ms handler_ms floor_ms syncs_per_s"; every figure is the median of several runs.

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

constexpr int recipeCount = 1000;
constexpr int changedCount = 100;
constexpr int batchSize = 5;
constexpr int pageSize = 20;
constexpr int runs = 5;
const QString account = QStringLiteral("bench-cook");
const QString password = QStringLiteral("bench-password");
const QString device = QStringLiteral("A1B2C3D4E5F6");

// Sends one "syncData" message and answers the reply payload.
using Transport = std::function<QString(const QString &message)>;

QString key(int id)
{
    return QStringLiteral("%1,%2").arg(id).arg(device);
}

QString fullRecipe(int id, int version, int edit)
{
    QString ingredients;
    for (int i = 0; i < 5; ++i)
        ingredients += QStringLiteral("<Ing><Name>Ingredient %1</Name><Qty>%2 g</Qty></Ing>").arg(i).arg(100 + i);
    return QStringLiteral("<Recipe Id='%1' Version='%2' Status='M'><Name>Recipe %3 edit %4</Name><IngList>%5</IngList>"
                          "<Prep>Mix everything and bake for forty minutes.</Prep><Comments/><EstServ>4</EstServ>"
                          "<EstPrepTime>40</EstPrepTime><EstCalServ>350</EstCalServ><Img/><Info><Categories>"
                          "<Cat>Bread</Cat><Cat>Easy</Cat></Categories><Lng>en</Lng><SharedDate/></Info></Recipe>")
        .arg(key(id))
        .arg(version)
        .arg(id)
        .arg(edit)
        .arg(ingredients);
}

// The device's side of a synchronization, keeping the versions the service gave it.
class Device
{
public:
    explicit Device(Transport transport) : m_transport(std::move(transport)) {}

    std::map<int, int> &versions() { return m_versions; }

    // Sends every record (the first `changed` as modified), uploads what the service asks for,
    // pages the server's records, sends the history and ends the session, as the program does.
    void synchronize(int changed, int edit)
    {
        ResponseParser parser;
        std::vector<int> ids;
        for (const auto &entry : m_versions)
            ids.push_back(entry.first);
        for (size_t i = 0; i < ids.size(); i += batchSize) {
            QString nodes;
            for (size_t j = i; j < std::min(ids.size(), i + batchSize); ++j) {
                const int id = ids[j];
                nodes += QStringLiteral("<Recipe Id='%1' Version='%2' Status='%3'/>")
                             .arg(key(id))
                             .arg(m_versions[id])
                             .arg(static_cast<int>(j) < changed ? QStringLiteral("M") : QStringLiteral("U"));
            }
            send(1, QStringLiteral("<Recipes>") + nodes + QStringLiteral("</Recipes>"), parser);
        }
        QString upload;
        for (const RecipeData &record : parser.recipes())
            if (record.modifiedSinceSync() == QStringLiteral("M"))
                upload += fullRecipe(record.primaryKey(), record.syncVersion(), edit);
        parser.recipes().clear();
        if (!upload.isEmpty()) {
            send(2, QStringLiteral("<Recipes>") + upload + QStringLiteral("</Recipes>"), parser);
            takeVersions(parser);
        }
        page(parser);
        send(1, QStringLiteral("<ShopListItemHistory/>"), parser);
        end(parser);
    }

    // A new device: pages until the service says nothing remains.
    void page(ResponseParser &parser)
    {
        do {
            parser.resetParser();
            send(1, QStringLiteral("<Recipes ItemsToTransfer='1'/>"), parser);
            takeVersions(parser);
        } while (parser.remainRecipes() != QLatin1String("0"));
    }

    void end(ResponseParser &parser)
    {
        m_transport(QStringLiteral("<SyncPhase1 SessionID=\"%1\"/>").arg(parser.sessionId()));
        parser.setSessionId(QString());
    }

private:
    void send(int phase, const QString &body, ResponseParser &parser)
    {
        const QString payload = m_transport(
            QStringLiteral("<SyncPhase%1 SessionID=\"%2\">%3</SyncPhase%1>").arg(phase).arg(parser.sessionId(), body));
        if (payload.isEmpty())
            throw std::runtime_error("a synchronization message failed");
        parser.parseResponse(payload.toUtf8());
    }

    void takeVersions(ResponseParser &parser)
    {
        for (const RecipeData &record : parser.recipes())
            m_versions[record.primaryKey()] = record.syncVersion();
        parser.recipes().clear();
    }

    Transport m_transport;
    std::map<int, int> m_versions;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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
    Floor(ServiceDatabase &db, qint64 accountId) : m_db(db), m_account(accountId), m_records(db), m_sessions(db) {}

    void synchronize(std::map<int, int> &versions, int changed, int edit)
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QString session = m_db.transaction([&] { return m_sessions.open(m_account, now); });
        std::vector<int> ids;
        for (const auto &entry : versions)
            ids.push_back(entry.first);
        for (size_t i = 0; i < ids.size(); i += batchSize) {
            m_db.transaction([&] {
                m_sessions.use(session, m_account, now);
                for (size_t j = i; j < std::min(ids.size(), i + batchSize); ++j) {
                    const RecordKey recordKey{ids[j], device};
                    m_sessions.markSeen(session, RecordKind::Recipe, recordKey);
                    m_records.state(m_account, RecordKind::Recipe, recordKey);
                }
            });
        }
        if (changed > 0) {
            m_db.transaction([&] {
                m_sessions.use(session, m_account, now);
                for (int i = 0; i < changed; ++i) {
                    const RecordKey recordKey{ids[static_cast<size_t>(i)], device};
                    m_records.state(m_account, RecordKind::Recipe, recordKey);
                    const int version = m_records.nextVersion(m_account);
                    m_records.storeRecipe(m_account, recordKey, version, copy(recordKey.id, edit));
                    versions[recordKey.id] = version;
                }
            });
        }
        pageAll(session, now);
        m_db.transaction([&] { m_sessions.end(session); });
    }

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
        do {
            remaining = m_db.transaction([&] {
                m_sessions.use(session, m_account, now);
                m_sessions.startPaging(session, m_account, RecordKind::Recipe);
                for (const RecordKey &recordKey : m_sessions.takePage(session, RecordKind::Recipe, pageSize)) {
                    m_records.state(m_account, RecordKind::Recipe, recordKey);
                    m_records.recipe(m_account, recordKey);
                }
                return m_sessions.remaining(session, RecordKind::Recipe);
            });
        } while (remaining > 0);
    }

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

void seed(ServiceDatabase &db, qint64 accountId)
{
    SyncHandler handler(db, pageSize);
    QString nodes;
    for (int id = 1; id <= recipeCount; ++id)
        nodes += fullRecipe(id, 0, 0);
    // Phase 2 stores new records in a session the first phase-1 message opened.
    ResponseParser parser;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    parser.parseResponse(handler
                             .handle(accountId,
                                     MessageReader::readSync("<SyncPhase1 SessionID=\"\"><ShopListItemHistory/>"
                                                             "</SyncPhase1>"),
                                     now)
                             .toUtf8());
    handler.handle(
        accountId,
        MessageReader::readSync(QStringLiteral("<SyncPhase2 SessionID=\"%1\"><Recipes>%2</Recipes></SyncPhase2>")
                                    .arg(parser.sessionId(), nodes)
                                    .toUtf8()),
        now);
}

void print(const char *name, double http, double handler, double floor)
{
    std::printf("%-34s %10.1f %10.1f %10.1f %10.2f\n", name, http, handler, floor, 1000.0 / http);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
    qint64 accountId = 0;
    {
        ServiceDatabase db(file);
        Accounts accounts(db);
        accounts.add(account, password);
        accountId = accounts.verify(account, password).account;
        seed(db, accountId);
    }

    ServiceOptions options;
    options.database = file;
    options.port = 0;
    options.pageSize = pageSize;
    ServiceServer server(options, UpdatePolicy());
    const int port = server.bind();
    std::thread serving([&server] { server.listen(); });
    qputenv("MORVANTELO_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());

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
    int edit = 0;
    const double httpUnchanged = timed([&] { overHttp.synchronize(0, 0); });
    const double httpChanged = timed([&] { overHttp.synchronize(changedCount, ++edit); });
    const double httpPaging = timed([&] {
        Device fresh(http);
        ResponseParser parser;
        fresh.page(parser);
        fresh.end(parser);
    });
    server.stop();
    serving.join();

    ServiceDatabase db(file);
    SyncHandler handler(db, pageSize);
    const Transport direct = [&](const QString &message) {
        return handler.handle(accountId, MessageReader::readSync(message.toUtf8()), QDateTime::currentSecsSinceEpoch());
    };
    Device inProcess(direct);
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
    std::map<int, int> versions = inProcess.versions();
    const double floorUnchanged = timed([&] { floor.synchronize(versions, 0, 0); });
    const double floorChanged = timed([&] { floor.synchronize(versions, changedCount, ++edit); });
    const double floorPaging = timed([&] { floor.newDevice(); });

    print("sync 1000 recipes, none changed", httpUnchanged, handlerUnchanged, floorUnchanged);
    print("sync 1000 recipes, 100 changed", httpChanged, handlerChanged, floorChanged);
    print("page 1000 recipes to a new device", httpPaging, handlerPaging, floorPaging);
    return 0;
}
