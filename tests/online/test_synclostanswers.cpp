#include "AnswerDroppingProxy.h"
#include "ComputerActions.h"
#include "SyncComputer.h"
#include "texts/Resource.h"

#include <QtTest>

using namespace mvt;
using namespace mvt::test;
using namespace mvt::test::actions;

namespace {
const QString deviceA = QStringLiteral("A1A1A1A1A1A1");
const QString deviceB = QStringLiteral("B2B2B2B2B2B2");
const QString password = QStringLiteral("secret pass");

using Lost = AnswerDroppingProxy::Lost;
} // namespace

// A connection that drops after the service has handled a message, and the clean run after it: what
// the first run carried is counted and stored once, and nothing the computer itself sent comes back
// as someone else's change.
class TestSyncLostAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void historyCountedOnce_data();
    void historyCountedOnce();

private:
    std::unique_ptr<TestService> m_service;
    std::unique_ptr<AnswerDroppingProxy> m_proxy;
};

void TestSyncLostAnswers::initTestCase()
{
    m_service = std::make_unique<TestService>();
    QVERIFY(m_service->process().start());
    Resource::setLanguage(QStringLiteral("en"));
}

void TestSyncLostAnswers::cleanupTestCase()
{
    QVERIFY(m_service->process().terminate());
}

void TestSyncLostAnswers::init()
{
    SyncOptionsView::setStepInterval(5);
    m_proxy = std::make_unique<AnswerDroppingProxy>(m_service->process().port());
    qputenv("MORVANTELO_SERVICE_URL", m_proxy->baseUrl().toUtf8());
}

void TestSyncLostAnswers::cleanup()
{
    m_proxy.reset();
}

void TestSyncLostAnswers::historyCountedOnce_data()
{
    QTest::addColumn<bool>("messageLost");   // the message itself lost rather than its answer
    QTest::addColumn<bool>("boughtBetween"); // Milk bought once more before the clean run
    QTest::addColumn<int>("total");

    QTest::newRow("answer lost") << false << false << 2;
    QTest::newRow("answer lost, bought again before the next run") << false << true << 3;
    QTest::newRow("message lost") << true << false << 2;
}

// Milk bought twice since the last synchronization; the history message of the next run, or its
// answer, is lost.
void TestSyncLostAnswers::historyCountedOnce()
{
    QFETCH(bool, messageLost);
    QFETCH(bool, boughtBetween);
    QFETCH(int, total);

    const QString account = m_service->newAccount(password);
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, password));
    newList(a, QStringLiteral("Groceries"), {QStringLiteral("Milk")});
    QCOMPARE(a.synchronize(2, alerts), Resource::Form_SynchronizationCompleted());
    QVERIFY(buyFirstItem(a, QStringLiteral("Groceries")));
    QVERIFY(buyFirstItem(a, QStringLiteral("Groceries")));

    m_proxy->lose(messageLost ? Lost::Request : Lost::Answer, QStringLiteral("<ShopListItemHistory"));
    QVERIFY(a.synchronize(2, alerts) != Resource::Form_SynchronizationCompleted());
    QCOMPARE(m_proxy->dropped(), 1);
    if (boughtBetween)
        QVERIFY(buyFirstItem(a, QStringLiteral("Groceries")));
    QCOMPARE(a.synchronize(2, alerts), Resource::Form_SynchronizationCompleted());

    const char *const milk = "SELECT TotalPurchases || ':' || PurchasesSinceSync FROM ShoppingListItemHistory "
                             "WHERE ItemName = 'Milk'";
    QCOMPARE(a.text(milk), QStringLiteral("%1:0").arg(total));
    SyncComputer b(deviceB);
    QVERIFY(b.launch(account, password));
    QCOMPARE(b.synchronize(2, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(b.text(milk), QStringLiteral("%1:0").arg(total));

    // Once the answer is read, the next message is a message of its own.
    QVERIFY(buyFirstItem(a, QStringLiteral("Groceries")));
    QCOMPARE(a.synchronize(2, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(b.synchronize(2, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(b.text(milk), QStringLiteral("%1:0").arg(total + 1));
}

QTEST_MAIN(TestSyncLostAnswers)
#include "test_synclostanswers.moc"
