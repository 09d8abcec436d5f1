#include "ComputerActions.h"
#include "SyncComputer.h"
#include "store/Item.h"
#include "store/Recipe.h"
#include "store/ShoppingList.h"
#include "texts/Resource.h"

#include <QtTest>

using namespace mvt;
using namespace mvt::test;
using namespace mvt::test::actions;

namespace {
const QString deviceA = QStringLiteral("A1A1A1A1A1A1");
const QString deviceB = QStringLiteral("B2B2B2B2B2B2");

// The names of every stored recipe, or every stored list, sorted and joined by "|".
QString recipeNames(SyncComputer &computer)
{
    return computer.text("SELECT group_concat(RecipeName, '|') FROM (SELECT RecipeName FROM Recipes ORDER BY 1)");
}

QString listNames(SyncComputer &computer)
{
    return computer.text(
        "SELECT group_concat(ShoppingListName, '|') FROM (SELECT ShoppingListName FROM ShoppingLists ORDER BY 1)");
}

// Expected progress text while sending: sendingText(5, 7, kind) stands for five of seven records
// sent. It is formatted from the same resource the receiving text uses, with a different first
// word.
QString sendingText(int done, int total, const QString &kind)
{
    return Resource::format(Resource::Form_SendingReceiving(),
                            {Resource::Form_Sending(), QString::number(done), QString::number(total), kind});
}

QString receivingText(int done, int total, const QString &kind)
{
    return Resource::format(Resource::Form_SendingReceiving(),
                            {Resource::Form_Receiving(), QString::number(done), QString::number(total), kind});
}
} // namespace

// Two computers of one account against the reference service: what one holds reaches the other.
class TestSyncRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void everyFieldArrivesIdentical();
    void countingTexts();
    void emptyAccountCompletes();
    void historyAddsUpAndKeepsDeletions();
    void eachScopeSendsAndTakesInOnlyItsKind_data();
    void eachScopeSendsAndTakesInOnlyItsKind();

private:
    std::unique_ptr<TestService> m_service;
    const QString m_password = QStringLiteral("secret pass");
};

void TestSyncRoundTrip::initTestCase()
{
    m_service = std::make_unique<TestService>(QStringList{QStringLiteral("--page-size"), QStringLiteral("5")});
    QVERIFY(m_service->process().start());
    Resource::setLanguage(QStringLiteral("en"));
}

void TestSyncRoundTrip::cleanupTestCase()
{
    QVERIFY(m_service->process().terminate());
}

void TestSyncRoundTrip::init()
{
    SyncOptionsView::setStepInterval(5);
}

void TestSyncRoundTrip::everyFieldArrivesIdentical()
{
    const QString account = m_service->newAccount(m_password);
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, m_password));
    // Accents, an ampersand and angle brackets would damage the XML of a record if they were not
    // escaped on the way out and restored on arrival.
    const auto recipe = newRecipe(a, QStringLiteral("Crème brûlée & <friends>"));
    recipe->loadData();
    // Line breaks, including an empty line, are easily lost in XML handling, so the comments are
    // compared again as plain text on B further down.
    recipe->setRecipeComments(QStringLiteral("first line\nsecond line\n\nlast line"));
    recipe->setPreparation(QStringLiteral("Heat the cream.\nChill overnight."));
    recipe->setLanguage(QStringLiteral("pt"));
    recipe->setEstimatedServing(6);
    recipe->setEstimatedPreparationTime(45);
    recipe->setEstimatedCaloriesServing(320);
    recipe->unloadData();
    a.store().inspectRec(recipe);
    a.store().addIngredient(recipe, QStringLiteral("Cream"), QStringLiteral("500 ml"));
    // An ingredient without a quantity has to travel as an empty <Qty/> element, which is checked
    // below.
    a.store().addIngredient(recipe, QStringLiteral("Vanilla pod"), QString());
    a.store().inspectRecCategories(recipe);
    a.store().addCategory(recipe, QStringLiteral("Dessert"));
    a.store().addCategory(recipe, QStringLiteral("French"));
    a.store().setCurrentShareDateForRecipe(recipe);
    QByteArray photo;
    // Since 7 and 256 share no factor, the pattern runs through all 256 byte values before it
    // repeats, about eleven times in 3000 bytes. A transfer that treated the photo as text would
    // therefore change it.
    for (int i = 0; i < 3000; ++i)
        photo.append(static_cast<char>(i * 7 % 256));
    QVERIFY(a.writePhoto(recipe->primaryKey(), photo));

    const auto list = newList(a, QStringLiteral("Saturday"), {"Milk", "Eggs", "Flour"});
    list->loadData();
    list->setShoppingListComments(QStringLiteral("market\nthen bakery"));
    list->unloadData();
    // Reordered by the user: Flour, Milk, Eggs; Milk is done.
    QList<QVariantMap> order;
    // positions[k] is the new place of item k in the order of creation: Milk goes to 2, Eggs to 3
    // and Flour to 1.
    const int positions[] = {2, 3, 1};
    for (int k = 0; k < 3; ++k) {
        const auto &item = a.store().itemsByShoppingList()->at(k);
        order << QVariantMap{{QStringLiteral("itemId"), item->primaryKey()},
                             {QStringLiteral("shoppingListId"), list->primaryKey()},
                             {QStringLiteral("deviceId"), deviceA},
                             {QStringLiteral("order"), positions[k]}};
    }
    a.store().updateItemsOrder(list, order);
    // Item 0 is still taken as Milk here, although its place in the list is now 2.
    a.store().updateItem(QStringLiteral("Milk"), a.store().itemsByShoppingList()->at(0)->primaryKey(),
                         list->primaryKey(), deviceA, 1);
    QCOMPARE(a.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());

    SyncComputer b(deviceB);
    QVERIFY(b.launch(account, m_password));
    QCOMPARE(b.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());

    const QStringList onA = a.records();
    // One recipe and one list give two records, the recipe first; the index checks below depend on
    // that order.
    QCOMPARE(onA.size(), 2);
    QVERIFY2(onA.at(0).contains(QStringLiteral("<Qty/>")), qPrintable(onA.at(0)));
    // One search covers order and state together: Flour comes directly before Milk, and Milk is
    // the one marked as completed.
    QVERIFY2(onA.at(1).contains(QStringLiteral("<Name>Flour</Name><Qty/></Item><Item Completed='true'><Name>Milk")),
             qPrintable(onA.at(1)));
    QCOMPARE(b.records(), onA);
    // The photo is compared on its own, byte by byte. B finds it under A's key and device id, so a
    // copied recipe keeps the identity it got where it was made.
    QCOMPARE(b.photo(recipe->primaryKey(), deviceA), photo);
    QCOMPARE(b.text("SELECT Comments FROM Recipes"), QStringLiteral("first line\nsecond line\n\nlast line"));
    // The sender's flags must be cleared and the receiver's copies must not count as changes, or
    // the next run would send them back.
    for (SyncComputer *computer : {&a, &b}) {
        QCOMPARE(computer->count("SELECT SUM(ModifiedSinceSync) FROM Recipes"), 0);
        QCOMPARE(computer->count("SELECT SUM(ModifiedSinceSync) FROM ShoppingLists"), 0);
    }
    // Nothing changed: a second run on each side finds nothing to apply and completes.
    QCOMPARE(a.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(b.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(b.records(), a.records());
}

void TestSyncRoundTrip::countingTexts()
{
    SyncOptionsView::setStepInterval(20);
    const QString account = m_service->newAccount(m_password);
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, m_password));
    for (int k = 1; k <= 7; ++k)
        newRecipe(a, QStringLiteral("Recipe %1").arg(k));
    {
        // The recorder must be attached to the label before the run begins, or the first text
        // would be missed. Its block ends before the next run, whose texts are not wanted here.
        LabelRecorder progress(a.openSyncScreen()->progressLabel());
        QCOMPARE(a.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
        // Seven recipes go out as five and then two, and the text counts the running total: 5 of
        // 7, then 7 of 7.
        QCOMPARE(progress.texts, (QStringList{sendingText(5, 7, Resource::Form_Recipes()),
                                              sendingText(7, 7, Resource::Form_Recipes())}));
    }
    // Five more recipes bring the account to twelve, enough for B to need three pages.
    for (int k = 8; k <= 12; ++k)
        newRecipe(a, QStringLiteral("Recipe %1").arg(k));
    QCOMPARE(a.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());

    // A new computer gets the twelve in pages of five: Remain 7, 2, 0.
    SyncComputer b(deviceB);
    QVERIFY(b.launch(account, m_password));
    LabelRecorder progress(b.openSyncScreen()->progressLabel());
    QCOMPARE(b.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    // The count is the total less what remains: 12 - 7 = 5, 12 - 2 = 10 and 12 - 0 = 12.
    QCOMPARE(progress.texts, (QStringList{receivingText(5, 12, Resource::Form_Recipes()),
                                          receivingText(10, 12, Resource::Form_Recipes()),
                                          receivingText(12, 12, Resource::Form_Recipes())}));
    QCOMPARE(b.count("SELECT COUNT(*) FROM Recipes"), 12);
    QCOMPARE(b.records(), a.records());
}

void TestSyncRoundTrip::emptyAccountCompletes()
{
    const QString account = m_service->newAccount(m_password);
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, m_password));
    for (int scope : {0, 1, 2})
        QCOMPARE(a.synchronize(scope, alerts), Resource::Form_SynchronizationCompleted());
    // With nothing to send or receive, no count is ever due, so the label must stay empty while
    // the runs still complete.
    QCOMPARE(a.openSyncScreen()->progressLabel()->text(), QString());
    QVERIFY(a.records().isEmpty());
}

// Each computer buys Milk once; Eggs is deleted on one of them, with a recipes-only run in between.
void TestSyncRoundTrip::historyAddsUpAndKeepsDeletions()
{
    const QString account = m_service->newAccount(m_password);
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, m_password));
    newList(a, QStringLiteral("A's list"), {"Milk", "Eggs"});
    QCOMPARE(a.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    SyncComputer b(deviceB);
    QVERIFY(b.launch(account, m_password));
    newList(b, QStringLiteral("B's list"), {"Milk"});
    QCOMPARE(b.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(b.text("SELECT group_concat(ItemName) FROM (SELECT ItemName FROM ShoppingListItemHistory "
                    "ORDER BY ItemName)"),
             QStringLiteral("Eggs,Milk"));

    QVERIFY(buyFirstItem(a, QStringLiteral("A's list")));
    a.store().removeHistoryItem(QStringLiteral("Eggs"));
    QVERIFY(buyFirstItem(b, QStringLiteral("B's list")));

    // A recipes-only run touches neither the count nor the deletion.
    QCOMPARE(a.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(a.text("SELECT PurchasesSinceSync FROM ShoppingListItemHistory WHERE ItemName = 'Milk'"),
             QStringLiteral("1"));
    QCOMPARE(a.count("SELECT COUNT(*) FROM DeletedHistoryItems WHERE ItemName = 'Eggs'"), 1);

    for (SyncComputer *computer : {&a, &b, &a})
        QCOMPARE(computer->synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    for (SyncComputer *computer : {&a, &b}) {
        QCOMPARE(computer->text("SELECT TotalPurchases || ':' || PurchasesSinceSync FROM ShoppingListItemHistory "
                                "WHERE ItemName = 'Milk'"),
                 QStringLiteral("2:0"));
        QCOMPARE(computer->count("SELECT COUNT(*) FROM ShoppingListItemHistory WHERE ItemName = 'Eggs'"), 0);
        QCOMPARE(computer->count("SELECT COUNT(*) FROM DeletedHistoryItems"), 0);
    }
}

void TestSyncRoundTrip::eachScopeSendsAndTakesInOnlyItsKind_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("recipes only, then shopping lists only") << 1 << 2;
    QTest::newRow("shopping lists only, then recipes only") << 2 << 1;
}

// A changed recipe and a changed list on A, a new recipe and a new list from B on the service: a run
// of one kind sends and takes in that kind alone, and a run of the other kind brings the rest.
void TestSyncRoundTrip::eachScopeSendsAndTakesInOnlyItsKind()
{
    QFETCH(int, first);
    QFETCH(int, second);
    const QString account = m_service->newAccount(m_password);
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, m_password));
    newRecipe(a, QStringLiteral("Soup"));
    newList(a, QStringLiteral("Weekly"), {"Milk"});
    QCOMPARE(a.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    QVERIFY(a.renameRecipe(QStringLiteral("Soup"), QStringLiteral("Soup of A")));
    QVERIFY(renameList(a, QStringLiteral("Weekly"), QStringLiteral("Weekly of A")));
    SyncComputer b(deviceB);
    QVERIFY(b.launch(account, m_password));
    newRecipe(b, QStringLiteral("Bread of B"));
    newList(b, QStringLiteral("Market of B"), {"Eggs"});
    QCOMPARE(b.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());

    const bool recipesFirst = first == 1;
    QCOMPARE(a.synchronize(first, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(recipeNames(a), recipesFirst ? QStringLiteral("Bread of B|Soup of A") : QStringLiteral("Soup of A"));
    QCOMPARE(listNames(a), recipesFirst ? QStringLiteral("Weekly of A") : QStringLiteral("Market of B|Weekly of A"));
    QCOMPARE(a.count("SELECT SUM(ModifiedSinceSync) FROM Recipes"), recipesFirst ? 0 : 1);
    QCOMPARE(a.count("SELECT SUM(ModifiedSinceSync) FROM ShoppingLists"), recipesFirst ? 1 : 0);
    // What reached the service, as B receives it.
    QCOMPARE(b.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(recipeNames(b), recipesFirst ? QStringLiteral("Bread of B|Soup of A") : QStringLiteral("Bread of B|Soup"));
    QCOMPARE(listNames(b),
             recipesFirst ? QStringLiteral("Market of B|Weekly") : QStringLiteral("Market of B|Weekly of A"));

    QCOMPARE(a.synchronize(second, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(b.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    for (SyncComputer *computer : {&a, &b}) {
        QCOMPARE(recipeNames(*computer), QStringLiteral("Bread of B|Soup of A"));
        QCOMPARE(listNames(*computer), QStringLiteral("Market of B|Weekly of A"));
        QCOMPARE(computer->count("SELECT SUM(ModifiedSinceSync) FROM Recipes"), 0);
        QCOMPARE(computer->count("SELECT SUM(ModifiedSinceSync) FROM ShoppingLists"), 0);
    }
    QCOMPARE(b.records(), a.records());
}

QTEST_MAIN(TestSyncRoundTrip)
#include "test_syncroundtrip.moc"
