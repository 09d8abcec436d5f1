#include "FileModes.h"
#include "LockHolder.h"
#include "MemorySecretStore.h"
#include "Screenshots.h"
#include "app/CustomApplication.h"
#include "app/ProgramLaunch.h"
#include "texts/Resource.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

using namespace mvt;

// One start of the program in this process, as main runs it, on a temporary data folder.
class TestProgramLaunch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lockHeldByACopyThatDoesNotAnswerIsShownAndFails();
    void dataFolderFilesAreTheOwnersAlone_data();
    void dataFolderFilesAreTheOwnersAlone();
    void failureNamesItsCauseInTheLanguageOfTheStart_data();
    void failureNamesItsCauseInTheLanguageOfTheStart();

private:
    QString dataFolder() const { return m_data->filePath(QStringLiteral("Morvantelo")); }
    QString databaseFile() const { return dataFolder() + QStringLiteral("/Morvantdb.sql"); }
    // The failures the start reported, each as "text|the panel's button".
    QStringList runFailingStart(const QStringList &systemLanguages);

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_runtime;
    test::MemorySecretStore m_secrets;
};

void TestProgramLaunch::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(m_runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", m_runtime->path().toUtf8());
}

void TestProgramLaunch::cleanup()
{
    m_runtime.reset();
    m_data.reset();
}

// A child process of this test holds the data folder's lock but has no channel, as a copy that hangs
// would, or as a lock left in a folder where it cannot be removed: the start can neither take the
// folder nor hand over to it. It says so in a critical message box and exits with 1.
void TestProgramLaunch::lockHeldByACopyThatDoesNotAnswerIsShownAndFails()
{
    QProcess holder;
    QVERIFY(test::startLockHolder(holder, dataFolder()));

    QStringList shown;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->icon() != QMessageBox::Critical || box->buttons().isEmpty())
            return;
        shown << box->text();
        test::saveScreenshot(box, QStringLiteral("launch-lock-not-answered"));
        box->buttons().first()->click();
    });
    answer.start(50);
    // The start fails before any screen is needed.
    ProgramLaunch launch(m_secrets, QString(), {});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not answer")));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Cannot lock the data folder")));
    QCOMPARE(launch.start(), std::optional<int>(1));
    QCOMPARE(shown, QStringList{QStringLiteral("Cannot lock the data folder %1 (another Morvantelo holds its lock "
                                               "and does not answer).")
                                    .arg(QDir::toNativeSeparators(dataFolder()))});
    QVERIFY(!launch.delegate());
    QVERIFY(!QFile::exists(dataFolder() + QStringLiteral("/Morvantdb.sql")));
    holder.kill();
    holder.waitForFinished(10000);
}

void TestProgramLaunch::dataFolderFilesAreTheOwnersAlone_data()
{
    QTest::addColumn<bool>("lockLeftBehind");
    QTest::newRow("first start") << false;
    QTest::newRow("a lock left by a copy that ended") << true;
}

// Every file a start creates in the data folder (the database, the lock, the device identifier where the
// computer gives none) is readable by its owner only, also where the lock of an earlier copy that was
// readable by all is taken over.
void TestProgramLaunch::dataFolderFilesAreTheOwnersAlone()
{
    QFETCH(bool, lockLeftBehind);
    const test::UsualUmask umask;
    const QString lock = dataFolder() + QStringLiteral("/morvantelo.lock");
    if (lockLeftBehind) {
        QProcess holder;
        QVERIFY(test::startLockHolder(holder, dataFolder()));
        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(test::fileMode(lock), QStringLiteral("644"));
    }

    ProgramLaunch launch(m_secrets, QString(), {});
    QSignalSpy launched(&launch, &ProgramLaunch::launched);
    QCOMPARE(launch.start(), std::optional<int>());
    QVERIFY(launched.wait(10000));
    QCOMPARE(launched.first().first().toBool(), true);
    QStringList modes;
    QStringList ownerOnly;
    for (QDirIterator entry(dataFolder(), QDir::Files | QDir::Hidden); entry.hasNext();) {
        const QString path = entry.next();
        modes << entry.fileName() + QLatin1Char(' ') + test::fileMode(path);
        ownerOnly << entry.fileName() + QStringLiteral(" 600");
    }
    QCOMPARE(modes, ownerOnly);
    QVERIFY2(ownerOnly.contains("Morvantdb.sql 600") && ownerOnly.contains("morvantelo.lock 600"),
             qPrintable(modes.join(", ")));
}

// The failed launch ends the event loop of the program, so the start is waited for without a loop of its own.
QStringList TestProgramLaunch::runFailingStart(const QStringList &systemLanguages)
{
    QStringList shown;
    ProgramLaunch launch(m_secrets, QString(), {});
    launch.setSystemLanguages(systemLanguages);
    launch.setFailureReporter(
        [&shown](const QString &text) { shown << text + QLatin1Char('|') + Resource::Form_OK(); });
    QSignalSpy launched(&launch, &ProgramLaunch::launched);
    if (const std::optional<int> exitCode = launch.start()) {
        if (*exitCode != 1)
            shown << QStringLiteral("<exit %1>").arg(*exitCode);
        return shown;
    }
    const QDeadlineTimer deadline(10000);
    while (launched.isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
    if (launched.isEmpty() || launched.first().first().toBool())
        shown << QStringLiteral("<launched>");
    return shown;
}

namespace {
enum class Setup
{
    EmptyDatabase,
    NotADatabase,
    FullDiskAtFirstStart,
    FolderNotWritable,
    StoredSpanishDamaged,
};
} // namespace

void TestProgramLaunch::failureNamesItsCauseInTheLanguageOfTheStart_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("systemLanguages");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *name, Setup setup, const char *languages, const char *expected) {
        QTest::newRow(name) << int(setup) << QString::fromLatin1(languages) << QString::fromUtf8(expected);
    };
    row("empty database file, English", Setup::EmptyDatabase, "C",
        "Morvantelo cannot start: its database file %2 is empty or damaged.|OK");
    row("empty database file, Spanish", Setup::EmptyDatabase, "es-ES:en",
        "Morvantelo no puede iniciarse: su archivo de base de datos %2 está vacío o dañado.|Aceptar");
    row("empty database file, Portuguese", Setup::EmptyDatabase, "fr:pt-BR",
        "O Morvantelo não pode iniciar: seu arquivo de banco de dados %2 está vazio ou danificado.|Aceitar");
    row("a file that is no database, Portuguese", Setup::NotADatabase, "pt",
        "O Morvantelo não pode iniciar: seu arquivo de banco de dados %2 está vazio ou danificado.|Aceitar");
    row("full disk at the first start, English", Setup::FullDiskAtFirstStart, "de",
        "Morvantelo cannot start: the disk that holds its data folder %1 is full. Free some space, then start it "
        "again.|OK");
    row("full disk at the first start, Spanish", Setup::FullDiskAtFirstStart, "es",
        "Morvantelo no puede iniciarse: el disco que contiene su carpeta de datos %1 está lleno. Libera espacio y "
        "vuelve a iniciarlo.|Aceptar");
    row("full disk at the first start, Portuguese", Setup::FullDiskAtFirstStart, "pt",
        "O Morvantelo não pode iniciar: o disco que contém sua pasta de dados %1 está cheio. Libere espaço e "
        "inicie-o novamente.|Aceitar");
    row("data folder that cannot be written, English", Setup::FolderNotWritable, "C",
        "Cannot create the data folder %1 (no permission to write there).|OK");
    row("data folder that cannot be written, Spanish", Setup::FolderNotWritable, "es",
        "No se puede crear la carpeta de datos %1 (no hay permiso para escribir en ella).|Aceptar");
    row("data folder that cannot be written, Portuguese", Setup::FolderNotWritable, "pt-PT",
        "Não é possível criar a pasta de dados %1 (não há permissão para gravar nela).|Aceitar");
    row("the stored language before the system's", Setup::StoredSpanishDamaged, "pt",
        "Morvantelo no puede iniciarse: su archivo de base de datos %2 está vacío o dañado.|Aceptar");
}

// The start fails before the options row is read: its panel is in the stored language when the file
// gives one, else in the system's first language of the program's three, and it says what is wrong.
void TestProgramLaunch::failureNamesItsCauseInTheLanguageOfTheStart()
{
    QFETCH(int, setup);
    QFETCH(QString, systemLanguages);
    QFETCH(QString, expected);
    QString folder = dataFolder();
    switch (Setup(setup)) {
    case Setup::EmptyDatabase: {
        QVERIFY(QDir().mkpath(folder));
        QFile empty(databaseFile());
        QVERIFY(empty.open(QIODevice::WriteOnly));
        break;
    }
    case Setup::NotADatabase: {
        QVERIFY(QDir().mkpath(folder));
        QFile text(databaseFile());
        QVERIFY(text.open(QIODevice::WriteOnly));
        QVERIFY(text.write(QByteArray("a shopping list, not a database\n").repeated(200)) > 0);
        break;
    }
    case Setup::FullDiskAtFirstStart:
        // The seed's copy is written to a full device, as on a disk without room.
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), databaseFile() + QStringLiteral(".partial")));
        break;
    case Setup::FolderNotWritable:
        // sysfs refuses new folders even to root, as a folder without write permission refuses a user.
        if (QDir(QStringLiteral("/sys")).mkdir(QStringLiteral("Morvantelo")))
            QSKIP("this system lets /sys take a new folder");
        qputenv("XDG_DATA_HOME", "/sys");
        folder = QStringLiteral("/sys/Morvantelo");
        break;
    case Setup::StoredSpanishDamaged: {
        QVERIFY(QDir().mkpath(folder));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(databaseFile().toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE Options (UserAccount TEXT, Password TEXT, Language TEXT);"
                              "INSERT INTO Options (Language) VALUES ('es')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        break;
    }
    }
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral(".")));
    const QStringList shown = runFailingStart(systemLanguages.split(QLatin1Char(':'), Qt::SkipEmptyParts));
    expected.replace(QStringLiteral("%1"), QDir::toNativeSeparators(folder));
    expected.replace(QStringLiteral("%2"), QDir::toNativeSeparators(folder + QStringLiteral("/Morvantdb.sql")));
    QCOMPARE(shown, QStringList{expected});
    QVERIFY(!QFile::exists(databaseFile() + QStringLiteral(".partial")));
}

int main(int argc, char **argv)
{
    if (test::isLockHolder(argc, argv))
        return test::runLockHolder(argc, argv);
    CustomApplication application(argc, argv);
    TestProgramLaunch test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_programlaunch.moc"
