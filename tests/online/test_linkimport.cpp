/*
 * Runs the program inside the test process through ProgramLaunch and opens recipe links in it,
 * then checks what reached the database, the alerts and the recipe screen. One service process
 * holds a published recipe for the whole run, while init gives each test its own data and runtime
 * folders. A test that needs a page or an answer of its own points the site address at a
 * ScriptedSite before it launches the program. The event loop then runs until importEnded delivers
 * the new recipe's id, or -1 when the recipe was not available.
 */
#include "MemorySecretStore.h"
#include "PublishedRecipe.h"
#include "RecordingAlerts.h"
#include "Screenshots.h"
#include "ScriptedSite.h"
#include "app/AppDelegate.h"
#include "app/CustomApplication.h"
#include "app/ProgramLaunch.h"
#include "app/RecipeLinkImport.h"
#include "app/ScreenTable.h"
#include "recipes/RecipeView.h"
#include "service/ServiceProcess.h"
#include "store/Database.h"
#include "store/Recipe.h"
#include "store/Statement.h"
#include "sync/RecipeLinks.h"
#include "texts/Resource.h"

#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace mvt;

namespace {

// The built program itself, started as a separate process only by the test of the second start;
// the other tests run the launch code in this process.
const QString kProgram = QStringLiteral(MVT_BINARY_DIR "/src/app/morvantelo");
constexpr char kAccount[] = "sharer";
constexpr char kPassword[] = "shared secret";

// Builds the link from the same account, device and id that initTestCase publishes under, so the
// service can find the recipe it names.
QString sharedLink()
{
    return recipeAppLink(
        getKey(QString::fromUtf8(kAccount), test::PublishedRecipe::device, QString::number(test::PublishedRecipe::id)));
}

} // namespace

// Opening a shared recipe's link: a second start of the program hands it to the running one, or the
// program starts with it; the recipe comes from the reference service.
class TestLinkImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void secondStartWithLinkAddsTheRecipe();
    void unknownKeyIsNotAvailable();
    void pageIsStoredAsTheEditorWouldKeepIt();
    void keyWithSeparatorsMakesNoRequest_data();
    void keyWithSeparatorsMakesNoRequest();
    void linkOfAColdStartIsHandledAfterLaunch();
    void unusableDataFolderFailsTheStart();

private:
    // The program running in this process, as main starts it.
    bool launch(const QString &argument = QString());
    int importedRecipes();

    // Declared before the service, so it is destroyed after it: the service's database file lies
    // in this folder.
    QTemporaryDir m_shared;
    std::unique_ptr<test::ServiceProcess> m_service;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_runtime;
    // Kept for the whole run, unlike the folders and alerts around it, which init replaces for
    // each test.
    test::MemorySecretStore m_secrets;
    std::unique_ptr<test::RecordingAlerts> m_alerts;
    std::unique_ptr<ProgramLaunch> m_launch;
    // Texts passed to the failure reporter, filled through a lambda that captures this object;
    // init empties it.
    QStringList m_failures;
};

void TestLinkImport::initTestCase()
{
    // The sharer's data folder is separate from the one init sets for each test, so the recipe can
    // reach the importing side only through the service.
    qputenv("XDG_DATA_HOME", m_shared.filePath(QStringLiteral("sharer")).toUtf8());
    m_service = std::make_unique<test::ServiceProcess>(m_shared.filePath(QStringLiteral("service.db")));
    QVERIFY(m_service->start());
    QCOMPARE(m_service->addAccount(QString::fromUtf8(kAccount), QString::fromUtf8(kPassword)), 0);
    QVERIFY(test::PublishedRecipe::publish(test::SyncCalls(kAccount, kPassword), m_shared));
}

void TestLinkImport::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    // The runtime folder is meant to be open to its owner alone, and Qt checks for that when it
    // looks the folder up.
    QFile::setPermissions(m_runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
    // A QProcess inherits these variables, so the second start sees the same data folder, runtime
    // folder and site as the program running here.
    qputenv("XDG_RUNTIME_DIR", m_runtime->path().toUtf8());
    qputenv("MORVANTELO_SITE_URL", m_service->baseUrl().toUtf8());
    Resource::setLanguage(QStringLiteral("en"));
    m_alerts = std::make_unique<test::RecordingAlerts>();
    m_failures.clear();
}

void TestLinkImport::cleanup()
{
    // The program goes first, while the recorder of its alerts still exists. Its folders stay
    // until the next init replaces them, so they outlive it too.
    m_launch.reset();
    m_alerts.reset();
}

// Returns true only when the launch finished and reported success. The environment has to be
// complete before the call, as the program starts up in here.
bool TestLinkImport::launch(const QString &argument)
{
    m_launch = std::make_unique<ProgramLaunch>(m_secrets, argument, &registerScreens);
    m_launch->setFailureReporter([this](const QString &text) { m_failures << text; });
    QSignalSpy launched(m_launch.get(), &ProgramLaunch::launched);
    // A value from start is an exit code, meaning the start is already over and no launched signal
    // is worth waiting for.
    if (m_launch->start())
        return false;
    // The wait counts only signals that arrive while it runs, so this relies on launched being
    // emitted from the event loop, after start has returned.
    return launched.wait(20000) && launched.first().first().toBool();
}

// Counts by the published name, so 0 means no import and 2 would reveal a doubled one. A failed
// query gives -1, which no expected count can match.
int TestLinkImport::importedRecipes()
{
    Statement count(m_launch->delegate()->database().handle(), "SELECT COUNT(*) FROM Recipes WHERE RecipeName = ?");
    count.bind(1, test::PublishedRecipe::name);
    return count.next() ? count.columnInt(0) : -1;
}

void TestLinkImport::secondStartWithLinkAddsTheRecipe()
{
    QVERIFY(launch());
    AppDelegate *delegate = m_launch->delegate();
    // Read before the link is opened: an id above it shows that the import made a new recipe
    // instead of reusing an existing number.
    const int lastIdBefore = delegate->database().updateLastId();
    QSignalSpy ended(delegate->linkImport(), &RecipeLinkImport::importEnded);

    QProcess second;
    second.start(kProgram, {sharedLink()});
    // Polling keeps this process's event loop turning, and the running program depends on that
    // loop to take the link. QProcess::waitForFinished would block it.
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // The second process may exit before or after the import ends. Comparing the count accepts a
    // signal that has already arrived, where a plain wait would need another one.
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);

    const int recipeId = ended.first().first().toInt();
    QVERIFY2(recipeId > lastIdBefore, qPrintable(QString::number(recipeId)));
    Statement row(delegate->database().handle(),
                  "SELECT DeviceId, SyncVersion, ModifiedSinceSync, Preparation, Comments, Language, "
                  "EstimatedServing, EstimatedCaloriesServing FROM Recipes WHERE RecipeId = ?");
    row.bind(1, recipeId);
    QVERIFY(row.next());
    // The copy belongs to the importing device, not to the sharer's. With SyncVersion 0 and
    // ModifiedSinceSync 1 it is stored as a local change that has not been synchronized.
    QCOMPARE(row.columnText(0), delegate->deviceIdentifier());
    QVERIFY(row.columnText(0) != test::PublishedRecipe::device);
    QCOMPARE(row.columnInt(1), 0);
    QCOMPARE(row.columnInt(2), 1);
    QCOMPARE(row.columnText(3), QStringLiteral("Boil\nthen stir"));
    QCOMPARE(row.columnText(4), QStringLiteral("Hot\nor cold"));
    QCOMPARE(row.columnText(5), QStringLiteral("es"));
    QCOMPARE(row.columnInt(6), 4);
    QCOMPARE(row.columnInt(7), 250);
    QCOMPARE(importedRecipes(), 1);

    Statement ingredients(delegate->database().handle(),
                          "SELECT IngredientName, Quantity, DeviceId FROM RecipeIngredients WHERE RecipeId = ? "
                          "ORDER BY rowid");
    ingredients.bind(1, recipeId);
    QStringList found;
    // Each ingredient becomes name=quantity@device, so an empty quantity shows as nothing between
    // the two signs, as in "Salt & pepper=@" followed by the device.
    while (ingredients.next())
        found << ingredients.columnText(0) + '=' + ingredients.columnText(1) + '@' + ingredients.columnText(2);
    const QString device = delegate->deviceIdentifier();
    QCOMPARE(found, (QStringList{"Leek=2@" + device, "Salt & pepper=@" + device}));
    // The photo is a file in the data folder, named after the new id and this device, and has to
    // match the published bytes exactly.
    QFile photo(m_data->filePath(QStringLiteral("Morvantelo/") + *LocalStore::photoFileName(recipeId, device)));
    QVERIFY(photo.open(QIODevice::ReadOnly));
    QCOMPARE(photo.readAll(), test::PublishedRecipe::photo);

    QCOMPARE(m_alerts->panels.size(), 1);
    QCOMPARE(m_alerts->panels.first().title, Resource::Form_LoadRecipe());
    QCOMPARE(m_alerts->sheets.size(), 1);
    QCOMPARE(m_alerts->sheets.first().message, Resource::Form_RecipeLoaded());
    QCOMPARE(m_alerts->sheets.first().button, Resource::Form_OK());
    QCOMPARE(m_alerts->sheets.first().style, Alerts::Style::Informational);
    // Once the import has ended, no download may be left connected.
    QVERIFY(!delegate->linkImport()->connectedDownloadRecipe());
}

void TestLinkImport::unknownKeyIsNotAvailable()
{
    QVERIFY(launch());
    QSignalSpy ended(m_launch->delegate()->linkImport(), &RecipeLinkImport::importEnded);
    // Hands the link straight to the delegate, the entry point within the program, so no second
    // process is needed. The key is well formed but its account does not exist.
    m_launch->delegate()->handleGetURLEvent(
        recipeAppLink(getKey(QStringLiteral("nobody"), test::PublishedRecipe::device, QStringLiteral("42"))));
    QVERIFY(ended.wait(20000));
    QCOMPARE(ended.first().first().toInt(), -1);
    QCOMPARE(m_alerts->sheets.size(), 1);
    QCOMPARE(m_alerts->sheets.first().message, Resource::Form_RecipeNotAvailable());
    QCOMPARE(importedRecipes(), 0);
}

// A page the reference service would never serve: an empty and a repeated category, and estimates
// no recipe editor could hold.
void TestLinkImport::pageIsStoredAsTheEditorWouldKeepIt()
{
    // Only the 4 servings are to survive: the preparation time has twenty digits, more than a
    // 64-bit integer holds, and the 40000 calories are dropped as well. Of the three categories,
    // one "x" remains.
    const QByteArray page = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Recipe><Name>Odd soup</Name><IngList>"
                            "<Ing><Name>Salt</Name><Qty/></Ing></IngList><Prep>Boil</Prep><Comments/>"
                            "<EstServ>4</EstServ><EstPrepTime>99999999999999999999</EstPrepTime>"
                            "<EstCalServ>40000</EstCalServ><Img/><Info><Categories><Cat></Cat><Cat>x</Cat><Cat>x</Cat>"
                            "</Categories><Lng>en</Lng><SharedDate/></Info></Recipe>";
    test::ScriptedSite site("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                            QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    // Replaces the address set by init, and has to come before the launch.
    qputenv("MORVANTELO_SITE_URL", site.baseUrl().toUtf8());
    QVERIFY(launch());
    AppDelegate *delegate = m_launch->delegate();
    QSignalSpy ended(delegate->linkImport(), &RecipeLinkImport::importEnded);
    delegate->handleGetURLEvent(sharedLink());
    QVERIFY(ended.wait(20000));
    const int recipeId = ended.first().first().toInt();
    QVERIFY2(recipeId > 0, qPrintable(QString::number(recipeId)));

    delegate->store().inspectRecipesList();
    int index = -1;
    // The recipe screen is opened by position in the list, not by primary key, so the id from the
    // import is first turned into an index.
    for (int k = 0; k < delegate->store().recipes()->size(); ++k) {
        if (delegate->store().recipes()->at(k)->primaryKey() == recipeId)
            index = k;
    }
    QVERIFY(index >= 0);
    delegate->changeViewWithTag(RecipeView::kViewTag, 0, index);
    auto *screen = qobject_cast<RecipeView *>(delegate->currentScreen());
    QVERIFY(screen);
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    QVERIFY(test::saveScreenshot(screen->window(), QStringLiteral("link-import-odd-page")));
    QCOMPARE(screen->inputRecipeName()->text(), QStringLiteral("Odd soup"));
    QCOMPARE(screen->inputCategory()->text(), QStringLiteral("x"));
    QCOMPARE(screen->inputEstServings()->text(), QStringLiteral("4"));
    QCOMPARE(screen->inputEstPrepTime()->text(), QString());
    QCOMPARE(screen->inputEstCalServing()->text(), QString());

    // In SQLite, joining with NULL makes the whole text NULL, so "4|||x" also proves that both
    // dropped estimates are stored as empty text. A kept duplicate would end it in "x,x".
    Statement row(delegate->database().handle(),
                  "SELECT EstimatedServing || '|' || EstimatedPreparationTime || '|' || EstimatedCaloriesServing || "
                  "'|' || (SELECT group_concat(CategoryName, ',') FROM RecipeCategories WHERE RecipeId = ?1) "
                  "FROM Recipes WHERE RecipeId = ?1");
    row.bind(1, recipeId);
    QVERIFY(row.next());
    QCOMPARE(row.columnText(0), QStringLiteral("4|||x"));
}

void TestLinkImport::keyWithSeparatorsMakesNoRequest_data()
{
    const QString key = getKey(QString::fromUtf8(kAccount), test::PublishedRecipe::device, QStringLiteral("42"));
    QTest::addColumn<QString>("link");
    // Five characters are replaced by five (8 + 5 = 13), and in the next row seven by seven (8 + 7
    // = 15). The key keeps its length, so only the separators can be the reason to refuse it.
    QTest::newRow("ampersand") << recipeAppLink(key.left(8) + "&x=y/" + key.mid(13));
    QTest::newRow("slash") << recipeAppLink(key.left(8) + "/../../" + key.mid(15));
    QTest::newRow("no key") << "morvantelo:////morvantelo/recipes;recipe";
}

void TestLinkImport::keyWithSeparatorsMakesNoRequest()
{
    QFETCH(QString, link);
    // Would answer a request if one came; the test looks at the number of connections, not at this
    // answer.
    test::ScriptedSite site("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    qputenv("MORVANTELO_SITE_URL", site.baseUrl().toUtf8());
    QVERIFY(launch());
    // Has to be set before the link is handled. Qt Test also fails the test if the announced
    // warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Ignored a link")));
    m_launch->delegate()->handleGetURLEvent(link);
    QVERIFY(!m_launch->delegate()->linkImport()->connectedDownloadRecipe());
    // Leaves a request made by mistake time to reach the site before the connections are counted.
    QTest::qWait(200);
    QCOMPARE(site.connections, 0);
    QVERIFY(m_alerts->panels.isEmpty());
    QVERIFY(m_alerts->sheets.isEmpty());
}

void TestLinkImport::linkOfAColdStartIsHandledAfterLaunch()
{
    // Does not use launch(), because the state between start and launched has to be examined.
    m_launch = std::make_unique<ProgramLaunch>(m_secrets, sharedLink(), &registerScreens);
    QSignalSpy launched(m_launch.get(), &ProgramLaunch::launched);
    QVERIFY(!m_launch->start());
    // Nothing is imported before the launch has finished: there is no store yet to import into.
    QVERIFY(!m_launch->delegate()->linkImport());
    QVERIFY(launched.wait(20000));
    // The import object exists only from here on, so the spy cannot be set earlier. The download
    // still being connected shows that the end has not been missed.
    QSignalSpy ended(m_launch->delegate()->linkImport(), &RecipeLinkImport::importEnded);
    QVERIFY(m_launch->delegate()->linkImport()->connectedDownloadRecipe());
    QVERIFY(ended.wait(20000));
    QVERIFY(ended.first().first().toInt() > 0);
    QCOMPARE(importedRecipes(), 1);
    QCOMPARE(m_alerts->sheets.first().message, Resource::Form_RecipeLoaded());
}

void TestLinkImport::unusableDataFolderFailsTheStart()
{
    // A plain file under the data folder's name makes it impossible to create that folder.
    QFile blocker(m_data->filePath(QStringLiteral("Morvantelo")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_launch = std::make_unique<ProgramLaunch>(m_secrets, sharedLink(), &registerScreens);
    m_launch->setFailureReporter([this](const QString &text) { m_failures << text; });
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Cannot create the data folder")));
    // The failure comes back from start itself as exit code 1, so there is no launched signal to
    // wait for; the reporter has been called once by then.
    QCOMPARE(m_launch->start(), std::optional<int>(1));
    QCOMPARE(m_failures.size(), 1);
    QVERIFY2(m_failures.first().startsWith(QStringLiteral("Cannot create the data folder")),
             qPrintable(m_failures.first()));
    QVERIFY(!m_launch->delegate());
}

int main(int argc, char **argv)
{
    // Written out instead of using QTEST_MAIN, which would create a plain QApplication. The
    // application is declared first so that it outlives the test object.
    CustomApplication application(argc, argv);
    TestLinkImport test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_linkimport.moc"
