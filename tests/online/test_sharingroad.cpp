/*
 * Takes one recipe from a first start of the program to a second one, both inside this test
 * process. The first start signs up through a browser, stores the account, writes the recipe and
 * mails it. The mail then yields a web link, which is opened in a browser, and an app link, which
 * is handed to the second start. Both starts use the same service and alert recorder but have
 * their own folders and secret stores. Each stage needs what the one before it left behind, so
 * their order is fixed.
 */
#include "BrowserScript.h"
#include "MemorySecretStore.h"
#include "RecordingAlerts.h"
#include "RecordingMailComposer.h"
#include "Screenshots.h"
#include "app/ProgramLaunch.h"
#include "app/RecipeLinkImport.h"
#include "app/ScreenTable.h"
#include "online/AccountSettings.h"
#include "online/RecipeSharingController.h"
#include "platform/RecordingUrlOpener.h"
#include "recipes/IngredientTableModel.h"
#include "recipes/ListScreenChecks.h"
#include "recipes/RecipeListView.h"
#include "recipes/RecipeRows.h"
#include "recipes/RecipeTextView.h"
#include "recipes/RecipeView.h"
#include "service/ServiceProcess.h"
#include "shell/DSClickableURLTextField.h"
#include "shell/HeaderTile.h"
#include "shell/HeaderView.h"
#include "shell/HoverBorderButton.h"
#include "shell/MasterView.h"
#include "shell/StartUpWindowController.h"
#include "sync/RecipeLinks.h"
#include "texts/Resource.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace mvt;

namespace {
// A data folder and a private runtime folder for one start of the program.
struct Computer
{
    Computer()
    {
        // The XDG rules want the runtime folder to be accessible to its owner alone, which is mode
        // 0700, and Qt checks this when it looks the folder up.
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void use() const
    {
        // The environment belongs to the whole process, so the latest call wins. It has to come
        // before the ProgramLaunch that should work in these folders.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }

    // Both folders are deleted with this object, so it must be declared before the launch that
    // uses it and thus outlive it.
    QTemporaryDir data;
    QTemporaryDir runtime;
};

} // namespace

// The road a new user takes to hand a recipe to another computer, clicked through the real main
// window against the reference service.
class TestSharingRoad : public QObject
{
    Q_OBJECT

private slots:
    void newUserMailsARecipeThatAnotherComputerOpens();
};

void TestSharingRoad::newUserMailsARecipeThatAnotherComputerOpens()
{
    const QString missing = test::BrowserScript::missing();
    // Missing browser tools fail the test instead of skipping it, and the text says what is
    // missing.
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QTemporaryDir site;
    test::ServiceProcess service(site.filePath(QStringLiteral("service.db")));
    QVERIFY(service.start());
    // Set before the first start, since the terms page, the upload and the web link in the mail
    // all have to lead to this service.
    qputenv("MORVANTELO_SITE_URL", service.baseUrl().toUtf8());
    RecipeSharingController::setPollIntervals(100, 100);
    Resource::setLanguage(QStringLiteral("en"));
    test::RecordingAlerts alerts;
    test::RecordingMailComposer composer;
    test::RecordingUrlOpener browser;
    UrlOpener::setCurrent(&browser);

    // The program's first start, on a fresh data folder.
    Computer first;
    first.use();
    test::MemorySecretStore secrets;
    ProgramLaunch launch(secrets, QString(), &registerScreens);
    // The spy is connected before start(), so the signal cannot be missed.
    QSignalSpy launched(&launch, &ProgramLaunch::launched);
    // A false return is the expected course here: the start is completed later, and the launched
    // signal reports in its first argument whether it succeeded.
    QVERIFY(!launch.start());
    QVERIFY(launched.wait(20000) && launched.first().first().toBool());
    AppDelegate &app = *launch.delegate();
    QVERIFY(QTest::qWaitForWindowExposed(app.startUpWindow()->mainWindow()));

    // Settings: the terms of use open in the browser, where the user signs up.
    QTest::mouseClick(qobject_cast<MasterView *>(app.currentScreen())->menuSettingsButton(), Qt::LeftButton);
    // The cast gives null if the click led to another screen, so the check below also tests the
    // navigation. The same pattern follows after later clicks.
    auto *settings = qobject_cast<AccountSettings *>(app.currentScreen());
    QVERIFY(settings);
    // A click without a position goes to the middle of the widget, which may lie beyond the end of
    // the text. Four pixels from the left edge at half height hits the link itself.
    QTest::mouseClick(settings->linkLabel(), Qt::LeftButton, {}, QPoint(4, settings->linkLabel()->height() / 2));
    QCOMPARE(browser.opened.size(), 1);
    const QString account = QStringLiteral("new cook");
    const QString password = QStringLiteral("first \"pass\"");
    // The browser gets the address the program asked to open, not one built here, so a wrong link
    // in the settings would fail at this point.
    const QJsonObject signUp =
        test::BrowserScript::browse({QStringLiteral("signup"), browser.opened.first().toString(QUrl::FullyEncoded),
                                     account, password, test::BrowserScript::screenshot("road-sign-up.png")});
    QCOMPARE(signUp.value("answerStatus").toInt(), 200);
    // Signing up took place outside the program, so the same account and password still have to be
    // typed into the settings.
    QTest::keyClicks(settings->inputAccount(), account);
    QTest::keyClicks(settings->inputPassword(), password);
    QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
    QVERIFY(qobject_cast<MasterView *>(app.currentScreen()));

    // A new recipe, written on the recipe screen and saved.
    QTest::mouseClick(qobject_cast<MasterView *>(app.currentScreen())->menuRecipeButton(), Qt::LeftButton);
    auto *list = qobject_cast<RecipeListView *>(app.currentScreen());
    QVERIFY(list);
    QTest::mouseClick(list->newTile()->button(), Qt::LeftButton);
    auto *recipe = qobject_cast<RecipeView *>(app.currentScreen());
    QVERIFY(recipe);
    QVERIFY(QTest::qWaitForWindowExposed(app.startUpWindow()->mainWindow()));
    QTest::mouseClick(recipe->editTile()->button(), Qt::LeftButton);
    // Selecting everything first makes the typed name replace whatever the field already holds.
    recipe->inputRecipeName()->selectAll();
    QTest::keyClicks(recipe->inputRecipeName(), QStringLiteral("Garlic soup"));
    QTest::mouseClick(recipe->addIngredientButton(), Qt::LeftButton);
    // Row 0 exists only after the click on the add button.
    test::typeIntoCell(recipe->ingredientsTableView(), 0, IngredientTableModel::QuantityColumn, QStringLiteral("6"));
    test::typeIntoCell(recipe->ingredientsTableView(), 0, IngredientTableModel::NameColumn,
                       QStringLiteral("garlic cloves"));
    recipe->prepTextView()->setFocus();
    QTest::keyClicks(recipe->prepTextView(), QStringLiteral("Simmer the garlic."));
    QTest::mouseClick(recipe->saveTile()->button(), Qt::LeftButton);
    QVERIFY(!recipe->isEditing());

    // E-mail: the upload runs under the activity header, then the mail is composed.
    QTest::mouseClick(recipe->mailTile()->button(), Qt::LeftButton);
    QVERIFY(!recipe->headerView()->isVisible());
    QVERIFY(test::saveScreenshot(app.startUpWindow()->mainWindow(), QStringLiteral("road-recipe-mailing")));
    // The mail follows the upload, so one recorded mail also means that the upload has ended. The
    // longer limit leaves time for the service.
    QTRY_COMPARE_WITH_TIMEOUT(composer.uris.size(), 1, 30000);
    QTRY_VERIFY(recipe->headerView()->isVisible());
    // value(0) gives a default sheet for an empty list, so the message can be built even when
    // there is nothing to report.
    QVERIFY2(alerts.sheets.isEmpty(), qPrintable(alerts.sheets.value(0).message));
    const QString appLink = composer.appLink(0);
    // Checked on the sender's side, so that a malformed link fails here and not as an import that
    // runs into its time limit.
    QVERIFY(recipeKeyFromLink(appLink));

    // The mail's web link, opened in a browser: the recipe as it was typed, without the estimates
    // that were never entered.
    const QStringList body = composer.field(0, QStringLiteral("body")).split(QLatin1Char('\n'));
    // The web link is the last line of the body: with three lines, size() - 1 is index 2. Text
    // added after the link in the mail would break this.
    const QString webLink = body.value(body.size() - 1);
    QVERIFY2(webLink.startsWith(service.baseUrl()), qPrintable(webLink));
    const QJsonObject page = test::BrowserScript::browse(
        {QStringLiteral("show"), webLink, test::BrowserScript::screenshot("road-recipe-page.png")});
    QCOMPARE(page.value("status").toInt(), 200);
    QCOMPARE(page.value("heading").toString(), QStringLiteral("Garlic soup"));
    const QString text = page.value("text").toString();
    QVERIFY2(text.contains(QStringLiteral("garlic cloves")), qPrintable(text));
    for (const char *estimate : {"Servings", "Preparation time", "Calories per serving"})
        QVERIFY2(!text.contains(QLatin1String(estimate)), qPrintable(text));

    // The link opened by a start of the program on another computer's data folder; the recipe is in
    // its recipe list.
    Computer second;
    // The first program is still alive, so both folders are switched before the second one is
    // built, to keep their files apart.
    second.use();
    // A separate store, and no account is entered on this side: the link alone has to be enough to
    // receive the recipe.
    test::MemorySecretStore otherSecrets;
    ProgramLaunch other(otherSecrets, appLink, &registerScreens);
    QSignalSpy otherLaunched(&other, &ProgramLaunch::launched);
    QVERIFY(!other.start());
    QVERIFY(otherLaunched.wait(20000) && otherLaunched.first().first().toBool());
    AppDelegate &otherApp = *other.delegate();
    // The importer is reached through the delegate, so it can be watched only once the launch is
    // over; the import is expected to end after that.
    QSignalSpy imported(otherApp.linkImport(), &RecipeLinkImport::importEnded);
    QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, 30000);
    // The recorder serves both starts. It was still empty after the mail was composed, so the last
    // sheet comes from the second start.
    QCOMPARE(alerts.sheets.last().message, Resource::Form_RecipeLoaded());
    QVERIFY(QTest::qWaitForWindowExposed(otherApp.startUpWindow()->mainWindow()));
    QTest::mouseClick(qobject_cast<MasterView *>(otherApp.currentScreen())->menuRecipeButton(), Qt::LeftButton);
    list = qobject_cast<RecipeListView *>(otherApp.currentScreen());
    QVERIFY(list);
    // The data folder was new, so the imported recipe must be the only row, and a double import
    // would fail here too.
    QCOMPARE(test::columnTexts(list->model(), RecipeRows::NameColumn), QStringList{QStringLiteral("Garlic soup")});
    test::clickCell(list->tableView(), 0, RecipeRows::NameColumn);
    recipe = qobject_cast<RecipeView *>(otherApp.currentScreen());
    QVERIFY(recipe);
    QCOMPARE(recipe->prepTextView()->toPlainText(), QStringLiteral("Simmer the garlic."));
    QCOMPARE(recipe->ingredients()->rowCount(), 1);
    QVERIFY(test::saveScreenshot(otherApp.startUpWindow()->mainWindow(), QStringLiteral("road-recipe-received")));
    // The recorder is a local object, so the program-wide pointer to it is cleared before it goes
    // out of scope.
    UrlOpener::setCurrent(nullptr);
}

QTEST_MAIN(TestSharingRoad)
#include "test_sharingroad.moc"
