#include "SyncComputer.h"
#include "store/Recipe.h"
#include "store/StoreThread.h"
#include "sync/RecipeMailUpload.h"
#include "sync/ResponseParser.h"
#include "texts/Resource.h"

#include <QThread>
#include <QtTest>

#include <atomic>

using namespace mvt;
using namespace mvt::test;

namespace {
const QString password = QStringLiteral("secret pass");

// Counts the statements run on the connection by any thread but the main one.
int onOtherThreads(unsigned, void *context, void *, void *)
{
    if (QThread::currentThread() != qApp->thread())
        ++*static_cast<std::atomic<int> *>(context);
    return 0;
}

// The upload of one recipe as the recipe screen's mail worker runs it: a session of its own with the
// recipe's basic node, the full copy when the service asks for it, and conflicts asked on the main
// thread while the worker waits. answer gives the prompt's answer for a question.
class UploadWorker : public QThread
{
public:
    using Answer = std::function<int(const SynchronizerV2::ConflictQuestion &)>;

    UploadWorker(AppDelegate &app, std::shared_ptr<Recipe> recipe, Answer answer)
        : m_app(app), m_recipe(std::move(recipe)), m_answer(std::move(answer))
    {}

    QStringList questions;
    bool failed = false;

protected:
    void run() override
    {
        SynchronizerV2 &engine = m_app.syncEngine();
        LocalStore &store = m_app.store();
        onStoreThread(store, [&] { store.recipeHasBeenModified(m_recipe); });
        m_recipe->setModifiedSinceSync(1);
        engine.setSyncOption(SynchronizerV2::kScopeRecipes);
        engine.setP(&m_app.responsesParser());
        engine.collectRecipeData(*m_recipe);
        // The question and the answer belong to the main thread; the worker waits for them.
        RecipeMailUpload *pass = nullptr;
        RecipeMailUpload upload(
            engine,
            [&] {
                onStoreThread(store, [&] {
                    const SynchronizerV2::ConflictQuestion question =
                        engine.questionFor(engine.recipesWithUserRequest().first());
                    questions << question.message;
                    const int tag = m_answer(question);
                    if (tag == 3)
                        pass->cancel();
                    else
                        pass->answer(tag);
                });
            },
            [this](const QString &) { failed = true; });
        pass = &upload;
        upload.processIphoneRecipe();
    }

private:
    AppDelegate &m_app;
    std::shared_ptr<Recipe> m_recipe;
    Answer m_answer;
};
} // namespace

// The engine driven from a worker thread: its store work runs on the main thread, its calls to the
// service on the worker.
class TestSyncWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void uploadOneRecipeFromWorker();

private:
    std::unique_ptr<TestService> m_service;
    QString m_account;
};

void TestSyncWorker::initTestCase()
{
    m_service = std::make_unique<TestService>();
    QVERIFY(m_service->process().start());
    m_account = m_service->newAccount(password);
    Resource::setLanguage(QStringLiteral("en"));
    SyncOptionsView::setStepInterval(5);
}

void TestSyncWorker::cleanupTestCase()
{
    QVERIFY(m_service->process().terminate());
}

void TestSyncWorker::uploadOneRecipeFromWorker()
{
    RecordingAlerts alerts;
    SyncComputer a(QStringLiteral("A1A1A1A1A1A1"));
    QVERIFY(a.launch(m_account, password));
    std::atomic<int> foreign = 0;
    sqlite3_trace_v2(a.db().handle(), SQLITE_TRACE_STMT, onOtherThreads, &foreign);
    a.store().addRecipe();
    a.store().addRecipe();
    const auto recipe = a.store().recipes()->first();
    recipe->setRecipeName(QStringLiteral("Mailed soup"));
    recipe->unloadData();
    recipe->loadData();

    UploadWorker first(a.app(), recipe, [](const auto &) { return 3; });
    first.start();
    QTRY_VERIFY_WITH_TIMEOUT(first.isFinished(), 30000);
    QVERIFY(!first.failed);
    QVERIFY(first.questions.isEmpty());
    // Only that recipe went up: it is stored with the service's version, the other one waits.
    QCOMPARE(a.text("SELECT group_concat(RecipeName || ':' || ModifiedSinceSync || ':' || (SyncVersion > 0)) "
                    "FROM Recipes"),
             QStringLiteral("Mailed soup:0:1,New recipe 2:1:0"));

    SyncComputer b(QStringLiteral("B2B2B2B2B2B2"));
    QVERIFY(b.launch(m_account, password));
    QCOMPARE(b.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(b.text("SELECT group_concat(RecipeName) FROM Recipes"), QStringLiteral("Mailed soup"));
    b.store().inspectRecipesList();
    const auto onB = b.store().recipes()->first();
    onB->setRecipeName(QStringLiteral("Soup by B"));
    onB->unloadData();
    b.store().recipeHasBeenModified(onB);
    QCOMPARE(b.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());

    // Changed on both sides: asked from the worker, answered on the main thread, this computer's kept.
    a.use();
    recipe->setRecipeName(QStringLiteral("Soup by A"));
    recipe->unloadData();
    recipe->loadData();
    UploadWorker second(a.app(), recipe, [](const SynchronizerV2::ConflictQuestion &question) {
        return question.option1 == Resource::Form_RemainIPhoneVersion() ? 0 : 3;
    });
    second.start();
    QTRY_VERIFY_WITH_TIMEOUT(second.isFinished(), 30000);
    QVERIFY(!second.failed);
    QCOMPARE(second.questions,
             QStringList{Resource::format(Resource::Form_RecipeModifiedInBothSides(), {QStringLiteral("Soup by A")})});
    QCOMPARE(b.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(b.text("SELECT RecipeName FROM Recipes"), QStringLiteral("Soup by A"));
    QCOMPARE(a.text("SELECT ModifiedSinceSync FROM Recipes WHERE RecipeName = 'Soup by A'"), QStringLiteral("0"));

    // A record unloaded since (it holds no version in memory) still goes up as the stored version.
    a.use();
    recipe->setRecipeName(QStringLiteral("Soup again"));
    recipe->unloadData();
    UploadWorker third(a.app(), recipe, [](const auto &) { return 3; });
    third.start();
    QTRY_VERIFY_WITH_TIMEOUT(third.isFinished(), 30000);
    QVERIFY(!third.failed);
    QVERIFY(third.questions.isEmpty());
    QCOMPARE(b.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(b.text("SELECT RecipeName FROM Recipes"), QStringLiteral("Soup again"));

    sqlite3_trace_v2(a.db().handle(), 0, nullptr, nullptr);
    QCOMPARE(foreign.load(), 0);
}

QTEST_MAIN(TestSyncWorker)
#include "test_syncworker.moc"
