#include "RecordingMailComposer.h"
#include "ScriptedSite.h"
#include "SyncComputer.h"
#include "online/RecipeSharingController.h"
#include "recipes/RecipeView.h"
#include "service/CredentialKey.h"
#include "service/LinkKey.h"
#include "shell/HeaderTile.h"
#include "store/Recipe.h"
#include "sync/ProductSite.h"
#include "sync/RecipeLinkMail.h"
#include "sync/RecipeLinks.h"
#include "sync/WebServices.h"
#include "texts/Resource.h"

#include <QtTest>

#include <algorithm>

using namespace mvt;
using namespace mvt::test;

namespace {
const QString kPassword = QStringLiteral("mail pass");
const QString deviceA = QStringLiteral("A1A1A1A1A1A1");
const QString deviceB = QStringLiteral("B2B2B2B2B2B2");

QString names(SyncComputer &computer)
{
    return computer.text("SELECT group_concat(Name, ',') FROM (SELECT RecipeName || ':' || ModifiedSinceSync AS Name "
                         "FROM Recipes ORDER BY 1)");
}
} // namespace

// The recipe screen's E-mail tile against the reference service: the recipe is uploaded in a session
// of its own, a conflict is asked in the prompt, and the mail with its links follows only an upload
// that left the recipe here.
class TestRecipeMail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void uploadThenMailWithTheLinks();
    void conflictIsAnsweredInThePrompt_data();
    void conflictIsAnsweredInThePrompt();
    void failedUploadComposesNothing_data();
    void failedUploadComposesNothing();
    void quittingDuringTheUploadStopsTheWorker();

private:
    // The recipe of that name on the computer's recipe screen, its E-mail tile clicked; null when the
    // upload did not start.
    RecipeSharingController *mail(SyncComputer &computer, const QString &name);

    std::unique_ptr<TestService> m_service;
};

void TestRecipeMail::initTestCase()
{
    m_service = std::make_unique<TestService>();
    QVERIFY(m_service->process().start());
    qputenv("MORVANTELO_SITE_URL", m_service->process().baseUrl().toUtf8());
    Resource::setLanguage(QStringLiteral("en"));
    SyncOptionsView::setStepInterval(5);
    // 24 checks in 3.6 s: time enough to reach the prompt on a loaded machine, while a prompt held
    // longer would outlast a poll that did not stand still.
    RecipeSharingController::setPollIntervals(150, 150);
}

void TestRecipeMail::cleanupTestCase()
{
    QVERIFY(m_service->process().terminate());
}

RecipeSharingController *TestRecipeMail::mail(SyncComputer &computer, const QString &name)
{
    computer.use();
    computer.store().inspectRecipesList();
    const auto &recipes = *computer.store().recipes();
    const auto found = std::find_if(recipes.cbegin(), recipes.cend(), [&](const std::shared_ptr<Recipe> &recipe) {
        return recipe->recipeName() == name;
    });
    if (found == recipes.cend())
        return nullptr;
    computer.app().changeViewWithTag(RecipeView::kViewTag, RecipeView::FromRecipesList,
                                     static_cast<int>(found - recipes.cbegin()));
    auto *screen = qobject_cast<RecipeView *>(computer.app().currentScreen());
    if (!screen || !QTest::qWaitForWindowExposed(screen->window()))
        return nullptr;
    QTest::mouseClick(screen->mailTile()->button(), Qt::LeftButton);
    auto *controller = screen->findChild<RecipeSharingController *>();
    if (!controller || !controller->sharingHeaderView() || !controller->sendRecipeMailTaskThread() ||
        screen->headerView()->isVisible())
        return nullptr;
    return controller;
}

void TestRecipeMail::uploadThenMailWithTheLinks()
{
    const QString account = m_service->newAccount(kPassword);
    RecordingAlerts alerts;
    RecordingMailComposer composer;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, kPassword));
    const QString name = QStringLiteral("Mom's \"soup\" & co");
    for (const QString &title : {name, QStringLiteral("Not mailed")}) {
        a.store().addRecipe();
        const auto recipe = a.store().recipes()->last();
        recipe->setRecipeName(title);
        recipe->unloadData();
    }

    RecipeSharingController *sharing = mail(a, name);
    QVERIFY(sharing);
    QTRY_COMPARE_WITH_TIMEOUT(composer.uris.size(), 1, 30000);
    QVERIFY(alerts.sheets.isEmpty());
    QVERIFY(!sharing->sharingHeaderView());
    QCOMPARE(composer.field(0, QStringLiteral("subject")), RecipeLinkMail::subjectFor(name, account));
    // The app link names this computer's recipe (its key carries a time stamp, so it is read back).
    const std::optional<QString> key = recipeKeyFromLink(composer.appLink(0));
    QVERIFY(key);
    const std::optional<LinkKey> linked = LinkKey::parse(CredentialKey::text(*key).value_or(QString()));
    QVERIFY(linked);
    QCOMPARE(linked->account, account);
    QCOMPARE(linked->recipe.device, deviceA);
    QCOMPARE(linked->recipe.id, a.findRecipe(name)->primaryKey());
    // Only the mailed recipe went up, and its link finds it on the site.
    QCOMPARE(names(a), QStringLiteral("Mom's \"soup\" & co:0,Not mailed:1"));
    const std::optional<WebServices::Page> download = WebServices::getPage(ProductSite::recipeDownload(*key));
    QVERIFY(download);
    QCOMPARE(download->status, 200);
    SyncComputer b(deviceB);
    QVERIFY(b.launch(account, kPassword));
    QCOMPARE(b.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(names(b), QStringLiteral("Mom's \"soup\" & co:0"));
}

void TestRecipeMail::conflictIsAnsweredInThePrompt_data()
{
    QTest::addColumn<bool>("deletedThere");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("mailed");
    QTest::addColumn<QString>("onA");
    QTest::addColumn<QString>("onB"); // once B synchronized after the mail
    QTest::newRow("keep this computer's, after a long look") << false << 0 << 4000 << true << "Soup by A:0"
                                                             << "Soup by A:0";
    QTest::newRow("keep the server's") << false << 1 << 0 << true << "Soup by B:0"
                                       << "Soup by B:0";
    QTest::newRow("skip") << false << 2 << 0 << true << "Soup by A:1"
                          << "Soup by B:0";
    QTest::newRow("cancel") << false << 3 << 0 << true << "Soup by A:1"
                            << "Soup by B:0";
    QTest::newRow("keep it against the deletion") << true << 0 << 0 << true << "Soup by A:0"
                                                  << "Soup by A:0";
    QTest::newRow("delete it here") << true << 1 << 0 << false << QString() << QString();
}

// The recipe changed on both computers, or changed here and deleted on the other, before this one
// mailed it.
void TestRecipeMail::conflictIsAnsweredInThePrompt()
{
    QFETCH(bool, deletedThere);
    QFETCH(int, answer);
    QFETCH(int, holdMs);
    QFETCH(bool, mailed);
    QFETCH(QString, onA);
    QFETCH(QString, onB);
    const QString account = m_service->newAccount(kPassword);
    RecordingAlerts alerts;
    RecordingMailComposer composer;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, kPassword));
    a.store().addRecipe();
    a.store().recipes()->last()->setRecipeName(QStringLiteral("Soup"));
    a.store().recipes()->last()->unloadData();
    QCOMPARE(a.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    SyncComputer b(deviceB);
    QVERIFY(b.launch(account, kPassword));
    QCOMPARE(b.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    QVERIFY(deletedThere ? b.removeRecipe(QStringLiteral("Soup"))
                         : b.renameRecipe(QStringLiteral("Soup"), QStringLiteral("Soup by B")));
    QCOMPARE(b.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    QVERIFY(a.renameRecipe(QStringLiteral("Soup"), QStringLiteral("Soup by A")));
    const qsizetype sheetsBefore = alerts.sheets.size();

    PromptAnswerer answerer({answer}, answer == 0 && !deletedThere
                                          ? QStringLiteral(MVT_BINARY_DIR "/screenshots/recipe-mail-prompt.png")
                                          : QString());
    answerer.holdMs = holdMs;
    RecipeSharingController *sharing = mail(a, QStringLiteral("Soup by A"));
    QVERIFY(sharing);
    QTRY_VERIFY_WITH_TIMEOUT(!sharing->sendRecipeMailTaskThread() && !sharing->sharingHeaderView(), 30000);
    const QString question =
        deletedThere
            ? Resource::format(Resource::Form_RecipeIPhoneModifiedServerDeleted(), {QStringLiteral("Soup by A")}) +
                  '|' + Resource::Form_RemainIPhoneVersion() + '|' + Resource::Form_Delete()
            : Resource::format(Resource::Form_RecipeModifiedInBothSides(), {QStringLiteral("Soup by A")}) + '|' +
                  Resource::Form_RemainIPhoneVersion() + '|' + Resource::Form_RemainServerVersion();
    QCOMPARE(answerer.asked, QStringList{question});
    QCOMPARE(alerts.sheets.size(), sheetsBefore);
    QCOMPARE(composer.uris.size(), mailed ? 1 : 0);
    // The subject shows the name the screen shows, whichever version was kept.
    if (mailed)
        QCOMPARE(composer.field(0, QStringLiteral("subject")),
                 RecipeLinkMail::subjectFor(QStringLiteral("Soup by A"), account));
    QCOMPARE(names(a), onA);
    QCOMPARE(b.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(names(b), onB);
}

void TestRecipeMail::failedUploadComposesNothing_data()
{
    QTest::addColumn<bool>("serviceDown");
    QTest::newRow("wrong password") << false;
    QTest::newRow("no service") << true;
}

void TestRecipeMail::failedUploadComposesNothing()
{
    QFETCH(bool, serviceDown);
    const QString account = m_service->newAccount(kPassword);
    RecordingAlerts alerts;
    RecordingMailComposer composer;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, serviceDown ? kPassword : QStringLiteral("not the password")));
    a.store().addRecipe();
    if (serviceDown)
        qputenv("MORVANTELO_SERVICE_URL", "http://127.0.0.1:1");

    RecipeSharingController *sharing = mail(a, Resource::Form_NewRecipe());
    QVERIFY(sharing);
    QTRY_VERIFY_WITH_TIMEOUT(!sharing->sendRecipeMailTaskThread() && !sharing->sharingHeaderView(), 30000);
    qputenv("MORVANTELO_SERVICE_URL", m_service->process().baseUrl().toUtf8());
    QCOMPARE(alerts.sheets.size(), 1);
    if (serviceDown)
        QCOMPARE(alerts.sheets.first().message,
                 Resource::Form_UnableToProcessServerResponse1() + Resource::Form_UnableToProcessServerResponse2());
    else
        QVERIFY(!alerts.sheets.first().message.isEmpty());
    QCOMPARE(alerts.sheets.first().button, Resource::Form_OK());
    QVERIFY(composer.uris.isEmpty());
    QCOMPARE(names(a), Resource::Form_NewRecipe() + QStringLiteral(":1"));
}

// The program ends while the worker waits for a service that never answers: the worker is stopped,
// the store work it hands over on its way out is done, and nothing waits for ever.
void TestRecipeMail::quittingDuringTheUploadStopsTheWorker()
{
    const QString account = m_service->newAccount(kPassword);
    RecordingAlerts alerts;
    RecordingMailComposer composer;
    ScriptedSite silent;
    auto a = std::make_unique<SyncComputer>(deviceA);
    QVERIFY(a->launch(account, kPassword));
    a->store().addRecipe();
    qputenv("MORVANTELO_SERVICE_URL", silent.baseUrl().toUtf8());
    RecipeSharingController *sharing = mail(*a, Resource::Form_NewRecipe());
    QVERIFY(sharing);
    QPointer<QThread> worker = sharing->sendRecipeMailTaskThread();
    QTRY_COMPARE(silent.connections, 1);
    QElapsedTimer quitting;
    quitting.start();
    a.reset();
    qputenv("MORVANTELO_SERVICE_URL", m_service->process().baseUrl().toUtf8());
    QVERIFY(!worker);
    QVERIFY2(quitting.elapsed() < 10000, qPrintable(QString::number(quitting.elapsed())));
    QVERIFY(composer.uris.isEmpty());
}

QTEST_MAIN(TestRecipeMail)
#include "test_recipemail.moc"
