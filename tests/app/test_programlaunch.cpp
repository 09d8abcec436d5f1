#include "FileModes.h"
#include "LockHolder.h"
#include "MemorySecretStore.h"
#include "Screenshots.h"
#include "app/CustomApplication.h"
#include "app/ProgramLaunch.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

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

private:
    QString dataFolder() const { return m_data->filePath(QStringLiteral("Morvantelo")); }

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

int main(int argc, char **argv)
{
    if (test::isLockHolder(argc, argv))
        return test::runLockHolder(argc, argv);
    CustomApplication application(argc, argv);
    TestProgramLaunch test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_programlaunch.moc"
