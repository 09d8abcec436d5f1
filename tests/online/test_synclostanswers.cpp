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
    void uploadTakenOnce_data();
    void uploadTakenOnce();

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

void TestSyncLostAnswers::uploadTakenOnce_data()
{
    QTest::addColumn<int>("scope");         // 1 recipes, 2 shopping lists
    QTest::addColumn<bool>("changedAfter"); // renamed here after the lost answer: a real difference
    QTest::addColumn<QString>("name");      // what the other computer gets

    QTest::newRow("recipe") << 1 << false << "Bread";
    QTest::newRow("recipe renamed before the next run") << 1 << true << "Rye bread";
    QTest::newRow("list") << 2 << false << "Party";
    QTest::newRow("list renamed before the next run") << 2 << true << "Big party";
}

// A new record is uploaded and stored, but the answer to the upload is lost.
void TestSyncLostAnswers::uploadTakenOnce()
{
    QFETCH(int, scope);
    QFETCH(bool, changedAfter);
    QFETCH(QString, name);

    const bool recipes = scope == 1;
    const QString account = m_service->newAccount(password);
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, password));
    const QByteArray photo = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, 'p');
    int recipeId = 0;
    if (recipes) {
        // Every field filled, with texts the message escapes and trims and a photo.
        const auto bread = newRecipe(a, QStringLiteral("Bread"));
        bread->loadData();
        bread->setPreparation(QStringLiteral("Mix, then bake"));
        bread->setRecipeComments(QStringLiteral("Crust & <crumb>\n"));
        bread->setEstimatedServing(4);
        bread->setEstimatedPreparationTime(90);
        bread->unloadData();
        a.store().addIngredient(bread, QStringLiteral("Flour"), QStringLiteral("500 g"));
        a.store().addIngredient(bread, QStringLiteral("Salt"), QString());
        a.store().addCategory(bread, QStringLiteral("Baking"));
        recipeId = bread->primaryKey();
        QVERIFY(a.writePhoto(recipeId, photo));
    } else {
        newList(a, QStringLiteral("Party"), {QStringLiteral("Crisps"), QStringLiteral("Lemonade")});
    }

    m_proxy->lose(Lost::Answer, QStringLiteral("<SyncPhase2"));
    QVERIFY(a.synchronize(scope, alerts) != Resource::Form_SynchronizationCompleted());
    QCOMPARE(m_proxy->dropped(), 1);
    if (changedAfter)
        QVERIFY(recipes ? a.renameRecipe(QStringLiteral("Bread"), name) : renameList(a, QStringLiteral("Party"), name));

    // A real difference is asked about; the computer's side is kept.
    PromptAnswerer answerer({0});
    QCOMPARE(a.synchronize(scope, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(answerer.asked.size(), changedAfter ? 1 : 0);
    const char *const state = recipes
                                  ? "SELECT COUNT(*) || ':' || MIN(ModifiedSinceSync) || ':' || (MIN(SyncVersion) > 0) "
                                    "FROM Recipes"
                                  : "SELECT COUNT(*) || ':' || MIN(ModifiedSinceSync) || ':' || (MIN(SyncVersion) > 0) "
                                    "FROM ShoppingLists";
    QCOMPARE(a.text(state), QStringLiteral("1:0:1"));

    SyncComputer b(deviceB);
    QVERIFY(b.launch(account, password));
    QCOMPARE(b.synchronize(scope, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(b.text(recipes ? "SELECT group_concat(RecipeName) FROM Recipes"
                            : "SELECT group_concat(ShoppingListName) FROM ShoppingLists"),
             name);
    if (recipes)
        QCOMPARE(b.photo(recipeId, deviceA), photo);
}

QTEST_MAIN(TestSyncLostAnswers)
#include "test_synclostanswers.moc"
