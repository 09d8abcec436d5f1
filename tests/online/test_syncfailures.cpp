#include "Screenshots.h"
#include "ScriptedSite.h"
#include "SyncComputer.h"
#include "service/SyncCalls.h"
#include "store/Item.h"
#include "store/Recipe.h"
#include "store/ShoppingList.h"
#include "texts/Resource.h"

#include <QMessageBox>
#include <QtTest>

using namespace mvt;
using namespace mvt::test;

namespace {
const QString deviceA = QStringLiteral("A1A1A1A1A1A1");
const QString deviceB = QStringLiteral("B2B2B2B2B2B2");
const QString password = QStringLiteral("secret pass");

// Recipe k gets the ingredient quantity "k g", so "Bread 2" holds "2 g". The database failure test
// relies on this to hit exactly one recipe.
void addRecipes(SyncComputer &computer, const QString &prefix, int count)
{
    computer.use();
    for (int k = 1; k <= count; ++k) {
        computer.store().addRecipe();
        const auto recipe = computer.store().recipes()->last();
        recipe->setRecipeName(QStringLiteral("%1 %2").arg(prefix).arg(k));
        recipe->unloadData();
        computer.store().inspectRec(recipe);
        computer.store().addIngredient(recipe, QStringLiteral("Flour"), QStringLiteral("%1 g").arg(k));
    }
}

// A list with Milk, bought once since the last synchronization.
void addBoughtMilk(SyncComputer &computer)
{
    computer.use();
    LocalStore &store = computer.store();
    store.addShoppingList();
    const auto list = store.shoppingLists()->last();
    store.inspectShoppingList(list);
    store.addItem(list);
    const auto item = store.itemsByShoppingList()->last();
    item->setItemName(QStringLiteral("Milk"));
    item->unloadData();
    // The history entry has to exist before the item is ticked: updateItem() with 1 is what counts
    // the purchase, and it is counted on that entry.
    store.addToHistory(item);
    store.updateItem(QStringLiteral("Milk"), item->primaryKey(), list->primaryKey(), list->devId(), 1);
}

QString unreachable()
{
    return Resource::Form_UnableToProcessServerResponse1() + Resource::Form_UnableToProcessServerResponse2();
}
} // namespace

// Runs that fail: the sheet says why, Back and the buttons come back, and nothing is lost on either
// computer, so the next run completes.
class TestSyncFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void refusedKeyShowsServiceMessage();
    void stoppedServiceShowsFailureText();
    void serviceKilledDuringRunLosesNothing();
    void databaseFailureEndsRunWithItsText();
    void lockedKeyringSendsNothing();
    void keyringLockedDuringTheRunEndsIt();

private:
    std::unique_ptr<TestService> m_service;
};

void TestSyncFailures::initTestCase()
{
    // With pages of five, the dozen recipes used below already need several exchanges, which
    // leaves room to interrupt a run between two of them.
    m_service = std::make_unique<TestService>(QStringList{QStringLiteral("--page-size"), QStringLiteral("5")});
    QVERIFY(m_service->process().start());
    Resource::setLanguage(QStringLiteral("en"));
}

void TestSyncFailures::cleanupTestCase()
{
    QVERIFY(m_service->process().terminate());
}

void TestSyncFailures::init()
{
    SyncOptionsView::setStepInterval(5);
    qputenv("MORVANTELO_SERVICE_URL", m_service->process().baseUrl().toUtf8());
}

void TestSyncFailures::refusedKeyShowsServiceMessage()
{
    const QString account = m_service->newAccount(password);
    // Asks the service directly with the wrong password to learn its own wording, so the test does
    // not have to repeat that text.
    const QString refusal = SyncCalls(account, QStringLiteral("wrong pass"))
                                .call(0, QStringLiteral("<SyncPhase1 SessionID=\"\"><Recipes/></SyncPhase1>"))
                                .message();
    QVERIFY(!refusal.isEmpty());
    // If the refusal equaled the text for an unreachable service, the comparison below could not
    // tell a refused key from a failed connection.
    QVERIFY(refusal != unreachable());
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, QStringLiteral("wrong pass")));
    addRecipes(a, QStringLiteral("Bread"), 2);
    QCOMPARE(a.synchronize(0, alerts), refusal);
    // Both recipes keep their flag of 1, so the sum is 2 and the next run will send them. The
    // engine's own queue must be empty as well, so that run starts afresh.
    QCOMPARE(a.count("SELECT SUM(ModifiedSinceSync) FROM Recipes"), 2);
    QVERIFY(a.app().syncEngine().recipesToUpdateInServer().isEmpty());
    a.setAccount(account, password);
    QCOMPARE(a.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(a.count("SELECT SUM(ModifiedSinceSync) FROM Recipes"), 0);
}

void TestSyncFailures::stoppedServiceShowsFailureText()
{
    const QString account = m_service->newAccount(password);
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, password));
    addRecipes(a, QStringLiteral("Bread"), 1);
    addBoughtMilk(a);
    QVERIFY(m_service->process().terminate());
    for (int scope : {0, 1, 2})
        QCOMPARE(a.synchronize(scope, alerts), unreachable());
    // The purchase waits for a run that reaches the service.
    QCOMPARE(a.text("SELECT PurchasesSinceSync FROM ShoppingListItemHistory"), QStringLiteral("1"));
    // The same account is used after the restart, so the service has to keep its accounts while it
    // is down.
    QVERIFY(m_service->process().start());
    QCOMPARE(a.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    // "1:0" means that the purchase was added to the total once and no longer waits, although
    // three failed runs came before.
    QCOMPARE(a.text("SELECT TotalPurchases || ':' || PurchasesSinceSync FROM ShoppingListItemHistory"),
             QStringLiteral("1:0"));
}

// The service goes down between two steps, once the first batch of A's recipes has been answered.
void TestSyncFailures::serviceKilledDuringRunLosesNothing()
{
    const QString account = m_service->newAccount(password);
    RecordingAlerts alerts;
    SyncComputer b(deviceB);
    QVERIFY(b.launch(account, password));
    // B's three recipes are on the server beforehand, so A's run has something to receive as well
    // as to send.
    addRecipes(b, QStringLiteral("Soup"), 3);
    QCOMPARE(b.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, password));
    addRecipes(a, QStringLiteral("Bread"), 12);
    addBoughtMilk(a);
    const QStringList before = a.records();

    // The killer looks every millisecond while the steps are 150 ms apart, so it gets its chance
    // within a pause between two steps.
    SyncOptionsView::setStepInterval(150);
    SyncOptionsView *screen = a.openSyncScreen();
    QTimer killer;
    QObject::connect(&killer, &QTimer::timeout, [&] {
        // A filled progress label is the sign that a batch has been answered. The timer is stopped
        // first, so the service is killed once.
        if (!screen->progressLabel()->text().isEmpty()) {
            killer.stop();
            m_service->process().killHard();
        }
    });
    killer.start(1);
    QCOMPARE(a.synchronize(0, alerts), unreachable());
    // A timer still running would mean that the run failed for another reason, without the kill
    // this test is about.
    QVERIFY(!killer.isActive());
    QCOMPARE(a.records(), before);
    // All twelve flags remain, including those of the batch that had been answered: a broken run
    // does not count as sent.
    QCOMPARE(a.count("SELECT SUM(ModifiedSinceSync) FROM Recipes"), 12);
    QCOMPARE(a.text("SELECT PurchasesSinceSync FROM ShoppingListItemHistory"), QStringLiteral("1"));

    SyncOptionsView::setStepInterval(5);
    QVERIFY(m_service->process().start());
    QCOMPARE(a.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(b.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    // B's own 3 recipes plus A's 12 make 15, so the batch sent twice left no duplicates.
    QCOMPARE(b.count("SELECT COUNT(*) FROM Recipes"), 15);
    QCOMPARE(b.records(), a.records());
    QCOMPARE(b.text("SELECT TotalPurchases FROM ShoppingListItemHistory WHERE ItemName = 'Milk'"), QStringLiteral("1"));
}

void TestSyncFailures::databaseFailureEndsRunWithItsText()
{
    const QString account = m_service->newAccount(password);
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, password));
    addRecipes(a, QStringLiteral("Bread"), 3);
    QCOMPARE(a.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    SyncComputer b(deviceB);
    QVERIFY(b.launch(account, password));
    // The second copy's ingredient cannot be stored: that copy is not kept, the run says why.
    QVERIFY(b.exec(QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON RecipeIngredients "
                                  "WHEN NEW.Quantity = '2 g' BEGIN SELECT RAISE(ABORT, 'injected failure'); END")));
    QCOMPARE(b.synchronize(0, alerts),
             QStringLiteral("Nothing was read or saved. The database reported: Error: failed to insert into the "
                            "database with message 'injected failure'."));
    QCOMPARE(b.count("SELECT COUNT(*) FROM Recipes WHERE RecipeName = 'Bread 2'"), 0);
    QCOMPARE(b.count("SELECT COUNT(*) FROM RecipeIngredients WHERE Quantity = '2 g'"), 0);
    QVERIFY(b.exec(QStringLiteral("DROP TRIGGER injected")));
    QCOMPARE(b.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(b.records(), a.records());
}

// The account was saved while the keyring was open; now it is locked. Not one call reaches the
// service, which would count a wrong password against the account, and no run starts: the sheet names
// the keyring at once, and the run once it is unlocked finds everything still to send.
void TestSyncFailures::lockedKeyringSendsNothing()
{
    const QString account = m_service->newAccount(password);
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, password));
    addRecipes(a, QStringLiteral("Bread"), 2);
    addBoughtMilk(a);
    ScriptedSite site(ScriptedSite::envelope("false||The account name or the password is wrong|"));
    qputenv("MORVANTELO_SERVICE_URL", site.baseUrl().toUtf8());
    a.secrets().locked = true;

    SyncOptionsView *screen = a.openSyncScreen();
    QSignalSpy steps(screen, &SyncOptionsView::stepStarted);
    // The sheet as the user sees it, in the UI language.
    Resource::setLanguage(QStringLiteral("es"));
    Alerts::setCurrent(nullptr);
    QTest::mouseClick(screen->syncButton(), Qt::LeftButton);
    QPointer<QMessageBox> sheet;
    QTRY_VERIFY((sheet = screen->window()->findChild<QMessageBox *>()) && sheet->isVisible());
    QCOMPARE(sheet->text(), Resource::Form_KeyringUnavailable());
    QVERIFY(saveScreenshot(sheet, QStringLiteral("sync-keyring-locked-es")));
    QTest::mouseClick(sheet->buttons().constFirst(), Qt::LeftButton);
    QTRY_VERIFY(!sheet);
    Alerts::setCurrent(&alerts);
    Resource::setLanguage(QStringLiteral("en"));

    QPushButton *scopes[] = {screen->syncAllButton(), screen->syncRecipesButton(), screen->syncListsButton()};
    for (int scope : {0, 1, 2}) {
        const qsizetype before = alerts.sheets.size();
        QTest::mouseClick(scopes[scope], Qt::LeftButton);
        QTest::mouseClick(screen->syncButton(), Qt::LeftButton);
        QVERIFY2(!screen->progressBar(), "a run started");
        QTRY_COMPARE(alerts.sheets.size(), before + 1);
        QCOMPARE(alerts.sheets.last().message, Resource::Form_KeyringUnavailable());
        QVERIFY(screen->syncButton()->isEnabled());
        QVERIFY(screen->headerView()->backButton()->isEnabled());
        alerts.closeSheets();
        QVERIFY(!screen->progressBar());
    }
    QTest::qWait(100);
    QCOMPARE(site.connections, 0);
    QCOMPARE(steps.count(), 0);
    QCOMPARE(a.count("SELECT SUM(ModifiedSinceSync) FROM Recipes"), 2);
    QCOMPARE(a.text("SELECT PurchasesSinceSync FROM ShoppingListItemHistory"), QStringLiteral("1"));

    a.secrets().locked = false;
    qputenv("MORVANTELO_SERVICE_URL", m_service->process().baseUrl().toUtf8());
    QCOMPARE(a.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(a.count("SELECT SUM(ModifiedSinceSync) FROM Recipes"), 0);
    QCOMPARE(a.text("SELECT TotalPurchases || ':' || PurchasesSinceSync FROM ShoppingListItemHistory"),
             QStringLiteral("1:0"));
}

// The keyring locks (a screen lock) once the run is under way: its next call is not sent, and the run
// ends with the keyring's sheet instead of the service's refusal.
void TestSyncFailures::keyringLockedDuringTheRunEndsIt()
{
    const QString account = m_service->newAccount(password);
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, password));
    addRecipes(a, QStringLiteral("Bread"), 7);
    SyncOptionsView *screen = a.openSyncScreen();
    int steps = 0;
    const QMetaObject::Connection locking = connect(screen, &SyncOptionsView::stepStarted, [&] {
        if (++steps == 3)
            a.secrets().locked = true;
    });
    QCOMPARE(a.synchronize(1, alerts), Resource::Form_KeyringUnavailable());
    disconnect(locking);
    QCOMPARE(a.count("SELECT SUM(ModifiedSinceSync) FROM Recipes"), 2);

    a.secrets().locked = false;
    QCOMPARE(a.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(a.count("SELECT SUM(ModifiedSinceSync) FROM Recipes"), 0);
}

QTEST_MAIN(TestSyncFailures)
#include "test_syncfailures.moc"
