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

// A new recipe of that name with what a share needs: an ingredient, and a preparation unless given
// another (empty: none).
std::shared_ptr<Recipe> addRecipe(SyncComputer &computer, const QString &name,
                                  const QString &preparation = QStringLiteral("Simmer."), bool ingredient = true)
{
    computer.store().addRecipe();
    const auto recipe = computer.store().recipes()->last();
    recipe->setRecipeName(name);
    recipe->setPreparation(preparation);
    recipe->unloadData();
    if (ingredient)
        computer.store().addIngredient(recipe, QStringLiteral("leeks"), QStringLiteral("2"));
    return recipe;
}

// "Soup" synchronized from A to B, then renamed "Soup by B" (or deleted) on B and synchronized there,
// and renamed "Soup by A" on A when it changed here too: A's next upload of it meets a conflict.
void makeSoupConflict(SyncComputer &a, SyncComputer &b, const QString &account, RecordingAlerts &alerts,
                      bool deletedThere, bool changedHere)
{
    QVERIFY(a.launch(account, kPassword));
    addRecipe(a, QStringLiteral("Soup"));
    QCOMPARE(a.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    QVERIFY(b.launch(account, kPassword));
    QCOMPARE(b.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    QVERIFY(deletedThere ? b.removeRecipe(QStringLiteral("Soup"))
                         : b.renameRecipe(QStringLiteral("Soup"), QStringLiteral("Soup by B")));
    QCOMPARE(b.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    if (changedHere)
        QVERIFY(a.renameRecipe(QStringLiteral("Soup"), QStringLiteral("Soup by A")));
}

// The status and body the site answers a link key with, on the download page and on the web page.
QString linkAnswers(const QString &account, const QString &device, int recipeId)
{
    QString answers;
    for (const QUrl &url :
         {ProductSite::recipeDownload(getKey(account, device, QString::number(recipeId))),
          ProductSite::recipeView(getLongKey(account, device, QString::number(recipeId), QStringLiteral("en")))}) {
        const std::optional<WebServices::Page> page = WebServices::getPage(url);
        answers += page ? QString::number(page->status) + QLatin1Char(' ') + QString::fromUtf8(page->body) + '|'
                        : QStringLiteral("no answer|");
    }
    return answers;
}
// The status each link of a composed mail is answered with, the download page's and then the web
// page's, and whether the page shows the recipe of that name.
QString linksOfMail(const RecordingMailComposer &composer, int index, const QString &name)
{
    const std::optional<QString> key = recipeKeyFromLink(composer.appLink(index));
    QString answers;
    for (const QUrl &url : {key ? ProductSite::recipeDownload(*key) : QUrl(), QUrl(composer.webLink(index))}) {
        const std::optional<WebServices::Page> page = url.isValid() ? WebServices::getPage(url) : std::nullopt;
        if (!page)
            answers += QStringLiteral("no answer|");
        else
            answers += QString::number(page->status) +
                       (page->body.contains('>' + name.toUtf8() + '<') ? " shows it|" : " shows another|");
    }
    return answers;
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
    void init();
    void uploadThenMailWithTheLinks();
    void onlyTheMailedRecipeIsLinked();
    void unshareableRecipeIsNotMailed_data();
    void unshareableRecipeIsNotMailed();
    void conflictIsAnsweredInThePrompt_data();
    void conflictIsAnsweredInThePrompt();
    void failedUploadComposesNothing_data();
    void failedUploadComposesNothing();
    void lockedKeyringSendsNothing();
    void keyringLockedDuringThePromptComposesNothing();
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

void TestRecipeMail::init()
{
    qputenv("MORVANTELO_SERVICE_URL", m_service->process().baseUrl().toUtf8());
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
    for (const QString &title : {name, QStringLiteral("Not mailed")})
        addRecipe(a, title);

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

// Both recipes are synchronized, so the service holds both; a link written by hand for the one
// that was not mailed is answered as a key that names nothing.
void TestRecipeMail::onlyTheMailedRecipeIsLinked()
{
    const QString account = m_service->newAccount(kPassword);
    RecordingAlerts alerts;
    RecordingMailComposer composer;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, kPassword));
    const int mailed = addRecipe(a, QStringLiteral("Mailed soup"))->primaryKey();
    const int kept = addRecipe(a, QStringLiteral("Kept soup"))->primaryKey();
    QCOMPARE(a.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    const QString unknown = linkAnswers(account, deviceA, kept + mailed + 100);
    QVERIFY2(unknown.startsWith(QLatin1String("404 ")), qPrintable(unknown));
    QCOMPARE(linkAnswers(account, deviceA, mailed), unknown);

    QVERIFY(mail(a, QStringLiteral("Mailed soup")));
    QTRY_COMPARE_WITH_TIMEOUT(composer.uris.size(), 1, 30000);
    QCOMPARE(alerts.sheets.size(), 1);
    const std::optional<QString> key = recipeKeyFromLink(composer.appLink(0));
    QVERIFY(key);
    const std::optional<WebServices::Page> download = WebServices::getPage(ProductSite::recipeDownload(*key));
    QVERIFY(download);
    QCOMPARE(download->status, 200);
    QVERIFY(download->body.contains("<Name>Mailed soup</Name>"));
    QVERIFY(linkAnswers(account, deviceA, mailed).startsWith(QLatin1String("200 ")));
    QCOMPARE(linkAnswers(account, deviceA, kept), unknown);
    // Mailing a recipe is sharing it.
    QCOMPARE(a.count("SELECT SharedDate > 0 FROM Recipes WHERE RecipeName = 'Mailed soup'"), 1);
    QCOMPARE(a.count("SELECT SharedDate FROM Recipes WHERE RecipeName = 'Kept soup'"), 0);
}

void TestRecipeMail::unshareableRecipeIsNotMailed_data()
{
    QTest::addColumn<QString>("preparation");
    QTest::addColumn<bool>("ingredient");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("no ingredient") << "Simmer." << false << Resource::Form_IntroduceIngredient();
    QTest::newRow("no preparation") << "" << true << Resource::Form_IntroducePreparation();
    QTest::newRow("neither") << "" << false << Resource::Form_IntroduceIngredientPreparation();
    // The program counts it as a preparation; the service does not, and says so.
    QTest::newRow("a preparation of blanks") << "   " << true << "The recipe needs a preparation to be shared";
}

// The upload goes through, but a recipe that cannot be shared has no link to mail: the sheet says
// why, as the Share tile's does, and no mail is composed.
void TestRecipeMail::unshareableRecipeIsNotMailed()
{
    QFETCH(QString, preparation);
    QFETCH(bool, ingredient);
    QFETCH(QString, sheet);
    const QString account = m_service->newAccount(kPassword);
    RecordingAlerts alerts;
    RecordingMailComposer composer;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, kPassword));
    const int id = addRecipe(a, QStringLiteral("Half a soup"), preparation, ingredient)->primaryKey();

    RecipeSharingController *sharing = mail(a, QStringLiteral("Half a soup"));
    QVERIFY(sharing);
    QTRY_VERIFY_WITH_TIMEOUT(!sharing->sendRecipeMailTaskThread() && !sharing->sharingHeaderView(), 30000);
    QTRY_COMPARE(alerts.sheets.size(), 1);
    QCOMPARE(alerts.sheets.first().message, sheet);
    QCOMPARE(alerts.sheets.first().button, Resource::Form_OK());
    QVERIFY(composer.uris.isEmpty());
    QCOMPARE(names(a), QStringLiteral("Half a soup:0"));
    QCOMPARE(a.count("SELECT SharedDate FROM Recipes"), 0);
    QVERIFY(linkAnswers(account, deviceA, id).startsWith(QLatin1String("404 ")));
}

void TestRecipeMail::conflictIsAnsweredInThePrompt_data()
{
    QTest::addColumn<bool>("deletedThere");
    QTest::addColumn<bool>("changedHere");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("mailed");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("onA");
    QTest::addColumn<QString>("onB"); // once B synchronized after the mail
    const QString notUploaded = Resource::Form_MailRecipeNotUploaded();
    QTest::newRow("keep this computer's, after a long look")
        << false << true << 0 << 4000 << true << QString() << "Soup by A:0"
        << "Soup by A:0";
    QTest::newRow("keep the server's") << false << true << 1 << 0 << true << QString() << "Soup by B:0"
                                       << "Soup by B:0";
    // The service holds another copy under the recipe's key, so links to it would not show this one.
    QTest::newRow("skip") << false << true << 2 << 0 << false << notUploaded << "Soup by A:1"
                          << "Soup by B:0";
    QTest::newRow("cancel") << false << true << 3 << 0 << false << notUploaded << "Soup by A:1"
                            << "Soup by B:0";
    QTest::newRow("skip against the deletion")
        << true << true << 2 << 0 << false << notUploaded << "Soup by A:1" << QString();
    QTest::newRow("keep it against the deletion") << true << true << 0 << 0 << true << QString() << "Soup by A:0"
                                                  << "Soup by A:0";
    QTest::newRow("delete it here") << true << true << 1 << 0 << false << QString() << QString() << QString();
    // The mail marks the recipe changed before it goes up, so a recipe deleted elsewhere is asked
    // about rather than deleted here and mailed as a dead link.
    QTest::newRow("deleted there, unchanged here: keep it") << true << false << 0 << 0 << true << QString() << "Soup:0"
                                                            << "Soup:0";
    QTest::newRow("deleted there, unchanged here: delete it")
        << true << false << 1 << 0 << false << QString() << QString() << QString();
}

// The recipe changed on both computers, or changed here and deleted on the other, before this one
// mailed it.
void TestRecipeMail::conflictIsAnsweredInThePrompt()
{
    QFETCH(bool, deletedThere);
    QFETCH(bool, changedHere);
    QFETCH(int, answer);
    QFETCH(int, holdMs);
    QFETCH(bool, mailed);
    QFETCH(QString, sheet);
    QFETCH(QString, onA);
    QFETCH(QString, onB);
    const QString account = m_service->newAccount(kPassword);
    RecordingAlerts alerts;
    RecordingMailComposer composer;
    SyncComputer a(deviceA);
    SyncComputer b(deviceB);
    makeSoupConflict(a, b, account, alerts, deletedThere, changedHere);
    if (QTest::currentTestFailed())
        return;
    const QString nameHere = changedHere ? QStringLiteral("Soup by A") : QStringLiteral("Soup");
    QCOMPARE(a.count("SELECT ModifiedSinceSync FROM Recipes"), changedHere ? 1 : 0);
    const qsizetype sheetsBefore = alerts.sheets.size();

    PromptAnswerer answerer({answer}, answer == 0 && !deletedThere
                                          ? QStringLiteral(MVT_BINARY_DIR "/screenshots/recipe-mail-prompt.png")
                                          : QString());
    answerer.holdMs = holdMs;
    RecipeSharingController *sharing = mail(a, nameHere);
    QVERIFY(sharing);
    QTRY_VERIFY_WITH_TIMEOUT(!sharing->sendRecipeMailTaskThread() && !sharing->sharingHeaderView(), 30000);
    const QString question =
        deletedThere ? Resource::format(Resource::Form_RecipeIPhoneModifiedServerDeleted(), {nameHere}) + '|' +
                           Resource::Form_RemainIPhoneVersion() + '|' + Resource::Form_Delete()
                     : Resource::format(Resource::Form_RecipeModifiedInBothSides(), {nameHere}) + '|' +
                           Resource::Form_RemainIPhoneVersion() + '|' + Resource::Form_RemainServerVersion();
    QCOMPARE(answerer.asked, QStringList{question});
    // Both links of every mail composed show the copy this computer now holds.
    for (int mail = 0; mail < composer.uris.size(); ++mail)
        QCOMPARE(linksOfMail(composer, mail, onA.section(QLatin1Char(':'), 0, 0)),
                 QStringLiteral("200 shows it|200 shows it|"));
    QCOMPARE(composer.uris.size(), mailed ? 1 : 0);
    QTRY_COMPARE(alerts.sheets.size(), sheetsBefore + (sheet.isEmpty() ? 0 : 1));
    if (!sheet.isEmpty())
        QCOMPARE(alerts.sheets.last().message, sheet);
    QCOMPARE(a.count("SELECT COUNT(*) FROM Recipes WHERE SharedDate > 0"), mailed ? 1 : 0);
    // The subject shows the name the screen shows, whichever version was kept.
    if (mailed)
        QCOMPARE(composer.field(0, QStringLiteral("subject")), RecipeLinkMail::subjectFor(nameHere, account));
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

// The keyring that holds the saved password is locked: E-mail starts nothing, sends nothing and
// says so; once it is unlocked, the mail goes out.
void TestRecipeMail::lockedKeyringSendsNothing()
{
    const QString account = m_service->newAccount(kPassword);
    RecordingAlerts alerts;
    RecordingMailComposer composer;
    SyncComputer a(deviceA);
    QVERIFY(a.launch(account, kPassword));
    addRecipe(a, QStringLiteral("Soup"));
    QCOMPARE(a.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    ScriptedSite site(ScriptedSite::envelope("false||The account name or the password is wrong|"));
    qputenv("MORVANTELO_SERVICE_URL", site.baseUrl().toUtf8());
    a.secrets().locked = true;
    const qsizetype sheetsBefore = alerts.sheets.size();

    QVERIFY(!mail(a, QStringLiteral("Soup")));
    QTest::qWait(200);
    QCOMPARE(alerts.sheets.size(), sheetsBefore + 1);
    QCOMPARE(alerts.sheets.last().message, Resource::Form_KeyringUnavailable());
    QCOMPARE(site.connections, 0);
    QVERIFY(composer.uris.isEmpty());
    QCOMPARE(names(a), QStringLiteral("Soup:0"));

    a.secrets().locked = false;
    qputenv("MORVANTELO_SERVICE_URL", m_service->process().baseUrl().toUtf8());
    QVERIFY(mail(a, QStringLiteral("Soup")));
    QTRY_COMPARE_WITH_TIMEOUT(composer.uris.size(), 1, 30000);
    QCOMPARE(linksOfMail(composer, 0, QStringLiteral("Soup")), QStringLiteral("200 shows it|200 shows it|"));
}

// The keyring locks while the user looks at the conflict: the upload of the kept copy is not sent,
// its sheet names the keyring, and no mail is composed.
void TestRecipeMail::keyringLockedDuringThePromptComposesNothing()
{
    const QString account = m_service->newAccount(kPassword);
    RecordingAlerts alerts;
    RecordingMailComposer composer;
    SyncComputer a(deviceA);
    SyncComputer b(deviceB);
    makeSoupConflict(a, b, account, alerts, false, true);
    if (QTest::currentTestFailed())
        return;
    const qsizetype sheetsBefore = alerts.sheets.size();

    PromptAnswerer answerer({0});
    answerer.holdMs = 300;
    QTimer locker;
    QObject::connect(&locker, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget())
            a.secrets().locked = true;
    });
    locker.start(5);
    RecipeSharingController *sharing = mail(a, QStringLiteral("Soup by A"));
    QVERIFY(sharing);
    QTRY_VERIFY_WITH_TIMEOUT(!sharing->sendRecipeMailTaskThread() && !sharing->sharingHeaderView(), 30000);
    QCOMPARE(answerer.asked.size(), 1);
    QTRY_COMPARE(alerts.sheets.size(), sheetsBefore + 1);
    QCOMPARE(alerts.sheets.last().message, Resource::Form_KeyringUnavailable());
    QVERIFY(composer.uris.isEmpty());
    QCOMPARE(names(a), QStringLiteral("Soup by A:1"));
    QCOMPARE(a.count("SELECT SharedDate FROM Recipes"), 0);
    locker.stop();
    a.secrets().locked = false;
    QCOMPARE(b.synchronize(1, alerts), Resource::Form_SynchronizationCompleted());
    QCOMPARE(names(b), QStringLiteral("Soup by B:0"));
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
