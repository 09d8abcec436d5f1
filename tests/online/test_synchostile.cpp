#include "ScriptedSite.h"
#include "SyncComputer.h"
#include "store/Recipe.h"
#include "store/ShoppingList.h"
#include "texts/Resource.h"

#include <QThread>
#include <QtTest>

using namespace mvt;
using namespace mvt::test;

namespace {
const QString deviceA = QStringLiteral("A1A1A1A1A1A1");
const QString password = QStringLiteral("secret pass");

// A scripted server answering every request with the service's successful envelope around one
// reply. It runs on a thread of its own, since each call of a synchronization blocks the main thread.
class HostileService
{
public:
    explicit HostileService(const QString &payload)
    {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        const QByteArray reply = ScriptedSite::envelope((QStringLiteral("true|||") + payload).toHtmlEscaped().toUtf8());
        onItsThread([&] { m_site = std::make_unique<ScriptedSite>(reply); });
    }
    ~HostileService()
    {
        onItsThread([&] { m_site.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    HostileService(const HostileService &) = delete;
    HostileService &operator=(const HostileService &) = delete;

    QString baseUrl()
    {
        QString url;
        onItsThread([&] { url = m_site->baseUrl(); });
        return url;
    }
    int connections()
    {
        int made = 0;
        onItsThread([&] { made = m_site->connections; });
        return made;
    }

private:
    void onItsThread(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_anchor, work, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<ScriptedSite> m_site;
};

QString unreadable()
{
    return Resource::Form_UnableToProcessServerResponse1() + Resource::Form_UnableToProcessServerResponse2();
}

void addRecipe(SyncComputer &computer, const QString &name)
{
    computer.use();
    computer.store().addRecipe();
    const auto recipe = computer.store().recipes()->last();
    recipe->setRecipeName(name);
    recipe->unloadData();
}

void addList(SyncComputer &computer, const QString &name)
{
    computer.use();
    computer.store().addShoppingList();
    const auto list = computer.store().shoppingLists()->last();
    list->setShoppingListName(name);
    list->unloadData();
}
} // namespace

// Replies the reference service never sends, from a scripted server that answers every request the
// same way: the run ends as it should and the store stays usable with the real service afterwards.
class TestSyncHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void ownRecordTakingTheLastIdsIsRefused_data();
    void ownRecordTakingTheLastIdsIsRefused();
    void emptyPagesWithRecordsStillToComeFailTheRun_data();
    void emptyPagesWithRecordsStillToComeFailTheRun();

private:
    std::unique_ptr<TestService> m_service;
};

void TestSyncHostile::initTestCase()
{
    m_service = std::make_unique<TestService>();
    QVERIFY(m_service->process().start());
    Resource::setLanguage(QStringLiteral("en"));
}

void TestSyncHostile::cleanupTestCase()
{
    QVERIFY(m_service->process().terminate());
}

void TestSyncHostile::init()
{
    SyncOptionsView::setStepInterval(5);
    qputenv("MORVANTELO_SERVICE_URL", m_service->process().baseUrl().toUtf8());
}

void TestSyncHostile::ownRecordTakingTheLastIdsIsRefused_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("stored");
    QTest::newRow("the highest id") << "2147483647" << false;
    QTest::newRow("a thousand ids below it") << "2147482647" << false;
    QTest::newRow("just past half the ids") << "1073741824" << false;
    QTest::newRow("half the ids left") << "1073741823" << true;
}

// A server copy of this computer's own recipe takes the id counter to its id; with no ids left above
// it, the next new recipe would get an id the service refuses, in every synchronization after.
void TestSyncHostile::ownRecordTakingTheLastIdsIsRefused()
{
    QFETCH(QString, id);
    QFETCH(bool, stored);
    const QString account = m_service->newAccount(password);
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, password));
    const int counterBefore = a.count("SELECT LastId FROM TableIds");
    {
        HostileService hostile(QStringLiteral("<ResponsePhase1 SessionID='hostile'><Recipes Remain='0'>"
                                              "<Recipe Id='%1,%2' Version='3' Status='MS'><Name>Planted</Name>"
                                              "<IngList><Ing><Name>Salt</Name><Qty/></Ing></IngList></Recipe>"
                                              "</Recipes><ShopLists Remain='0'/></ResponsePhase1>")
                                   .arg(id, deviceA));
        qputenv("MORVANTELO_SERVICE_URL", hostile.baseUrl().toUtf8());
        if (!stored)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Reply record <recipe> dropped")));
        QCOMPARE(a.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    }
    qputenv("MORVANTELO_SERVICE_URL", m_service->process().baseUrl().toUtf8());
    addRecipe(a, QStringLiteral("Bread"));
    QCOMPARE(a.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(a.count("SELECT ModifiedSinceSync FROM Recipes WHERE RecipeName = 'Bread'"), 0);
    QCOMPARE(a.count("SELECT COUNT(*) FROM Recipes WHERE RecipeName = 'Planted'"), stored ? 1 : 0);
    // The copy's ingredient took the id after it.
    QCOMPARE(a.count("SELECT RecipeId FROM Recipes WHERE RecipeName = 'Bread'"),
             (stored ? id.toInt() + 1 : counterBefore) + 1);
}

void TestSyncHostile::emptyPagesWithRecordsStillToComeFailTheRun_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("remainders");
    QTest::newRow("recipes") << 1 << "<Recipes Remain='4'/><ShopLists Remain='0'/>";
    QTest::newRow("shopping lists") << 2 << "<Recipes Remain='0'/><ShopLists Remain='4'/>";
}

// The batch's answer says four records are still to come, and no page ever brings one.
void TestSyncHostile::emptyPagesWithRecordsStillToComeFailTheRun()
{
    QFETCH(int, scope);
    QFETCH(QString, remainders);
    const QString account = m_service->newAccount(password);
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, password));
    addRecipe(a, QStringLiteral("Bread"));
    addList(a, QStringLiteral("Weekly"));
    HostileService hostile(QStringLiteral("<ResponsePhase1 SessionID='hostile'>") + remainders + "</ResponsePhase1>");
    qputenv("MORVANTELO_SERVICE_URL", hostile.baseUrl().toUtf8());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The service sent no record")));
    QCOMPARE(a.synchronize(scope, alerts, 20000), unreadable());
    // The batch, a few pages and the end of the session.
    QVERIFY2(hostile.connections() <= 6, qPrintable(QString::number(hostile.connections())));
    QCOMPARE(a.count("SELECT ModifiedSinceSync FROM Recipes"), 1);
    QCOMPARE(a.count("SELECT ModifiedSinceSync FROM ShoppingLists"), 1);

    qputenv("MORVANTELO_SERVICE_URL", m_service->process().baseUrl().toUtf8());
    QCOMPARE(a.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(a.count("SELECT ModifiedSinceSync FROM Recipes"), 0);
}

QTEST_MAIN(TestSyncHostile)
#include "test_synchostile.moc"
