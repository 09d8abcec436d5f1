/*
 * Drives the synchronization screen against one service process and one account, both set up in
 * initTestCase and shared by the tests. The tests launch their own SyncComputer on that account.
 * One walks from the main menu through a complete run and back, one compares widget positions with
 * expected frames, and one builds the screen with a connection check that answers no. Progress and
 * completion arrive through the event loop, so the run is followed by polling rather than by fixed
 * waits.
 */
#include "SyncComputer.h"
#include "shell/Frame.h"
#include "shell/HoverBorderButton.h"
#include "shell/MasterView.h"
#include "store/Recipe.h"
#include "texts/Resource.h"

#include <QMessageBox>
#include <QtTest>

using namespace mvt;
using namespace mvt::test;

namespace {
const QString password = QStringLiteral("secret pass");

// Gives the path of a named picture below the build directory. The folder is made first because
// saving an image does not create missing folders; mkpath() also succeeds when it is already
// there.
QString screenshot(const char *name)
{
    QDir().mkpath(QStringLiteral(MVT_BINARY_DIR "/screenshots"));
    return QStringLiteral(MVT_BINARY_DIR "/screenshots/") + QLatin1String(name);
}

// Returns the first message box on screen, or null when there is none. Boxes that exist but are
// hidden are passed over, so a caller can poll this until a sheet appears.
QMessageBox *visibleMessageBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}
} // namespace

// The synchronization screen as a user reaches and works it: from the main menu, through the real
// main window, clicked.
class TestSyncScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void roadFromMainMenuThroughRun();
    void framesAtSmallestWindow();
    void offlineShowsSheetAndStartsNothing();

private:
    std::unique_ptr<TestService> m_service;
    QString m_account;
};

void TestSyncScreen::initTestCase()
{
    m_service = std::make_unique<TestService>();
    QVERIFY(m_service->process().start());
    m_account = m_service->newAccount(password);
    // One progress text is compared with a literal English sentence, so the language is fixed
    // before any test runs.
    Resource::setLanguage(QStringLiteral("en"));
}

void TestSyncScreen::cleanupTestCase()
{
    QVERIFY(m_service->process().terminate());
}

void TestSyncScreen::roadFromMainMenuThroughRun()
{
    SyncOptionsView::setStepInterval(150);
    SyncComputer computer(QStringLiteral("A1A1A1A1A1A1"));
    QVERIFY(computer.launch(m_account, password));
    // Each new recipe is reached as the last of the list, so it has to be named before the next
    // one is added.
    for (int k = 1; k <= 7; ++k) {
        computer.store().addRecipe();
        computer.store().recipes()->last()->setRecipeName(QStringLiteral("Recipe %1").arg(k));
        computer.store().recipes()->last()->unloadData();
    }
    AppDelegate &app = computer.app();
    auto *menu = qobject_cast<MasterView *>(app.currentScreen());
    QVERIFY(menu);
    HoverBorderButton *syncTile = nullptr;
    // The tile is found by its accessible name in the current language, not by its position.
    // Without a match syncTile stays null and the check below ends the test before the click.
    for (auto *button : menu->findChildren<HoverBorderButton *>()) {
        if (button->accessibleName() == Resource::Form_Synchronize())
            syncTile = button;
    }
    QVERIFY(syncTile);
    QTest::mouseClick(syncTile, Qt::LeftButton);
    auto *screen = qobject_cast<SyncOptionsView *>(app.currentScreen());
    QVERIFY(screen);
    QVERIFY(QTest::qWaitForWindowExposed(screen));

    // The scope buttons: each names its scope and is the only one on.
    const struct
    {
        QPushButton *button;
        QString name;
        // The value syncOption() must give after the click. The entry with 0, for both kinds,
        // comes last, so the run started after the loop has that scope.
        int scope;
    } scopes[] = {{screen->syncRecipesButton(), Resource::Form_Recipes(), 1},
                  {screen->syncListsButton(), Resource::Form_ShoppingLists(), 2},
                  {screen->syncAllButton(), Resource::Form_RecipesAndShoppingList(), 0}};
    QVERIFY(screen->syncAllButton()->isChecked());
    QCOMPARE(screen->syncLabel()->text(), Resource::Form_RecipesAndShoppingList());
    for (const auto &scope : scopes) {
        QTest::mouseClick(scope.button, Qt::LeftButton);
        QCOMPARE(screen->syncLabel()->text(), scope.name);
        QCOMPARE(screen->syncOption(), scope.scope);
        for (const auto &other : scopes)
            QCOMPARE(other.button->isChecked(), other.button == scope.button);
    }

    QTest::mouseClick(screen->syncButton(), Qt::LeftButton);
    // Nothing waits between the click and these checks, so handling the click must itself have
    // switched the screen to its running state.
    QVERIFY(screen->running());
    QVERIFY(!screen->headerView()->backButton()->isEnabled());
    QVERIFY(!screen->syncButton()->isEnabled());
    QVERIFY(screen->syncAllButton()->isHidden());
    QVERIFY(screen->progressBar());
    QCOMPARE(screen->progressBar()->geometry(), flipToQt(50, 40, 300, 20, 200));
    QTRY_VERIFY_WITH_TIMEOUT(!screen->progressLabel()->text().isEmpty(), 20000);
    // The first text seen counts 5 of 7, and the bar shows the same share as a whole percentage: 5
    // * 100 / 7 = 71.4, read as 71.
    QCOMPARE(screen->progressLabel()->text(), QStringLiteral("Sending 5 of 7 Recipes"));
    QCOMPARE(screen->progressBar()->value(), 71);
    QVERIFY(app.startUpWindow()->mainWindow()->grab().save(screenshot("sync-screen-running.png")));
    // Back does nothing while the run goes on.
    QTest::mouseClick(screen->headerView()->backButton(), Qt::LeftButton);
    QCOMPARE(app.currentScreen(), screen);

    QMessageBox *sheet = nullptr;
    // The assignment is part of the polled expression, so sheet ends up holding the box that the
    // successful try found.
    QTRY_VERIFY_WITH_TIMEOUT((sheet = visibleMessageBox()) != nullptr, 30000);
    QCOMPARE(sheet->text(), Resource::Form_SynchronizationCompleted());
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QCOMPARE(screen->progressLabel()->text(), QString());
    QVERIFY(screen->headerView()->backButton()->isEnabled());
    QVERIFY(app.startUpWindow()->mainWindow()->grab().save(screenshot("sync-screen-completed.png")));
    QTest::mouseClick(sheet->buttons().first(), Qt::LeftButton);
    // The bar is expected to be gone once the sheet is answered. The check polls because the
    // removal may need further events.
    QTRY_VERIFY(!screen->progressBar());
    QVERIFY(!screen->syncAllButton()->isHidden());
    QCOMPARE(computer.count("SELECT SUM(ModifiedSinceSync) FROM Recipes"), 0);

    QTest::mouseClick(screen->headerView()->backButton(), Qt::LeftButton);
    QVERIFY(qobject_cast<MasterView *>(app.currentScreen()));
}

void TestSyncScreen::framesAtSmallestWindow()
{
    SyncComputer computer(QStringLiteral("A1A1A1A1A1A1"));
    QVERIFY(computer.launch(m_account, password));
    SyncOptionsView *screen = computer.openSyncScreen();
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    const double w = screen->width();
    const double content = screen->height();
    // The expected frames are written against a height that includes the title bar, which the
    // screen's own height leaves out.
    const double h = content + kTitleBarHeight;
    QCOMPARE(w, 800.0);
    QCOMPARE(screen->headerView()->geometry(), flipToQt(0, h - 106, w, 106, content));
    // At a width of 800 the box runs from 400 - 200 = 200 to 600. The sync button starts at 450
    // and is 150 wide, so it ends at 600 as well. The last argument is 200, the box's height, for
    // the buttons and label placed by the box's own coordinates.
    QCOMPARE(screen->syncOptionsBox()->geometry(), flipToQt(w / 2 - 200, h / 2 - 150, 400, 200, content));
    QCOMPARE(screen->syncLabel()->geometry(), flipToQt(w / 2 - 200, h / 2 + 60, 400, 30, h - 106));
    QCOMPARE(screen->syncButton()->geometry(), flipToQt(w / 2 + 50, h / 2 - 200, 150, 40, h - 106));
    QCOMPARE(screen->syncRecipesButton()->geometry(), flipToQt(50, 130, 300, 40, 200));
    QCOMPARE(screen->syncAllButton()->geometry(), flipToQt(50, 30, 300, 40, 200));
    QCOMPARE(screen->progressLabel()->geometry(), flipToQt(50, 0, 300, 24, 200));
    QCOMPARE(screen->headerView()->viewLabel()->text(), Resource::Form_Synchronize());
    QVERIFY(computer.app().startUpWindow()->mainWindow()->grab().save(screenshot("sync-screen.png")));
}

void TestSyncScreen::offlineShowsSheetAndStartsNothing()
{
    SyncComputer computer(QStringLiteral("A1A1A1A1A1A1"));
    QVERIFY(computer.launch(m_account, password));
    RecordingAlerts alerts;
    // Built by hand so that the connection check can be passed in; this one answers false each
    // time, which leads to the offline sheet.
    SyncOptionsView screen(computer.app().syncEngine(), computer.app().responsesParser(), [] { return false; });
    QTest::mouseClick(screen.syncButton(), Qt::LeftButton);
    QCOMPARE(alerts.sheets.size(), 1);
    QCOMPARE(alerts.sheets.first().message, Resource::Form_InternetConnectionMessage());
    QVERIFY(!screen.running());
    QVERIFY(!screen.progressBar());
    QVERIFY(screen.syncButton()->isEnabled());
    QVERIFY(!computer.app().syncEngine().response());
    alerts.closeSheets();
    // The test never shows this screen, so isVisible() would be false either way. isHidden() tells
    // whether the button itself was hidden.
    QVERIFY(!screen.syncAllButton()->isHidden());
}

QTEST_MAIN(TestSyncScreen)
#include "test_syncscreen.moc"
