#include "DatabaseReader.h"
#include "Messages.h"
#include "RawConnection.h"
#include "ServiceProcess.h"
#include "SyncCalls.h"
#include "SyncScenario.h"

#include "sync/CodeGenerator.h"
#include "sync/Formatters.h"

#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace mvt;
using namespace mvt::test;
using namespace std::chrono_literals;

namespace {

const std::string termsRequest = "GET /TermsOfUse.aspx?Language=en HTTP/1.1\r\nHost: s\r\nConnection: close\r\n\r\n";

// A form post as a client writes it by hand.
std::string formPost(const char *path, const QString &body)
{
    const QByteArray bytes = body.toUtf8();
    return std::string("POST ") + path + " HTTP/1.1\r\nHost: s\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           "Content-Length: " + std::to_string(bytes.size()) + "\r\n\r\n" + bytes.toStdString();
}

std::string syncPost(const QString &account, const QString &password, const QString &message)
{
    return formPost("/services/syncservice.asmx/Synchronize",
                    QStringLiteral("syncData=%1&key=%2&appId=x&appVersion=1.2.2&language=en")
                        .arg(Formatters::formatStringForURL(message),
                             Formatters::formatStringForURL(CodeGenerator::GenerateKey(account, password))));
}

// Sends a request head one line at a time, pause apart, until the service cuts the connection off;
// answers how long that took, or giveUp when it never did.
std::chrono::milliseconds dribble(int port, std::chrono::milliseconds pause, std::chrono::milliseconds giveUp)
{
    RawConnection connection(port);
    const auto start = RawConnection::Clock::now();
    bool closed = !connection.send("GET /TermsOfUse.aspx HTTP/1.1\r\n");
    while (!closed && RawConnection::Clock::now() - start < giveUp) {
        connection.read(pause, &closed);
        closed = closed || !connection.send("X-Slow: 1\r\n");
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(RawConnection::Clock::now() - start);
}

} // namespace

// The service against hostile clients: messages built to cost it far more than they cost their
// sender, clients that send or read slowly or never, and guessers of other people's passwords.
class TestServiceHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void repeatedRecordIsAnsweredOnce();
    void tooManyRecordsChangeNothing();
    void manyAttributesAreRefused();
    void deepNestingIsRefused_data();
    void deepNestingIsRefused();
    void ownerIsNotLockedOut();
    void slowHeadersHoldNobodyUp();
    void slowBodyIsCutOff();
    void unreadRepliesHoldNoWorker();
    void unreadRepliesAreCutOffWhenTheBudgetIsSpent();
    void slowUploadsStayWithinTheBudget();
    void connectionFloodMakesRoom();
    void requestsInARowOnOneConnection();

private:
    SyncCalls newAccount(QString *name = nullptr);
    // Of the test class's service unless another's port is given.
    bool termsAnswered(int port = 0);

    QTemporaryDir m_dir;
    std::unique_ptr<ServiceProcess> m_service;
    int m_accounts = 0;
};

void TestServiceHostile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
    // Two workers and short times, so that a handful of slow clients would be enough to stall it.
    m_service = std::make_unique<ServiceProcess>(m_dir.filePath(QStringLiteral("service.sqlite")),
                                                 QStringList{"--key-max-age", "0", "--threads", "2", "--header-timeout",
                                                             "2", "--transfer-timeout", "2", "--min-rate", "1M",
                                                             "--keep-alive-timeout", "2", "--max-connections", "48"});
    QVERIFY(m_service->start());
}

void TestServiceHostile::cleanupTestCase()
{
    QVERIFY(m_service->terminate());
}

SyncCalls TestServiceHostile::newAccount(QString *name)
{
    const QString account = QStringLiteral("target-%1").arg(++m_accounts);
    if (m_service->addAccount(account, QStringLiteral("password %1").arg(m_accounts)) != 0)
        qFatal("account %s could not be added", qPrintable(account));
    if (name)
        *name = account;
    return SyncCalls(account, QStringLiteral("password %1").arg(m_accounts));
}

// An ordinary page request, answered whole within a few seconds.
bool TestServiceHostile::termsAnswered(int port)
{
    RawConnection connection(port ? port : m_service->port());
    return connection.send(termsRequest) &&
           connection.readUntil("</html>", 5s).find("HTTP/1.1 200") != std::string::npos;
}

void TestServiceHostile::repeatedRecordIsAnsweredOnce()
{
    const SyncCalls calls = newAccount();
    const QString id = QStringLiteral("1,pc");
    ResponseParser parser;
    QVERIFY(calls.phase(1, Messages::recipes({Messages::recipe(id, 0, "M")}), parser).success());
    const QByteArray photo(1900 * 1000, '\x42');
    QVERIFY(calls.phase(2, Messages::recipes({Messages::fullRecipe(id, 0, "Big", "Salt", photo)}), parser).success());
    calls.endSession(parser);

    // Eighty nodes for the one recipe, each of which once got its own full copy.
    QStringList nodes;
    for (int i = 0; i < 80; ++i)
        nodes << Messages::recipe(id, 0, "U");
    ResponseParser asked;
    const WSResponse response = askOnce(calls, Messages::recipes(nodes), asked);
    QVERIFY2(response.success(), qPrintable(response.message()));
    QCOMPARE(asked.recipes().size(), 1);
    QCOMPARE(asked.recipes().constFirst().modifiedSinceSync().value_or(QString()), QStringLiteral("MS"));
    QVERIFY(response.response().size() < 2 * photo.size());
}

void TestServiceHostile::tooManyRecordsChangeNothing()
{
    QString account;
    const SyncCalls calls = newAccount(&account);
    const int version = storeRecipes(calls, {"1,pc"}).constFirst();
    QStringList nodes{Messages::recipe("1,pc", version, "D")};
    for (int i = 2; i <= 501; ++i)
        nodes << Messages::recipe(QStringLiteral("%1,pc").arg(i), 0, "M");
    ResponseParser parser;
    const WSResponse response = askOnce(calls, Messages::recipes(nodes), parser);
    QVERIFY(!response.success());
    QCOMPARE(response.message(), QStringLiteral("The request holds too many records at once"));
    QCOMPARE(DatabaseReader(m_dir.filePath(QStringLiteral("service.sqlite"))).liveVersion(account, "1,pc"), version);
}

void TestServiceHostile::manyAttributesAreRefused()
{
    const SyncCalls calls = newAccount();
    // 100,000 attributes in one node, a body of about 1 MiB.
    QString node = QStringLiteral("<Recipe Id='1,pc' Version='0' Status='U'");
    for (int i = 0; i < 100000; ++i)
        node += QStringLiteral(" a%1=''").arg(i);
    node += QStringLiteral("/>");
    ResponseParser parser;
    const WSResponse response = calls.phase(1, Messages::recipes({node}), parser);
    QVERIFY(!response.success());
    QCOMPARE(response.message(), QStringLiteral("The request could not be read"));
    ResponseParser fresh;
    QVERIFY(askOnce(calls, Messages::recipesPage(), fresh).success());
}

void TestServiceHostile::deepNestingIsRefused_data()
{
    QTest::addColumn<bool>("share");
    QTest::newRow("phase 2") << false;
    QTest::newRow("share") << true;
}

void TestServiceHostile::deepNestingIsRefused()
{
    QFETCH(bool, share);
    const SyncCalls calls = newAccount();
    const QString deep = QStringLiteral("<Info>").repeated(100000) + QStringLiteral("</Info>").repeated(100000);
    const QString recipe = QStringLiteral("<Name>Deep</Name><Prep>Stir</Prep><IngList><Ing><Name>Salt</Name><Qty/>"
                                          "</Ing></IngList>") +
                           deep;
    const auto send = [&] {
        if (share)
            return calls.call(MorvanteloWebServices::shareService,
                              QStringLiteral("<Recipe>") + recipe + QStringLiteral("</Recipe>"));
        ResponseParser parser;
        if (!calls.phase(1, Messages::recipes({Messages::recipe("1,pc", 0, "M")}), parser).success())
            qFatal("phase 1 failed");
        const WSResponse stored = calls.phase(
            2, Messages::recipes({QStringLiteral("<Recipe Id='1,pc' Version='0' Status='M'>") + recipe + "</Recipe>"}),
            parser);
        calls.endSession(parser);
        return stored;
    };
    const WSResponse response = send();
    QVERIFY(!response.success());
    QCOMPARE(response.message(), QStringLiteral("The request could not be read"));
    QVERIFY(termsAnswered());
}

void TestServiceHostile::ownerIsNotLockedOut()
{
    QString account;
    const SyncCalls owner = newAccount(&account);
    // Another client, from another address, tries six passwords.
    for (int i = 0; i < 6; ++i) {
        RawConnection guesser(m_service->port(), "127.0.0.2");
        QVERIFY(guesser.connected());
        QVERIFY(guesser.send(syncPost(account, QStringLiteral("guess %1").arg(i), "<SyncPhase1 SessionID=\"\"/>")));
        QVERIFY(guesser.readUntil("</string>", 10s).find("<string>false||") != std::string::npos);
    }
    ResponseParser parser;
    const WSResponse mine = owner.phase(1, Messages::recipesPage(), parser);
    QVERIFY2(mine.success(), qPrintable(mine.message()));
    owner.endSession(parser);
}

void TestServiceHostile::slowHeadersHoldNobodyUp()
{
    // More slow clients than the service has workers, each sending a header line now and then.
    std::vector<std::future<std::chrono::milliseconds>> slow;
    for (int i = 0; i < 34; ++i)
        slow.push_back(std::async(std::launch::async, dribble, m_service->port(), 300ms, 20s));
    QVERIFY(termsAnswered());
    // Each is cut off once its head has taken longer than the header time-out of 2 s.
    for (auto &cut : slow) {
        const std::chrono::milliseconds after = cut.get();
        QVERIFY2(after >= 1900ms && after < 8s, qPrintable(QString::number(after.count())));
    }
}

void TestServiceHostile::slowBodyIsCutOff()
{
    RawConnection connection(m_service->port());
    QVERIFY(connection.send("POST /Register HTTP/1.1\r\nHost: s\r\nContent-Length: 1000\r\n\r\nname="));
    bool closed = false;
    std::string received;
    const auto start = RawConnection::Clock::now();
    while (!closed && RawConnection::Clock::now() - start < 20s && connection.send("a"))
        received += connection.read(200ms, &closed);
    received += connection.read(1s, &closed);
    QVERIFY2(closed, "the slow body was never cut off");
    QVERIFY2(received.find("408") != std::string::npos, received.c_str());
    QVERIFY(RawConnection::Clock::now() - start < 8s);
}

void TestServiceHostile::unreadRepliesHoldNoWorker()
{
    QString account;
    const SyncCalls calls = newAccount(&account);
    ResponseParser parser;
    QStringList ids;
    QStringList full;
    for (int i = 1; i <= 5; ++i) {
        ids << QStringLiteral("%1,pc").arg(i);
        full << Messages::fullRecipe(ids.constLast(), 0, "Big", "Salt", QByteArray(1900 * 1000, char('A' + i)));
    }
    QStringList announced;
    for (const QString &id : ids)
        announced << Messages::recipe(id, 0, "M");
    QVERIFY(calls.phase(1, Messages::recipes(announced), parser).success());
    QVERIFY(calls.phase(2, Messages::recipes(full), parser).success());
    calls.endSession(parser);

    // More clients than workers ask for a page of about 13 MB, take the first bytes of their reply
    // (so its worker has made it) and read no further.
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 4; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(m_service->port()));
        QVERIFY(
            stalled.back()->send(syncPost(account, QStringLiteral("password %1").arg(m_accounts),
                                          "<SyncPhase1 SessionID=\"\"><Recipes ItemsToTransfer='1'/></SyncPhase1>")));
    }
    for (const auto &connection : stalled)
        QVERIFY(connection->readUntil("HTTP/1.1 200", 60s).find("HTTP/1.1 200") != std::string::npos);
    QVERIFY(termsAnswered());
}

// With a small budget, replies that nobody reads hold all of it and the service stops reading; it
// cuts them off when their time is up, and then reads and answers the others.
void TestServiceHostile::unreadRepliesAreCutOffWhenTheBudgetIsSpent()
{
    ServiceProcess small(
        m_dir.filePath(QStringLiteral("unread.sqlite")),
        {"--key-max-age", "0", "--buffer-budget", "4M", "--transfer-timeout", "2", "--min-rate", "8M"});
    QVERIFY(small.start());
    QCOMPARE(small.addAccount(QStringLiteral("reader"), QStringLiteral("password reader")), 0);
    const SyncCalls calls(QStringLiteral("reader"), QStringLiteral("password reader"));
    ResponseParser parser;
    QStringList announced;
    QStringList full;
    for (int i = 1; i <= 5; ++i) {
        const QString id = QStringLiteral("%1,pc").arg(i);
        announced << Messages::recipe(id, 0, "M");
        full << Messages::fullRecipe(id, 0, "Big", "Salt", QByteArray(1900 * 1000, char('a' + i)));
    }
    // One record per message, so that each body fits in the budget.
    QVERIFY(calls.phase(1, Messages::recipes(announced), parser).success());
    for (const QString &record : full)
        QVERIFY(calls.phase(2, Messages::recipes({record}), parser).success());
    calls.endSession(parser);

    // Each asks for a page of about 13 MB and takes only its first bytes.
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 3; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(small.port()));
        QVERIFY(
            stalled.back()->send(syncPost(QStringLiteral("reader"), QStringLiteral("password reader"),
                                          "<SyncPhase1 SessionID=\"\"><Recipes ItemsToTransfer='1'/></SyncPhase1>")));
    }
    for (const auto &connection : stalled)
        QVERIFY(connection->readUntil("HTTP/1.1 200", 60s).find("HTTP/1.1 200") != std::string::npos);

    RawConnection other(small.port());
    QVERIFY(other.send(termsRequest));
    QVERIFY(other.readUntil("</html>", 60s).find("HTTP/1.1 200") != std::string::npos);
    for (const auto &connection : stalled) {
        bool closed = false;
        const std::string rest = connection->read(30s, &closed);
        QVERIFY2(closed, "a reply nobody read was never cut off");
        QVERIFY2(rest.find("</string>") == std::string::npos, "a reply nobody read was sent whole");
    }
    QVERIFY(small.terminate());
}

// Uploads that stop short of the length they state, as slow ones do, carry together far more than
// the budget: the service reads no more than the budget of them, and its memory shows it.
void TestServiceHostile::slowUploadsStayWithinTheBudget()
{
    constexpr qint64 budgetMiB = 8;
    ServiceProcess small(m_dir.filePath(QStringLiteral("uploads.sqlite")),
                         {"--buffer-budget", "8M", "--transfer-timeout", "120", "--min-rate", "1K"});
    QVERIFY(small.start());
    QVERIFY(termsAnswered(small.port()));
    small.resetPeak();
    const qint64 before = small.residentKiB();
    QVERIFY(before > 0);

    std::vector<std::unique_ptr<RawConnection>> uploads;
    for (int i = 0; i < 8; ++i) {
        uploads.push_back(std::make_unique<RawConnection>(small.port()));
        QVERIFY(uploads.back()->send("POST /services/syncservice.asmx/Synchronize HTTP/1.1\r\nHost: s\r\n"
                                     "Content-Type: application/x-www-form-urlencoded\r\n"
                                     "Content-Length: 25165824\r\n\r\nsyncData="));
    }
    const std::string chunk(1024 * 1024, 'a');
    qint64 taken = 0;
    for (int round = 0; round < 16; ++round)
        for (const auto &upload : uploads)
            taken += static_cast<qint64>(upload->sendFor(chunk, 20ms));
    const qint64 grown = small.peakResidentKiB() - before;
    QVERIFY2(taken > 4 * budgetMiB * 1024 * 1024, qPrintable(QString::number(taken)));
    QVERIFY2(grown < (budgetMiB + 24) * 1024, qPrintable(QStringLiteral("%1 KiB more").arg(grown)));
    QVERIFY(small.terminate());
}

void TestServiceHostile::connectionFloodMakesRoom()
{
    // A service that would wait long for each request, with room for 16 connections.
    ServiceProcess small(m_dir.filePath(QStringLiteral("flood.sqlite")),
                         {"--header-timeout", "60", "--max-connections", "16"});
    QVERIFY(small.start());
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 16; ++i) {
        idle.push_back(std::make_unique<RawConnection>(small.port()));
        QVERIFY(idle.back()->send("GET /Terms"));
        // Each is in before the next, so that the first is the one that has waited longest.
        idle.back()->read(20ms);
    }
    // The next client gets its page: the connection that has waited longest makes room.
    RawConnection next(small.port());
    QVERIFY(next.send(termsRequest));
    QVERIFY(next.readUntil("</html>", 5s).find("HTTP/1.1 200") != std::string::npos);
    bool closed = false;
    idle.front()->read(2s, &closed);
    QVERIFY2(closed, "the longest-waiting connection was not cut off to make room");
    idle.back()->read(200ms, &closed);
    QVERIFY2(!closed, "a connection that had waited less was cut off");
    QVERIFY(small.terminate());
}

void TestServiceHostile::requestsInARowOnOneConnection()
{
    // Two requests sent back to back on one kept connection: two replies, in order; then, left
    // idle, the connection is closed after the keep-alive time-out.
    RawConnection connection(m_service->port());
    QVERIFY(connection.send("GET /Downloads.aspx?Language=es HTTP/1.1\r\nHost: s\r\n\r\n"
                            "GET /TermsOfUse.aspx?Language=pt HTTP/1.1\r\nHost: s\r\n\r\n"));
    const std::string replies = connection.readUntil("Termos", 5s);
    const size_t first = replies.find("Descargas");
    QVERIFY2(first != std::string::npos && replies.find("HTTP/1.1 200", first) != std::string::npos, replies.c_str());
    bool closed = false;
    connection.read(6s, &closed);
    QVERIFY(closed);
}

QTEST_GUILESS_MAIN(TestServiceHostile)
#include "test_servicehostile.moc"
