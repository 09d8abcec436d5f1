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
const QString deviceB = QStringLiteral("B2B2B2B2B2B2");
const QString password = QStringLiteral("secret pass");

// A scripted server answering every request with the service's successful envelope around one
// reply. It runs on a thread of its own, since each call of a synchronization blocks the main thread.
class HostileService
{
public:
    explicit HostileService(const QString &payload) : HostileService(QStringList{payload}) {}
    // The n-th request gets the n-th payload, every later one the last; each reply trickles one byte
    // per pause when a pause is given.
    explicit HostileService(const QStringList &payloads, int tricklePauseMs = 0)
    {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        QList<QByteArray> replies;
        for (const QString &payload : payloads)
            replies << ScriptedSite::envelope((QStringLiteral("true|||") + payload).toHtmlEscaped().toUtf8());
        onItsThread([&] {
            m_site = std::make_unique<ScriptedSite>(replies);
            m_site->trickle(tricklePauseMs);
        });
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

// A reply to a page request of one kind (1 recipes, 2 shopping lists): the server's copies of
// computer B's records "Record <number>", each with one ingredient or item, under the Remain given.
QString serverPage(int kind, const QString &remain, const QString &numbers)
{
    const QString wrapper = kind == 1 ? QStringLiteral("Recipes") : QStringLiteral("ShopLists");
    QString nodes;
    for (const QString &number : numbers.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString open =
            QStringLiteral("Id='%1,%2' Version='1' Status='MS'><Name>Record %1</Name>").arg(number, deviceB);
        nodes += kind == 1 ? QStringLiteral("<Recipe ") + open +
                                 QStringLiteral("<IngList><Ing><Name>Salt</Name><Qty/></Ing></IngList></Recipe>")
                           : QStringLiteral("<ShopList ") + open +
                                 QStringLiteral("<ItemList><Item Completed='false'><Name>Salt</Name><Qty/></Item>"
                                                "</ItemList></ShopList>");
    }
    return QStringLiteral("<ResponsePhase1 SessionID='hostile'><%1 Remain='%2'>%3</%1></ResponsePhase1>")
        .arg(wrapper, remain, nodes);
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
    void pagesEndAndNeverCountPastTheTotal_data();
    void pagesEndAndNeverCountPastTheTotal();
    void tricklingRepliesEndTheRun();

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

void TestSyncHostile::pagesEndAndNeverCountPastTheTotal_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<QStringList>("remains");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QString>("stored");
    for (const auto &[scope, kind] : {std::pair(1, "recipes"), std::pair(2, "shopping lists")}) {
        const auto row = [kind](const char *name) { return QByteArray(kind) + ", " + name; };
        QTest::newRow(row("the same record on every page").constData())
            << scope << QStringList{"3"} << QStringList{"1"} << false << "Record 1";
        QTest::newRow(row("a negative remainder after the first page").constData())
            << scope << QStringList{"3", "-5"} << QStringList{"1", "2"} << false << "Record 1";
        QTest::newRow(row("a remainder that is not a whole number").constData())
            << scope << QStringList{"2.5"} << QStringList{"1"} << false << "";
        QTest::newRow(row("more records than the first page announced").constData())
            << scope << QStringList{"1", "1", "0"} << QStringList{"1", "2", "3"} << true
            << "Record 1|Record 2|Record 3";
    }
}

// The service's pages of one kind, then the last page again for every later request: the run ends,
// each record is stored once with one fresh id for its one child, and the progress never counts past
// its total.
void TestSyncHostile::pagesEndAndNeverCountPastTheTotal()
{
    QFETCH(int, scope);
    QFETCH(QStringList, remains);
    QFETCH(QStringList, records);
    QFETCH(bool, completed);
    QFETCH(QString, stored);
    const QString account = m_service->newAccount(password);
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, password));
    const int idsBefore = a.count("SELECT LastId FROM TableIds");
    QStringList pages;
    for (qsizetype k = 0; k < remains.size(); ++k)
        pages << serverPage(scope, remains.at(k), records.at(k));
    HostileService hostile(pages);
    qputenv("MORVANTELO_SERVICE_URL", hostile.baseUrl().toUtf8());
    LabelRecorder progress(a.openSyncScreen()->progressLabel());
    QCOMPARE(a.synchronize(scope, alerts, 20000), completed ? Resource::Form_SynchronizationCompleted() : unreadable());
    QVERIFY2(hostile.connections() <= 6, qPrintable(QString::number(hostile.connections())));

    const char *names = scope == 1
                            ? "SELECT group_concat(RecipeName, '|') FROM (SELECT RecipeName FROM Recipes ORDER BY 1)"
                            : "SELECT group_concat(ShoppingListName, '|') FROM (SELECT ShoppingListName FROM "
                              "ShoppingLists ORDER BY 1)";
    QCOMPARE(a.text(names), stored);
    QCOMPARE(a.count("SELECT LastId FROM TableIds") - idsBefore, stored.isEmpty() ? 0 : stored.count('|') + 1);
    static const QRegularExpression counts(QStringLiteral("(\\d+) of (\\d+)"));
    for (const QString &text : progress.texts) {
        const QRegularExpressionMatch match = counts.match(text);
        QVERIFY2(match.hasMatch() && match.captured(1).toInt() <= match.captured(2).toInt(), qPrintable(text));
    }
    // A run that ends well was seen counting, and its last record is the last of its total.
    if (completed)
        QVERIFY2(
            progress.texts.value(progress.texts.size() - 1).contains(QStringLiteral("%1 of %1").arg(records.size())),
            qPrintable(progress.texts.join(QStringLiteral(" / "))));
}

// Every reply comes at one byte a second, so the idle time-out never passes and the page alone would
// take minutes: the page request and the end of the session each end at the speed floor, and the page's
// record is not stored.
void TestSyncHostile::tricklingRepliesEndTheRun()
{
    const QString account = m_service->newAccount(password);
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, password));
    HostileService hostile(QStringList{serverPage(1, QStringLiteral("0"), QStringLiteral("1"))}, 1000);
    qputenv("MORVANTELO_SERVICE_URL", hostile.baseUrl().toUtf8());
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(a.synchronize(1, alerts, 120000), unreadable());
    QVERIFY2(clock.elapsed() < 80000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(hostile.connections(), 2);
    QCOMPARE(a.count("SELECT COUNT(*) FROM Recipes"), 0);
}

QTEST_MAIN(TestSyncHostile)
#include "test_synchostile.moc"
