#include "LockHolder.h"
#include "MemorySecretStore.h"
#include "Screenshots.h"
#include "app/CustomApplication.h"
#include "app/ProgramLaunch.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QProcess>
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

int main(int argc, char **argv)
{
    if (test::isLockHolder(argc, argv))
        return test::runLockHolder(argc, argv);
    CustomApplication application(argc, argv);
    TestProgramLaunch test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_programlaunch.moc"
