#include "RecordingAlerts.h"
#include "Screenshots.h"
#include "ScriptedSite.h"
#include "online/ActivityIndicator.h"
#include "online/RecipeSharingController.h"
#include "recipes/RecipeScreenFixture.h"
#include "recipes/RecipeView.h"
#include "service/DatabaseReader.h"
#include "service/ServiceProcess.h"
#include "shell/HeaderView.h"
#include "store/InternalDate.h"
#include "store/Option.h"
#include "store/Statement.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace mvt;

namespace {
// The ampersand, space and double quotes must reach the service unchanged. If one were lost or
// badly escaped on the way, the log-in would no longer match the account made in initTestCase()
// and a share would be refused.
constexpr char kAccount[] = "cook & co";
constexpr char kPassword[] = "pan \"salt\"";
} // namespace

// The recipe screen's Share tile against the reference service: what is sent, what the sheet says
// and when the recipe counts as shared.
class TestRecipeShare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void nothingIsSentWithoutWhatAShareNeeds_data();
    void nothingIsSentWithoutWhatAShareNeeds();
    void completeRecipeIsSharedAndDated();
    void headerComesBackWhileTheAnswerIsOpen();
    void refusedShareLeavesTheDate_data();
    void refusedShareLeavesTheDate();
    void silentServiceIsGivenUpAtTheLastCheck();

private:
    // A recipe with the given ingredients and preparation, shown on the recipe screen.
    RecipeView *openRecipe(const QString &name, const QStringList &ingredients, const QString &preparation);
    void configure(const QString &account, const QString &password);
    int sharedDate(const QString &name);
    int sharedOnService();
    RecipeSharingController *controller(RecipeView *screen);

    // Members are destroyed in reverse order, so the folder, declared first, outlives the service
    // process that keeps its database in it.
    QTemporaryDir m_dir;
    std::unique_ptr<test::ServiceProcess> m_service;
    std::unique_ptr<test::LaunchedProgram> m_program;
    std::unique_ptr<test::RecordingAlerts> m_alerts;
};

void TestRecipeShare::initTestCase()
{
    // sharedOnService() opens this same path, so the file name has to stay equal in both places.
    m_service = std::make_unique<test::ServiceProcess>(m_dir.filePath(QStringLiteral("service.db")));
    QVERIFY(m_service->start());
    QCOMPARE(m_service->addAccount(QString::fromUtf8(kAccount), QString::fromUtf8(kPassword)), 0);
    // Set on the class and not on one controller, so it holds for the screens of all tests. Short
    // intervals let the 24 checks of the silent service test run out within the five seconds that
    // QTRY_VERIFY waits by default.
    RecipeSharingController::setPollIntervals(50, 50);
}

void TestRecipeShare::init()
{
    // Set again before each start, because an earlier test may have left the address of a scripted
    // site that no longer exists.
    qputenv("MORVANTELO_SERVICE_URL", m_service->baseUrl().toUtf8());
    m_program = std::make_unique<test::LaunchedProgram>();
    QVERIFY(m_program->launched());
    // While this object lives, sheets are recorded instead of being opened, so no test hangs on a
    // message box.
    m_alerts = std::make_unique<test::RecordingAlerts>();
}

void TestRecipeShare::cleanup()
{
    // The program goes first, so a sheet raised while it closes still meets the recorder.
    m_program.reset();
    m_alerts.reset();
}

RecipeView *TestRecipeShare::openRecipe(const QString &name, const QStringList &ingredients, const QString &preparation)
{
    // The preparation is no argument of addRecipe(), so it is set separately, between loadData()
    // and unloadData(), before the recipe screen is opened.
    const std::shared_ptr<Recipe> recipe = m_program->addRecipe(name, ingredients, {QStringLiteral("Soups")});
    recipe->loadData();
    recipe->setPreparation(preparation);
    recipe->unloadData();
    m_program->store().inspectRecipesList();
    m_program->app().changeViewWithTag(RecipeView::kViewTag, RecipeView::FromRecipesList, 0);
    auto *screen = m_program->screenAs<RecipeView>();
    // Null stands for a wrong current screen as well as for a window that was not exposed in time.
    // Callers check it before they click.
    return screen && QTest::qWaitForWindowExposed(m_program->window()) ? screen : nullptr;
}

void TestRecipeShare::configure(const QString &account, const QString &password)
{
    // Account and password are set on the object options() returns, and updateOptions() must
    // report success. A test that wants a program without an account leaves this call out.
    m_program->app().inspectOptions();
    m_program->app().options()->setUserAccount(account);
    m_program->app().options()->setPassword(password);
    QVERIFY(m_program->app().updateOptions());
}

int TestRecipeShare::sharedDate(const QString &name)
{
    // The name is bound and not pasted into the SQL, since one test uses a name with double quotes
    // in it. A missing row gives -1, so comparing with 0 proves both that the recipe exists and
    // that it has no shared date.
    Statement read(m_program->app().database().handle(), "SELECT SharedDate FROM Recipes WHERE RecipeName = ?");
    read.bind(1, name);
    return read.next() ? read.columnInt(0) : -1;
}

int TestRecipeShare::sharedOnService()
{
    const test::DatabaseReader service(m_dir.filePath(QStringLiteral("service.db")));
    // section() keeps what stands before the first semicolon, or the whole text if there is none,
    // so both "3;" and "3" become 3. The count covers the shares of all tests so far, which is why
    // callers compare it with an earlier reading.
    return service.text("SELECT COUNT(*) FROM shared_recipes").section(QLatin1Char(';'), 0, 0).toInt();
}

RecipeSharingController *TestRecipeShare::controller(RecipeView *screen)
{
    // The search covers children at any depth. The controller belongs to the screen and must not
    // be used after the screen is gone.
    return screen->findChild<RecipeSharingController *>();
}

// Each of these ends in its sheet at once: no worker, no activity header, and not one connection to
// the site the service address names.
void TestRecipeShare::nothingIsSentWithoutWhatAShareNeeds_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<bool>("keyringLocked");
    QTest::addColumn<QStringList>("ingredients");
    QTest::addColumn<QString>("preparation");
    QTest::addColumn<QString>("sheet");
    const QStringList leeks{QStringLiteral("2|leeks")};
    QTest::newRow("no ingredient") << true << false << QStringList() << "Boil." << Resource::Form_IntroduceIngredient();
    QTest::newRow("no preparation") << true << false << leeks << "" << Resource::Form_IntroducePreparation();
    QTest::newRow("neither") << true << false << QStringList() << "" << Resource::Form_IntroduceIngredientPreparation();
    QTest::newRow("no account") << false << false << leeks << "Boil." << Resource::Form_AccountMessage();
    // The account and its password were saved; the keyring that holds the password is locked since.
    QTest::newRow("keyring locked") << true << true << leeks << "Boil." << Resource::Form_KeyringUnavailable();
    QTest::newRow("no account, keyring locked") << false << true << leeks << "Boil." << Resource::Form_AccountMessage();
}

void TestRecipeShare::nothingIsSentWithoutWhatAShareNeeds()
{
    QFETCH(bool, configured);
    QFETCH(bool, keyringLocked);
    QFETCH(QStringList, ingredients);
    QFETCH(QString, preparation);
    QFETCH(QString, sheet);
    test::ScriptedSite site(test::ScriptedSite::envelope("true|0|shared"));
    qputenv("MORVANTELO_SERVICE_URL", site.baseUrl().toUtf8());
    if (configured)
        configure(QString::fromUtf8(kAccount), QString::fromUtf8(kPassword));
    m_program->secrets().locked = keyringLocked;
    RecipeView *screen = openRecipe(QStringLiteral("Leek soup"), ingredients, preparation);
    QVERIFY(screen);

    QTest::mouseClick(screen->shareTile()->button(), Qt::LeftButton);
    QCOMPARE(m_alerts->sheets.size(), 1);
    QCOMPARE(m_alerts->sheets.first().message, sheet);
    QCOMPARE(m_alerts->sheets.first().button, Resource::Form_OK());
    QVERIFY(!controller(screen)->sharingHeaderView());
    QVERIFY(!controller(screen)->shareTaskThread());
    QVERIFY(screen->headerView()->isVisible());
    QTest::qWait(100);
    QCOMPARE(site.connections, 0);
    QCOMPARE(sharedDate(QStringLiteral("Leek soup")), 0);
}

void TestRecipeShare::completeRecipeIsSharedAndDated()
{
    configure(QString::fromUtf8(kAccount), QString::fromUtf8(kPassword));
    const int before = sharedOnService();
    RecipeView *screen = openRecipe(QStringLiteral("Leek & potato \"soup\""),
                                    {QStringLiteral("2|leeks"), QStringLiteral("|salt")}, QStringLiteral("Boil."));
    QVERIFY(screen);

    QTest::mouseClick(screen->shareTile()->button(), Qt::LeftButton);
    RecipeSharingController *sharing = controller(screen);
    // These checks follow the click without a wait, because the activity header is only there
    // until the worker has ended.
    QVERIFY(sharing->sharingHeaderView());
    QVERIFY(sharing->sharingHeaderView()->isVisible());
    QVERIFY(!screen->headerView()->isVisible());
    // The activity header has to cover exactly the place of the hidden one. It has no back button,
    // so the user cannot leave the screen through it while the worker runs.
    QCOMPARE(sharing->sharingHeaderView()->geometry(), screen->headerView()->geometry());
    QCOMPARE(sharing->sharingHeaderView()->viewLabel()->text(), Resource::Form_Recipes());
    QVERIFY(!sharing->sharingHeaderView()->backButton());
    QVERIFY(sharing->progressView()->isVisible());
    QVERIFY(sharing->progressView()->isAnimating());
    QCOMPARE(sharing->progressView()->geometry(), QRect(10, 31, 25, 25));
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("recipe-sharing")));

    QTRY_COMPARE(m_alerts->sheets.size(), 1);
    QCOMPARE(m_alerts->sheets.first().message, QStringLiteral("The recipe has been shared"));
    QCOMPARE(m_alerts->sheets.first().style, Alerts::Style::Warning);
    // The sheet can appear before the controller's next check finds the worker ended, so the
    // header needs a wait of its own. Once it is gone, the remaining state is compared directly.
    QTRY_VERIFY(!sharing->sharingHeaderView());
    QVERIFY(screen->headerView()->isVisible());
    QVERIFY(!sharing->shareTaskThread());
    // Today's date goes through the same conversion as the stored one, so the test does not depend
    // on how a date becomes an integer.
    QCOMPARE(sharedDate(QStringLiteral("Leek & potato \"soup\"")),
             InternalDate::initWithEspecifiedDate(QDateTime::currentDateTime()).getDateAsInteger());
    QCOMPARE(sharedOnService(), before + 1);
}

// With the program's own sheet: the answer stays open until the user closes it, while the header,
// and with it every way out of the screen, is back as soon as the worker has ended.
void TestRecipeShare::headerComesBackWhileTheAnswerIsOpen()
{
    // Without the recorder the program opens a real QMessageBox. The later reset in cleanup() then
    // finds an empty pointer and does nothing.
    m_alerts.reset();
    configure(QString::fromUtf8(kAccount), QString::fromUtf8(kPassword));
    RecipeView *screen = openRecipe(QStringLiteral("Leek soup"), {QStringLiteral("2|leeks")}, QStringLiteral("Boil."));
    QVERIFY(screen);

    QTest::mouseClick(screen->shareTile()->button(), Qt::LeftButton);
    RecipeSharingController *sharing = controller(screen);
    QVERIFY(sharing->sharingHeaderView());
    // The QPointer turns null when the box is deleted, which is what the last line of the test
    // waits for.
    QPointer<QMessageBox> sheet;
    // The search is repeated at each try, and the box must also be visible, since it can exist
    // before it is shown.
    QTRY_VERIFY_WITH_TIMEOUT((sheet = m_program->window()->findChild<QMessageBox *>()) && sheet->isVisible(), 10000);
    QCOMPARE(sheet->text(), QStringLiteral("The recipe has been shared"));
    QTRY_VERIFY2(!sharing->sharingHeaderView(), "the activity header waited for the sheet to be closed");
    QVERIFY(sheet->isVisible());
    QVERIFY(screen->headerView()->isVisible());
    QVERIFY(!sharing->shareTaskThread());
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("recipe-shared-sheet")));
    QTest::mouseClick(sheet->buttons().constFirst(), Qt::LeftButton);
    QTRY_VERIFY(!sheet);
}

void TestRecipeShare::refusedShareLeavesTheDate_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("serviceDown");
    QTest::addColumn<QString>("sheet");
    // This request reaches the service, which turns it down; the one in the next row reaches
    // nobody.
    QTest::newRow("wrong password") << "not the password" << false << QString();
    QTest::newRow("no service") << QString::fromUtf8(kPassword) << true
                                << Resource::Form_UnableToProcessServerResponse1() +
                                       Resource::Form_UnableToProcessServerResponse2();
}

void TestRecipeShare::refusedShareLeavesTheDate()
{
    QFETCH(QString, password);
    QFETCH(bool, serviceDown);
    QFETCH(QString, sheet);
    if (serviceDown)
        qputenv("MORVANTELO_SERVICE_URL", "http://127.0.0.1:1");
    configure(QString::fromUtf8(kAccount), password);
    const int before = sharedOnService();
    RecipeView *screen = openRecipe(QStringLiteral("Tea"), {QStringLiteral("1 spoon|leaves")}, QStringLiteral("Pour."));
    QVERIFY(screen);

    QTest::mouseClick(screen->shareTile()->button(), Qt::LeftButton);
    QTRY_COMPARE(m_alerts->sheets.size(), 1);
    const QString shown = m_alerts->sheets.first().message;
    if (sheet.isEmpty()) {
        // The service's own words, whatever they are, not one of the program's.
        QVERIFY(!shown.isEmpty());
        QVERIFY(shown != QStringLiteral("The recipe has been shared"));
    } else {
        QCOMPARE(shown, sheet);
    }
    // Waiting for the header first means the worker has ended, so a wrongly written date would
    // already be there to be read.
    QTRY_VERIFY(!controller(screen)->sharingHeaderView());
    QCOMPARE(sharedDate(QStringLiteral("Tea")), 0);
    QCOMPARE(sharedOnService(), before);
}

// A service that takes the request and never answers: the 24th check cancels the worker and brings
// the header back; the cancelled call still ends in its sheet, and the recipe is not shared.
void TestRecipeShare::silentServiceIsGivenUpAtTheLastCheck()
{
    test::ScriptedSite silent;
    qputenv("MORVANTELO_SERVICE_URL", silent.baseUrl().toUtf8());
    configure(QString::fromUtf8(kAccount), QString::fromUtf8(kPassword));
    RecipeView *screen = openRecipe(QStringLiteral("Tea"), {QStringLiteral("1 spoon|leaves")}, QStringLiteral("Pour."));
    QVERIFY(screen);

    QTest::mouseClick(screen->shareTile()->button(), Qt::LeftButton);
    RecipeSharingController *sharing = controller(screen);
    // The thread is watched through its own QPointer, because the header returns before the
    // cancelled call has ended.
    QPointer<QThread> worker = sharing->shareTaskThread();
    QVERIFY(worker);
    // Proves that the request really went out; otherwise the test could pass without a service
    // that keeps silent.
    QTRY_COMPARE(silent.connections, 1);
    QTRY_VERIFY(!sharing->sharingHeaderView());
    QVERIFY(screen->headerView()->isVisible());
    QCOMPARE(sharing->threadCounter(), 0);
    QTRY_COMPARE(m_alerts->sheets.size(), 1);
    QCOMPARE(m_alerts->sheets.first().message,
             Resource::Form_UnableToProcessServerResponse1() + Resource::Form_UnableToProcessServerResponse2());
    // The thread object must be deleted, not just stopped, before the database is read and
    // cleanup() takes the program down.
    QTRY_VERIFY(!worker);
    QCOMPARE(sharedDate(QStringLiteral("Tea")), 0);
}

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// here as well.
QTEST_MAIN(TestRecipeShare)
#include "test_recipeshare.moc"
