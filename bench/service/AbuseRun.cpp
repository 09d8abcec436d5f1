/*
 * Measures how a separately started service process holds up for ordinary clients while hostile
 * ones load it. prepare() seeds two accounts directly in the database file, starts the service on
 * that file and learns its port; run() then measures twice, without and with the hostile clients,
 * on the same process. In each measurement every client has its own thread, and they share only a
 * stop flag and the counters. The figures are gathered once all threads have been joined.
 */
#include "bench/service/AbuseRun.h"

#include "bench/service/BenchDevice.h"
#include "service/Accounts.h"
#include "service/MessageReader.h"
#include "service/ServiceDatabase.h"
#include "service/SyncHandler.h"
#include "sync/WSClient.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace mvt {

namespace {

constexpr int recipeCount = 1000;
const QString account = QStringLiteral("bench-cook");
const QString password = QStringLiteral("bench-password");
const QString attacker = QStringLiteral("intruder");
const QString attackerPassword = QStringLiteral("intruder-password");

// The attacker's own account holds one recipe with a photo of 1.9 MB, which a batch naming it
// again and again would once have copied into the reply each time.
QString seedAttacker(ServiceDatabase &db, qint64 accountId)
{
    SyncHandler handler(db, 20);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    ResponseParser parser;
    // Phase 2 below needs a session, so an almost empty phase-1 message opens one and the parser
    // picks its id out of the reply.
    parser.parseResponse(
        handler
            .handle(accountId,
                    MessageReader::readSync("<SyncPhase1 SessionID=\"\"><ShopListItemHistory/></SyncPhase1>"), now)
            .toUtf8());
    const QString recipe = QStringLiteral("1,FEEDFACE0001");
    const QString photo = QString::fromLatin1(QByteArray(1900 * 1000, '\x7f').toBase64());
    handler.handle(accountId,
                   MessageReader::readSync(QStringLiteral("<SyncPhase2 SessionID=\"%1\"><Recipes><Recipe Id='%2' "
                                                          "Version='0' Status='M'><Name>Big</Name><Img>%3</Img>"
                                                          "</Recipe></Recipes></SyncPhase2>")
                                               .arg(parser.sessionId(), recipe, photo)
                                               .toUtf8()),
                   now);
    return recipe;
}

// The transport each BenchDevice is given. It runs on several threads at once, so every call
// builds its own client and shares none. A failed call gives an empty string, which BenchDevice
// turns into an exception.
QString callService(const QString &message)
{
    WSClient client(
        [] {
            return WSClientOptions{account, password, QStringLiteral("en")};
        },
        QStringLiteral("Mac-Intel-10.5"), QStringLiteral("1.2.2"));
    const WSResponse response = client.callMorvanteloWebService(0, message);
    return response.success() ? response.response() : QString();
}

} // namespace

AbuseRun::AbuseRun(int seconds, int clients, int hostilePerKind)
    : m_seconds(seconds), m_clients(clients), m_hostilePerKind(hostilePerKind)
{}

AbuseRun::~AbuseRun()
{
    if (m_service.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(m_service.processId()), SIGTERM);
        // The members are destroyed after this body, m_service before m_dir, so waiting here lets
        // the service finish with its database file before the temporary directory is removed.
        m_service.waitForFinished(30000);
    }
}

bool AbuseRun::prepare()
{
    const QString file = m_dir.filePath(QStringLiteral("abuse.sqlite"));
    {
        // This scope closes the seeding connection before the service opens the same file.
        ServiceDatabase db(file);
        Accounts accounts(db);
        accounts.add(account, password);
        accounts.add(attacker, attackerPassword);
        BenchDevice::seed(db, accounts.verify(account, password).account, recipeCount);
        m_attackerRecipe = seedAttacker(db, accounts.verify(attacker, attackerPassword).account);
    }
    // The service as it is run, with every limit at its default.
    m_service.start(QStringLiteral(MVT_SERVICE_PROGRAM),
                    {QStringLiteral("--db"), file, QStringLiteral("--port"), QStringLiteral("0")});
    static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray output;
    // Port 0 leaves the choice of port to the system, so the number is read from the service's own
    // output. The output is accumulated because the line may arrive in pieces. If the process
    // exits or stays silent for 30 seconds, the wait fails, m_port stays 0 and prepare() reports
    // failure.
    while (m_port == 0 && m_service.waitForReadyRead(30000)) {
        output += m_service.readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch())
            m_port = match.captured(1).toInt();
    }
    // Set before measure() starts any thread, since changing the environment while other threads
    // read it is unsafe.
    qputenv("MORVANTELO_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1").arg(m_port).toUtf8());
    return m_port > 0;
}

int AbuseRun::run()
{
    if (!prepare()) {
        std::fprintf(stderr, "the service did not start\n");
        return 1;
    }
    std::printf("%d well-behaved clients synchronizing %d recipes for %d s, %d hostile connections of each kind\n",
                m_clients, recipeCount, m_seconds, m_hostilePerKind);
    std::printf("%-26s %8s %12s %9s %12s\n", "run", "syncs", "syncs_per_s", "failures", "peak_rss_mb");
    resetPeak();
    // The calm run comes first, as the baseline the second run is compared with.
    const Figures calm = measure(false);
    print("well-behaved clients only", calm);
    resetPeak();
    const Figures abused = measure(true);
    print("with hostile connections", abused);
    std::printf("hostile requests sent:");
    for (int kind = 0; kind < HostileClient::kinds; ++kind)
        std::printf(" %s %d%s", HostileClient::name(static_cast<HostileClient::Kind>(kind)), abused.hostile[kind],
                    kind + 1 < HostileClient::kinds ? "," : "\n");
    return 0;
}

AbuseRun::Figures AbuseRun::measure(bool withHostile)
{
    std::atomic<bool> stop = false;
    std::atomic<int> syncs = 0;
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int client = 0; client < m_clients; ++client) {
        threads.emplace_back([&] {
            BenchDevice device(callService);
            // Matches what BenchDevice::seed() stored, recipe n at version n. With nothing marked
            // as changed, one synchronization still takes at least 203 messages: 200 batches of
            // five, a page, the history and the end.
            for (int id = 1; id <= recipeCount; ++id)
                device.versions()[id] = id;
            while (!stop) {
                try {
                    device.synchronize(0, 0);
                    ++syncs;
                } catch (const std::exception &) {
                    // One failed message ends the whole synchronization; the next pass starts
                    // again with a fresh parser. The exception must not leave the thread, which
                    // would terminate the program.
                    ++failures;
                }
            }
        });
    }
    std::vector<std::unique_ptr<HostileClient>> hostile;
    for (int kind = 0; withHostile && kind < HostileClient::kinds; ++kind)
        for (int i = 0; i < m_hostilePerKind; ++i)
            hostile.push_back(std::make_unique<HostileClient>(static_cast<HostileClient::Kind>(kind), m_port, attacker,
                                                              attackerPassword, account, m_attackerRecipe));
    // Threads start only once the vector is complete, because each keeps a reference to its
    // element, and a later push_back could move the elements.
    for (const auto &client : hostile)
        threads.emplace_back([&stop, &client] { client->run(stop); });

    QElapsedTimer timer;
    timer.start();
    std::this_thread::sleep_for(std::chrono::seconds(m_seconds));
    stop = true;
    // Syncs under way finish; the time counts until the last one has.
    for (std::thread &thread : threads)
        thread.join();
    Figures figures;
    figures.seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    figures.syncs = syncs;
    figures.failures = failures;
    figures.peakKiB = peakResidentKiB();
    // The clients were added kind by kind, so the division recovers the kind: with three per kind,
    // client 7 belongs to kind 2. With none per kind the vector is empty and nothing is divided.
    for (int i = 0; i < static_cast<int>(hostile.size()); ++i)
        figures.hostile[i / m_hostilePerKind] += hostile[i]->requests();
    return figures;
}

qint64 AbuseRun::peakResidentKiB() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(m_service.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression peak(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    // Picks the number out of the VmHWM line, the kernel's high-water mark of resident memory.
    // Without such a line the empty capture converts to 0, while an unreadable file gives -1.
    return peak.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// Starts the peak of resident memory afresh, so that each run reports its own.
void AbuseRun::resetPeak() const
{
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(m_service.processId()));
    // The peak falls back to the current resident size, not to zero, so memory the service still
    // holds from the first run counts in the second. If the file can't be opened, the old peak
    // stands.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void AbuseRun::print(const char *name, const Figures &figures)
{
    std::printf("%-26s %8d %12.2f %9d %12.1f\n", name, figures.syncs, figures.syncs / figures.seconds, figures.failures,
                static_cast<double>(figures.peakKiB) / 1024.0);
}

} // namespace mvt
