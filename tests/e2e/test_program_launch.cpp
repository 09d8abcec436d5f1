/*
 * Runs the built program as a child process and judges its launch by its output, its exit state
 * and the SQLite file it leaves. Each test gets a fresh data folder and runtime folder from
 * init(), and start() points the child at them through its environment. The child's output gathers
 * in m_logs, which the tests poll for phrases that show how far the launch has come. The tests
 * stop the program before they open its database themselves, and cleanup() ends whatever still
 * runs.
 */
#include "StoreFixture.h"
#include "store/InternalDate.h"

#include <QLockFile>
#include <QProcess>
#include <QtTest>

using namespace mvt;

namespace {
const QString kProgram = QStringLiteral(MVT_BINARY_DIR "/src/app/morvantelo");
// Upper limit for polling waits; they end as soon as their condition holds, so the length costs
// time only when a test fails.
constexpr int kStartTimeoutMs = 20000;
} // namespace

// The built program, started as a user would start it, on a temporary data folder.
class TestProgramLaunch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstRunCreatesDatabase();
    void secondRunKeepsDatabase();
    void legacyDatabaseIsUpgradedOnce();
    void secondStartHandsOverAndExits();
    void lockThatNoCopyAnswersIsReported();

private:
    // Starts the program and waits until it has opened its database.
    QProcess *start(const QStringList &arguments = {});
    void stop(QProcess *process);
    QString databasePath() const { return m_data->path() + QStringLiteral("/Morvantelo/Morvantdb.sql"); }

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_runtime;
    // Owned here: the processes have no parent, and cleanup() deletes them.
    QList<QProcess *> m_processes;
    // Keyed by pointer, so it is cleared together with the processes; a later QProcess could get
    // the same address and inherit an old log.
    QHash<QProcess *, QByteArray> m_logs;
};

void TestProgramLaunch::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    // The XDG base directory specification wants the runtime folder open to its owner alone, that
    // is mode 0700.
    QFile::setPermissions(m_runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestProgramLaunch::cleanup()
{
    // Stop comes before delete, because destroying a QProcess that still runs kills the program
    // abruptly. QtTest calls cleanup() after a failed check too, so programs left behind by an
    // aborted test end here.
    for (QProcess *process : std::as_const(m_processes))
        stop(process);
    qDeleteAll(m_processes);
    m_processes.clear();
    m_logs.clear();
}

QProcess *TestProgramLaunch::start(const QStringList &arguments)
{
    auto *process = new QProcess;
    // Registered before it is started, so cleanup() finds it however the test ends.
    m_processes.append(process);
    // A copy of the test's own environment with three values replaced; only the child sees the
    // change. The offscreen platform lets it run without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_data->path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // The slot runs while events are processed, which the QTRY_ macros do between their checks.
    // Output arrives in pieces, hence the appending.
    connect(process, &QProcess::readyRead, this, [this, process] { m_logs[process] += process->readAll(); });
    process->start(kProgram, arguments);
    return process;
}

// Asks politely first and kills after five seconds; the last wait collects the killed process. A
// process that has already ended returns at once, so a test and cleanup() can both call this.
void TestProgramLaunch::stop(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(5000))
        process->kill();
    process->waitForFinished(5000);
}

void TestProgramLaunch::firstRunCreatesDatabase()
{
    QProcess *program = start();
    QTRY_VERIFY_WITH_TIMEOUT(m_logs[program].contains("Database: "), kStartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(databasePath()), kStartTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(program->state(), QProcess::Running, 1000);
    stop(program);

    Database db(databasePath());
    // The two Options counts belong together: one English row, and no row besides it.
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM Options WHERE Language = 'en'"), 1);
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM Options"), 1);
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM TableIds"), 1);
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM Version WHERE DBVersion = '2.0.0'"), 1);
    // Counts only the names listed, so one missing table gives 12, while an additional table does
    // not disturb the result.
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ("
                                "'Recipes', 'RecipeIngredients', 'RecipeCategories', 'ShoppingLists', "
                                "'ShoppingListItems', 'ShoppingListItemHistory', 'DeletedRecipes', "
                                "'DeletedShoppingLists', 'DeletedHistoryItems', 'Filters', 'Options', "
                                "'TableIds', 'Version')"),
             13);
}

void TestProgramLaunch::secondRunKeepsDatabase()
{
    QProcess *first = start();
    QTRY_VERIFY_WITH_TIMEOUT(m_logs[first].contains("Database: "), kStartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(databasePath()), kStartTimeoutMs);
    stop(first);
    {
        Database db(databasePath());
        // The marker row tells a kept file from a newly created one, which would not contain it.
        QCOMPARE(sqlite3_exec(db.handle(), "INSERT INTO Filters (CategoryName) VALUES ('marker')", nullptr, nullptr,
                              nullptr),
                 SQLITE_OK);
    }
    QProcess *second = start();
    QTRY_VERIFY_WITH_TIMEOUT(m_logs[second].contains("Database: "), kStartTimeoutMs);
    stop(second);
    Database db(databasePath());
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM Filters WHERE CategoryName = 'marker'"), 1);
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM Options"), 1);
}

void TestProgramLaunch::legacyDatabaseIsUpgradedOnce()
{
    // The program has not run yet, so its folder must be made before the old database can be put
    // there.
    QVERIFY(QDir().mkpath(m_data->path() + QStringLiteral("/Morvantelo")));
    {
        auto db = test::databaseFromSchema(*m_data, QStringLiteral("tests/fixtures/legacy-schema.sql"),
                                           QStringLiteral("Morvantelo/Morvantdb.sql"));
        QVERIFY(db);
    }
    QProcess *first = start();
    QTRY_VERIFY_WITH_TIMEOUT(m_logs[first].contains("Database: "), kStartTimeoutMs);
    // An exact count, polled because the lines may come after the "Database: " line.
    QTRY_COMPARE_WITH_TIMEOUT(m_logs[first].count("Field inserted"), 2, kStartTimeoutMs);
    stop(first);
    {
        Database db(databasePath());
        // Counts the history rows whose creation date is today, the date the upgrade is expected
        // to fill in.
        Statement stamped(db.handle(), "SELECT COUNT(*) FROM ShoppingListItemHistory WHERE CreationDate = ?");
        stamped.bind(1, InternalDate().getDateAsInteger());
        QVERIFY(stamped.next());
        QCOMPARE(stamped.columnInt(0), 2);
        QCOMPARE(test::queryInt(db, "SELECT LastId FROM TableIds"), 41);
    }
    QProcess *second = start();
    QTRY_VERIFY_WITH_TIMEOUT(m_logs[second].contains("Database: "), kStartTimeoutMs);
    stop(second);
    // No such line on the second start means that the upgrade found nothing left to add.
    QCOMPARE(m_logs[second].count("Field inserted"), 0);
    Database db(databasePath());
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM Version"), 1);
}

void TestProgramLaunch::secondStartHandsOverAndExits()
{
    QProcess *first = start();
    QTRY_VERIFY_WITH_TIMEOUT(m_logs[first].contains("Database: "), kStartTimeoutMs);
    // Both copies share the data and runtime folders, which is how the second can find the first.
    QProcess *second = start();
    QVERIFY(second->waitForFinished(kStartTimeoutMs));
    // An exit code means something only after a normal exit, so this is checked first.
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);

    QProcess *link = start({QStringLiteral("morvantelo:////morvantelo/recipes;recipe?key=abc")});
    QVERIFY(link->waitForFinished(kStartTimeoutMs));
    QCOMPARE(link->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
}

// This test holds the data folder's lock without a channel, as a copy that hangs would: the program
// cannot go on, and says so in its critical message box (which stays until the user closes it).
void TestProgramLaunch::lockThatNoCopyAnswersIsReported()
{
    const QString folder = m_data->path() + QStringLiteral("/Morvantelo");
    QVERIFY(QDir().mkpath(folder));
    // A local object, so the lock is held by the test process until the function returns, past the
    // last check.
    QLockFile lock(folder + QStringLiteral("/morvantelo.lock"));
    QVERIFY(lock.tryLock(0));
    QProcess *program = start();
    QTRY_VERIFY_WITH_TIMEOUT(m_logs[program].contains("Cannot lock the data folder"), kStartTimeoutMs);
    QVERIFY2(m_logs[program].contains("another Morvantelo holds its lock and does not answer"),
             m_logs[program].constData());
    // Neither the log line nor the file may appear: the program has to give up before it touches
    // the database.
    QVERIFY(!m_logs[program].contains("Database: "));
    QVERIFY(!QFile::exists(databasePath()));
}

QTEST_GUILESS_MAIN(TestProgramLaunch)
#include "test_program_launch.moc"
