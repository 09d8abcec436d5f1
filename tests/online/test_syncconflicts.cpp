/*
 * Drives two computers, A and B, through one account of a test service until their data disagrees,
 * then checks which questions A asks and what both end up with. The service process is started
 * once and shared by the tests, which stay apart by taking a new account each. B sends its changes
 * before A does, so the conflicts surface in A's run. There a PromptAnswerer, created before
 * synchronize() is called, supplies the prepared button numbers and records the prompts it met.
 * The outcome is read back with SQL from each computer's store.
 */
#include "SyncComputer.h"
#include "store/Recipe.h"
#include "store/ShoppingList.h"
#include "texts/Resource.h"

#include <QtTest>

using namespace mvt;
using namespace mvt::test;

namespace {
const QString deviceA = QStringLiteral("A1A1A1A1A1A1");
const QString deviceB = QStringLiteral("B2B2B2B2B2B2");

// Renames the first shopping list, so the computer must already hold one. The rename is reported
// through shoppListHasBeenModified() after unloadData(), when the new name is already in place.
void renameList(SyncComputer &computer, const QString &to)
{
    computer.use();
    LocalStore &store = computer.store();
    store.inspectShoppingLists();
    const auto list = store.shoppingLists()->first();
    list->setShoppingListName(to);
    list->unloadData();
    store.shoppListHasBeenModified(list);
}

// Builds the expected form of a recorded prompt: the formatted question, then the two choices that
// differ per conflict, joined by '|'. Skip and Cancel are answers 2 and 3 but are not part of the
// string.
QString prompt(const QString &format, const QString &name, const QString &option1, const QString &option2)
{
    return Resource::format(format, {name}) + QLatin1Char('|') + option1 + QLatin1Char('|') + option2;
}

// Condenses a store into one comparable line. Each recipe and list becomes "name:flag", and the
// inner query sorts them together, so "List by A:1,Soup by A:0" means the list still has an unsent
// change and the recipe has none. A deleted record simply has no entry.
QString names(SyncComputer &computer)
{
    return computer.text("SELECT group_concat(Name, ',') FROM (SELECT RecipeName || ':' || ModifiedSinceSync AS Name "
                         "FROM Recipes UNION ALL SELECT ShoppingListName || ':' || ModifiedSinceSync "
                         "FROM ShoppingLists ORDER BY 1)");
}
} // namespace

// Records changed or deleted on both computers before either synchronized: the prompt asks, in the
// order of the reply, and each answer decides what both computers end up with.
class TestSyncConflicts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void answers_data();
    void answers();
    void cancelLeavesNothingQueuedForTheNextRun();
    void listDeletedHereTakesTheServerVersion();

private:
    std::unique_ptr<TestService> m_service;
};

void TestSyncConflicts::initTestCase()
{
    m_service = std::make_unique<TestService>();
    QVERIFY(m_service->process().start());
    Resource::setLanguage(QStringLiteral("en"));
    SyncOptionsView::setStepInterval(5);
}

void TestSyncConflicts::cleanupTestCase()
{
    QVERIFY(m_service->process().terminate());
}

// Each answer is a button number: 0 and 1 are the two choices of the prompt, 2 skips the record
// and 3 cancels the run. The answers are consumed in prompt order, so a row with fewer than four
// expects the run to stop at its last one.
void TestSyncConflicts::answers_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("onA"); // names and modified flags on A after the run
    QTest::addColumn<QString>("tombstones");
    QTest::addColumn<QString>("settled"); // on both computers once B synchronized too; empty: asked again
    const QString completed = Resource::Form_SynchronizationCompleted();
    const QString canceled = Resource::Form_SynchronizationCanceled();
    const QString unchanged = QStringLiteral("List by A:1,Modified by A:1,Soup by A:1");
    // Answer 0 means "this computer wins" in all four prompts, though the button differs: it is
    // Delete for the recipe removed on A and "keep" for the other three. That is why "Kept by B"
    // is gone from both computers.
    QTest::newRow("keep this computer's side")
        << QList<int>{0, 0, 0, 0} << completed << QStringLiteral("List by A:0,Modified by A:0,Soup by A:0") << ""
        << QStringLiteral("List by A:0,Modified by A:0,Soup by A:0");
    // Answer 1 mirrors the row above: the recipe deleted on A returns as "Kept by B", "Modified by
    // A" is deleted, and the soup and the list take B's names.
    QTest::newRow("keep the server's side")
        << QList<int>{1, 1, 1, 1} << completed << QStringLiteral("Kept by B:0,List by B:0,Soup by B:0") << ""
        << QStringLiteral("Kept by B:0,List by B:0,Soup by B:0");
    // Skipping completes the run but settles nothing: the flags stay 1 and the deletion stays
    // recorded, so the same four questions must come back.
    QTest::newRow("skip every one") << QList<int>{2, 2, 2, 2} << completed << unchanged << "1" << QString();
    QTest::newRow("cancel") << QList<int>{3} << canceled << unchanged << "1" << QString();
    QTest::newRow("escape is cancel") << QList<int>{PromptAnswerer::kEscape} << canceled << unchanged << "1"
                                      << QString();
    // The first prompt is skipped and the window closed at the second, which shows that an earlier
    // answer does not keep a later cancel from ending the run.
    QTest::newRow("closing the window is cancel")
        << QList<int>{2, PromptAnswerer::kClose} << canceled << unchanged << "1" << QString();
}

void TestSyncConflicts::answers()
{
    QFETCH(QList<int>, answers);
    QFETCH(QString, ending);
    QFETCH(QString, onA);
    QFETCH(QString, tombstones);
    QFETCH(QString, settled);
    const QString account = m_service->newAccount(QStringLiteral("secret pass"));
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, QStringLiteral("secret pass")));
    // Three recipes are needed because each takes a different path: changed on both sides, deleted
    // on A, deleted on B.
    for (const char *name : {"Soup", "Deleted", "Modified"}) {
        a.store().addRecipe();
        const auto recipe = a.store().recipes()->last();
        recipe->setRecipeName(QString::fromLatin1(name));
        recipe->unloadData();
    }
    a.store().addShoppingList();
    // Scope 0 synchronizes recipes and lists together; the tests below pass 1 for recipes alone
    // and 2 for lists alone.
    QCOMPARE(a.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    SyncComputer b(deviceB);
    QVERIFY(b.launch(account, QStringLiteral("secret pass")));
    // B must hold A's records before the two diverge, otherwise there would be nothing shared to
    // conflict over.
    QCOMPARE(b.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());

    // Soup changed on both (MM), "Deleted" deleted on A and changed on B (DM), "Modified" changed on A
    // and deleted on B (MD); the list changed on both.
    QVERIFY(b.renameRecipe(QStringLiteral("Soup"), QStringLiteral("Soup by B")));
    QVERIFY(b.renameRecipe(QStringLiteral("Deleted"), QStringLiteral("Kept by B")));
    QVERIFY(b.removeRecipe(QStringLiteral("Modified")));
    renameList(b, QStringLiteral("List by B"));
    // B goes first, so its versions are on the server when A synchronizes. B itself meets no
    // conflict here, and no answerer is set up for it.
    QCOMPARE(b.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    QVERIFY(a.renameRecipe(QStringLiteral("Soup"), QStringLiteral("Soup by A")));
    QVERIFY(a.removeRecipe(QStringLiteral("Deleted")));
    QVERIFY(a.renameRecipe(QStringLiteral("Modified"), QStringLiteral("Modified by A")));
    renameList(a, QStringLiteral("List by A"));

    {
        // A screenshot path is passed for the account "cook-1" alone, so the rows running under
        // other accounts do not write to the same picture. The enclosing block ends this answerer
        // before the next one is created.
        PromptAnswerer answerer(answers, account == QLatin1String("cook-1")
                                             ? QStringLiteral(MVT_BINARY_DIR "/screenshots/sync-prompt.png")
                                             : QString());
        QCOMPARE(a.synchronize(0, alerts), ending);
        // The reply lists the tombstone first (it went out last of the batch), then the two others.
        const QStringList asked{prompt(Resource::Form_RecipeIPhoneDeletedServerModified(), QStringLiteral("Kept by B"),
                                       Resource::Form_Delete(), Resource::Form_RemainUpdatedServerVersion()),
                                prompt(Resource::Form_RecipeIPhoneModifiedServerDeleted(),
                                       QStringLiteral("Modified by A"), Resource::Form_RemainIPhoneVersion(),
                                       Resource::Form_Delete()),
                                prompt(Resource::Form_RecipeModifiedInBothSides(), QStringLiteral("Soup by A"),
                                       Resource::Form_RemainIPhoneVersion(), Resource::Form_RemainServerVersion()),
                                prompt(Resource::Form_ShoppingListModifiedInBothSides(), QStringLiteral("List by A"),
                                       Resource::Form_RemainIPhoneVersion(), Resource::Form_RemainServerVersion())};
        // With one answer the run must have asked just the first question, with two the first two.
        // Comparing against a prefix of the list therefore also proves that nothing was asked
        // after a cancel.
        QCOMPARE(answerer.asked, asked.mid(0, answers.size()));
    }
    // This is checked before the second run, so it shows what the answers alone did to A.
    QCOMPARE(names(a), onA);
    QCOMPARE(a.text("SELECT COUNT(*) FROM DeletedRecipes"), tombstones.isEmpty() ? QStringLiteral("0") : tombstones);

    // Four skips are ready in case the questions return. Skipping changes nothing, so the run
    // tests whether conflicts remain without resolving them: four prompts for an unsettled row,
    // none for a settled one.
    PromptAnswerer again({2, 2, 2, 2});
    QCOMPARE(a.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(again.asked.size(), settled.isEmpty() ? 4 : 0);
    // After a skip or cancel the computers are meant to differ still, so the comparison below
    // applies to settled rows alone.
    if (settled.isEmpty())
        return;
    // B learns of A's decisions in this run. The names are compared first for a readable failure,
    // then the full records, which cover more than name and flag.
    QCOMPARE(b.synchronize(0, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(names(b), settled);
    QCOMPARE(names(a), settled);
    QCOMPARE(b.records(), a.records());
}

// The reply that raises the conflict also asks for the full copy of a new recipe; Cancel ends the run
// before that upload, and the next run starts a session of its own.
void TestSyncConflicts::cancelLeavesNothingQueuedForTheNextRun()
{
    const QString account = m_service->newAccount(QStringLiteral("secret pass"));
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, QStringLiteral("secret pass")));
    a.store().addRecipe();
    a.store().recipes()->last()->setRecipeName(QStringLiteral("Soup"));
    a.store().recipes()->last()->unloadData();
    QCOMPARE(a.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    SyncComputer b(deviceB);
    QVERIFY(b.launch(account, QStringLiteral("secret pass")));
    QCOMPARE(b.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    QVERIFY(b.renameRecipe(QStringLiteral("Soup"), QStringLiteral("Soup by B")));
    QCOMPARE(b.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    QVERIFY(a.renameRecipe(QStringLiteral("Soup"), QStringLiteral("Soup by A")));
    // Bread is new on A and has not been sent, so the same run holds both an upload still to do
    // and the conflict over Soup.
    a.store().addRecipe();
    a.store().recipes()->last()->setRecipeName(QStringLiteral("Bread"));
    a.store().recipes()->last()->unloadData();

    {
        PromptAnswerer cancel({3});
        QCOMPARE(a.synchronize(1, alerts), Resource::Form_SynchronizationCanceled());
        QCOMPARE(cancel.asked.size(), 1);
    }
    // The conflict has to be raised once more, not twice: a leftover from the canceled run would
    // show up as a second prompt. Skipping it leaves Soup flagged while Bread goes out, hence
    // "Bread:0,Soup by A:1".
    PromptAnswerer skip({2});
    QCOMPARE(a.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(skip.asked.size(), 1);
    QCOMPARE(names(a), QStringLiteral("Bread:0,Soup by A:1"));
    QCOMPARE(b.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    // B receives Bread but keeps its own soup, because A's skipped version was not sent.
    QCOMPARE(names(b), QStringLiteral("Bread:0,Soup by B:0"));
}

// A list deleted here and renamed on the other computer: taking the server's version brings the list
// back and forgets the deletion, so the next run has nothing to ask.
void TestSyncConflicts::listDeletedHereTakesTheServerVersion()
{
    const QString account = m_service->newAccount(QStringLiteral("secret pass"));
    RecordingAlerts alerts;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, QStringLiteral("secret pass")));
    a.store().addShoppingList();
    QCOMPARE(a.synchronize(2, alerts), Resource::Form_SynchronizationCompleted());
    SyncComputer b(deviceB);
    QVERIFY(b.launch(account, QStringLiteral("secret pass")));
    QCOMPARE(b.synchronize(2, alerts), Resource::Form_SynchronizationCompleted());
    renameList(b, QStringLiteral("List by B"));
    QCOMPARE(b.synchronize(2, alerts), Resource::Form_SynchronizationCompleted());
    a.use();
    a.store().inspectShoppingLists();
    a.store().removeShoppingList(a.store().shoppingLists()->first());
    // The deletion must be on record before the run, since that row is what the service's newer
    // version conflicts with.
    QCOMPARE(a.count("SELECT COUNT(*) FROM DeletedShoppingLists"), 1);

    {
        PromptAnswerer serverVersion({1});
        QCOMPARE(a.synchronize(2, alerts), Resource::Form_SynchronizationCompleted());
        // The prompt shows B's new name, which A has not stored: it can only have come with the
        // reply.
        QCOMPARE(serverVersion.asked, QStringList{prompt(Resource::Form_ShoppingListIPhoneDeletedServerModified(),
                                                         QStringLiteral("List by B"), Resource::Form_Delete(),
                                                         Resource::Form_RemainUpdatedServerVersion())});
    }
    QCOMPARE(names(a), QStringLiteral("List by B:0"));
    QCOMPARE(a.count("SELECT COUNT(*) FROM DeletedShoppingLists"), 0);
    // The skip is there in case a prompt appears; the empty list of questions shows that the
    // deletion was really forgotten.
    PromptAnswerer again({2});
    QCOMPARE(a.synchronize(2, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(again.asked, QStringList());
    QCOMPARE(names(a), QStringLiteral("List by B:0"));
}

QTEST_MAIN(TestSyncConflicts)
#include "test_syncconflicts.moc"
