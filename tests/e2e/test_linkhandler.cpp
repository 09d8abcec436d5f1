#include "MemorySecretStore.h"
#include "RecordingAlerts.h"
#include "app/AppDelegate.h"
#include "app/CustomApplication.h"
#include "app/ProgramLaunch.h"
#include "app/RecipeLinkImport.h"
#include "app/ScreenTable.h"
#include "online/PublishedRecipe.h"
#include "service/ServiceProcess.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "sync/RecipeLinks.h"
#include "texts/Resource.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace mvt;

namespace {

const QString kProgram = QStringLiteral(MVT_BINARY_DIR "/src/app/morvantelo");
const QString kInstallStep = QStringLiteral(MVT_SOURCE_DIR "/scripts/install-desktop-entry.sh");
constexpr char kAccount[] = "sharer";
constexpr char kPassword[] = "shared secret";
constexpr int kTimeoutMs = 20000;

QString sharedLink()
{
    return recipeAppLink(
        getKey(QString::fromUtf8(kAccount), test::PublishedRecipe::device, QString::number(test::PublishedRecipe::id)));
}

} // namespace

// A shared recipe's link opened from outside the program, as a browser or a mail reader opens it:
// through xdg-open and the desktop entry that run.sh installs for the user.
class TestLinkHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openedLinkReachesTheRunningProgram_data();
    void openedLinkReachesTheRunningProgram();
    void movedCloneIsFollowed();

private:
    // A clone's built program: a link in a folder of the given name to the program of this build.
    QString cloneProgram(const QString &cloneName) const;
    // The install step, as run.sh runs it, into this test's home; answers its exit status.
    int install(const QString &program);
    // xdg-open as a browser calls it, on a desktop xdg-open knows nothing of; answers its exit status.
    int open(const QString &link);
    QProcessEnvironment desktopEnvironment() const;
    bool launch();
    int importedRecipes();

    QTemporaryDir m_shared;
    std::unique_ptr<test::ServiceProcess> m_service;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_runtime;
    test::MemorySecretStore m_secrets;
    std::unique_ptr<test::RecordingAlerts> m_alerts;
    std::unique_ptr<ProgramLaunch> m_launch;
    QByteArray m_output;
};

void TestLinkHandler::initTestCase()
{
    qputenv("XDG_DATA_HOME", m_shared.filePath(QStringLiteral("sharer")).toUtf8());
    m_service = std::make_unique<test::ServiceProcess>(m_shared.filePath(QStringLiteral("service.db")));
    QVERIFY(m_service->start());
    QCOMPARE(m_service->addAccount(QString::fromUtf8(kAccount), QString::fromUtf8(kPassword)), 0);
    QVERIFY(test::PublishedRecipe::publish(test::SyncCalls(kAccount, kPassword), m_shared));
}

void TestLinkHandler::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(m_runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", m_home->path().toUtf8());
    qputenv("XDG_DATA_HOME", m_home->filePath(QStringLiteral(".local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home->filePath(QStringLiteral(".config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", m_runtime->path().toUtf8());
    qputenv("MORVANTELO_SITE_URL", m_service->baseUrl().toUtf8());
    Resource::setLanguage(QStringLiteral("en"));
    m_alerts = std::make_unique<test::RecordingAlerts>();
    m_output.clear();
}

void TestLinkHandler::cleanup()
{
    if (QTest::currentTestFailed())
        qWarning("%s", m_output.constData());
    m_launch.reset();
    m_alerts.reset();
}

QString TestLinkHandler::cloneProgram(const QString &cloneName) const
{
    const QString folder = m_home->filePath(cloneName);
    QDir().mkpath(folder);
    const QString program = folder + QStringLiteral("/morvantelo");
    QFile::link(kProgram, program);
    return program;
}

int TestLinkHandler::install(const QString &program)
{
    QProcess step;
    step.setProcessChannelMode(QProcess::MergedChannels);
    step.start(kInstallStep, {program});
    if (!step.waitForFinished(kTimeoutMs))
        return -1;
    m_output += step.readAll();
    return step.exitStatus() == QProcess::NormalExit ? step.exitCode() : -1;
}

// Only the generic road is open to xdg-open here: no desktop session is named, and it looks for a
// scheme handler only when it sees a display (the program itself runs offscreen). Without a handler
// it would try every browser it knows; the one it is given instead refuses.
QProcessEnvironment TestLinkHandler::desktopEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "LXQT_SESSION_CONFIG"})
        environment.remove(QString::fromLatin1(variable));
    if (environment.value(QStringLiteral("DISPLAY")).isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    environment.insert(QStringLiteral("BROWSER"), QStringLiteral("false"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

int TestLinkHandler::open(const QString &link)
{
    QProcess opener;
    opener.setProcessEnvironment(desktopEnvironment());
    opener.setProcessChannelMode(QProcess::MergedChannels);
    opener.start(QStringLiteral("xdg-open"), {link});
    // The program started for the link hands it over to the running one, which answers on this loop.
    if (!QTest::qWaitFor([&opener] { return opener.state() == QProcess::NotRunning; }, kTimeoutMs))
        return -1;
    m_output += opener.readAll();
    return opener.exitStatus() == QProcess::NormalExit ? opener.exitCode() : -1;
}

bool TestLinkHandler::launch()
{
    m_launch = std::make_unique<ProgramLaunch>(m_secrets, QString(), &registerScreens);
    QSignalSpy launched(m_launch.get(), &ProgramLaunch::launched);
    if (m_launch->start())
        return false;
    return launched.wait(kTimeoutMs) && launched.first().first().toBool();
}

int TestLinkHandler::importedRecipes()
{
    Statement count(m_launch->delegate()->database().handle(), "SELECT COUNT(*) FROM Recipes WHERE RecipeName = ?");
    count.bind(1, test::PublishedRecipe::name);
    return count.next() ? count.columnInt(0) : -1;
}

void TestLinkHandler::openedLinkReachesTheRunningProgram_data()
{
    QTest::addColumn<QString>("cloneName");
    QTest::newRow("plain") << QStringLiteral("morvantelo");
    QTest::newRow("blanks") << QStringLiteral("my clones/morvantelo 1.2");
    // What the desktop entry rules reserve: quotes, a dollar, a back-tick, a backslash and field codes.
    QTest::newRow("reserved") << QStringLiteral("Ann's \"best\" $HOME `x` \\n 100% %u");
}

void TestLinkHandler::openedLinkReachesTheRunningProgram()
{
    QFETCH(QString, cloneName);
    QCOMPARE(install(cloneProgram(cloneName)), 0);

    QProcess query;
    query.setProcessEnvironment(desktopEnvironment());
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/morvantelo")});
    QVERIFY(query.waitForFinished(kTimeoutMs));
    QCOMPARE(query.readAllStandardOutput().trimmed(), QByteArray("morvantelo.desktop"));
    QVERIFY(QFile::exists(m_home->filePath(QStringLiteral(".local/share/icons/hicolor/256x256/apps/morvantelo.png"))));

    QVERIFY(launch());
    QSignalSpy ended(m_launch->delegate()->linkImport(), &RecipeLinkImport::importEnded);
    QCOMPARE(open(sharedLink()), 0);
    QVERIFY(ended.count() == 1 || ended.wait(kTimeoutMs));
    QVERIFY2(ended.first().first().toInt() > 0, qPrintable(ended.first().first().toString()));
    QCOMPARE(importedRecipes(), 1);
    QCOMPARE(m_alerts->sheets.size(), 1);
    QCOMPARE(m_alerts->sheets.first().message, Resource::Form_RecipeLoaded());
}

// A clone moved elsewhere: the next run's install step points the entry at its new place.
void TestLinkHandler::movedCloneIsFollowed()
{
    QCOMPARE(install(cloneProgram(QStringLiteral("old place"))), 0);
    QVERIFY(QDir(m_home->path()).rename(QStringLiteral("old place"), QStringLiteral("new place")));
    QCOMPARE(install(m_home->filePath(QStringLiteral("new place/morvantelo"))), 0);

    QVERIFY(launch());
    QSignalSpy ended(m_launch->delegate()->linkImport(), &RecipeLinkImport::importEnded);
    QCOMPARE(open(sharedLink()), 0);
    QVERIFY(ended.count() == 1 || ended.wait(kTimeoutMs));
    QCOMPARE(importedRecipes(), 1);
}

int main(int argc, char **argv)
{
    CustomApplication application(argc, argv);
    TestLinkHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_linkhandler.moc"
