/*
 * Drives AppDelegate's routing without launching it: init() makes a delegate and shows its start
 * window, and the tests then switch screens by tag and look at what reaches the current one.
 * initTestCase() registers the RecordingScreen factories once, and they serve the delegates of all
 * tests. Tag 0, the main menu, is not among them, so a test may cast currentScreen() to
 * RecordingScreen only after switching to a registered tag.
 */
#include "MemorySecretStore.h"
#include "app/AppDelegate.h"
#include "shell/Screen.h"
#include "shell/StartUpWindowController.h"
#include "store/SecretStore.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace mvt;

namespace {

// A screen that records what the controller routed to it.
class RecordingScreen : public Screen
{
public:
    explicit RecordingScreen(int tag) : Screen(tag)
    {
        // observe() ties the count to the time the screen is in use: replacedScreenIsDiscarded
        // checks that a replaced screen no longer counts, though it still exists.
        if (AppDelegate *controller = dynamic_cast<AppDelegate *>(ShellController::instance()))
            observe(controller, &AppDelegate::secundaryWindow, [this] { ++keyLosses; });
    }
    void closeAttachedWindow() override { ++closed; }
    void userAction(int buttonTag) override { actions.append(buttonTag); }
    void cancelSync() override { ++cancelled; }
    int closed = 0;
    int cancelled = 0;
    int keyLosses = 0;
    QList<int> actions;
};

} // namespace

class TestRouting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void switchTable_data();
    void switchTable();
    void mainMenuScreenIsBlack();
    void replacedScreenIsDiscarded();
    void closeChildReachesPopoverScreens_data();
    void closeChildReachesPopoverScreens();
    void userRequestRouting_data();
    void userRequestRouting();
    void popoverKeyLossIsAnnounced();
    void reopenBringsWindowBack();
    void preferredLanguages_data();
    void preferredLanguages();
    void receivedLinksAreKeptForTheImport();

private:
    QColor background() const;

    test::MemorySecretStore m_secrets;
    std::unique_ptr<AppDelegate> m_delegate;
};

void TestRouting::initTestCase()
{
    // The factory's arguments mirror the call: a tag alone, tag and parameter, or tag, origin and
    // parameter. Tags 9 and 10 have a factory for both longer forms, 8 just for the parameter
    // form, 5 and 11 for none; the rows of switchTable rest on this.
    for (int tag : {1, 2, 3, 4, 6, 7})
        StartUpWindowController::registerScreen(tag, [tag]() -> Screen * { return new RecordingScreen(tag); });
    for (int tag : {8, 9, 10})
        StartUpWindowController::registerScreen(tag, [tag](int) -> Screen * { return new RecordingScreen(tag); });
    for (int tag : {9, 10})
        StartUpWindowController::registerScreen(tag, [tag](int, int) -> Screen * { return new RecordingScreen(tag); });
}

void TestRouting::init()
{
    m_delegate = std::make_unique<AppDelegate>(m_secrets);
    m_delegate->showStartUpWindow();
}

void TestRouting::cleanup()
{
    // make_unique builds the new delegate before the assignment in init() drops the old one;
    // without this reset two would exist at the same time.
    m_delegate.reset();
}

QColor TestRouting::background() const
{
    return m_delegate->startUpWindow()->contentArea()->palette().color(QPalette::Window);
}

void TestRouting::switchTable_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("call"); // tag, then param, then origin and param
    QTest::addColumn<int>("expected");
    QTest::newRow("plain 1") << 0 << QList<int>{1} << 1;
    QTest::newRow("plain 7") << 0 << QList<int>{7} << 7;
    // Where expected equals from, the call must leave the screen as it is: no factory is
    // registered for that tag in that form.
    QTest::newRow("5 names no screen") << 2 << QList<int>{5} << 2;
    QTest::newRow("11 names no screen") << 2 << QList<int>{11} << 2;
    QTest::newRow("plain 8 needs a parameter") << 2 << QList<int>{8} << 2;
    QTest::newRow("param 8") << 2 << QList<int>{8, 0} << 8;
    QTest::newRow("param 10") << 1 << QList<int>{10, 0} << 10;
    QTest::newRow("param 1 is not a param screen") << 2 << QList<int>{1, 0} << 2;
    QTest::newRow("origin 9") << 1 << QList<int>{9, 0, 3} << 9;
    QTest::newRow("origin 8 is not an origin screen") << 1 << QList<int>{8, 0, 3} << 1;
    QTest::newRow("from the main menu, 5 stays") << 0 << QList<int>{5} << 0;
}

void TestRouting::switchTable()
{
    QFETCH(int, from);
    QFETCH(QList<int>, call);
    QFETCH(int, expected);
    m_delegate->changeViewWithTag(from);
    // The length of the list picks the overload, so {8} and {8, 0} are different requests: the
    // first keeps screen 2, the second shows screen 8.
    if (call.size() == 1)
        m_delegate->changeViewWithTag(call[0]);
    else if (call.size() == 2)
        m_delegate->changeViewWithTag(call[0], call[1]);
    else
        m_delegate->changeViewWithTag(call[0], call[1], call[2]);
    QVERIFY(m_delegate->currentScreen());
    QCOMPARE(m_delegate->currentScreen()->viewTag(), expected);
    // Every switch that is not to the main menu screen leaves the dark gray background, even a kept screen.
    if (call[0] != 0)
        QCOMPARE(background(), QColor(0x33, 0x33, 0x33));
}

void TestRouting::mainMenuScreenIsBlack()
{
    m_delegate->changeViewWithTag(0);
    QCOMPARE(m_delegate->currentScreen()->viewTag(), 0);
    QCOMPARE(background(), QColor(Qt::black));
    m_delegate->changeViewWithTag(2);
    QCOMPARE(background(), QColor(0x33, 0x33, 0x33));
}

void TestRouting::replacedScreenIsDiscarded()
{
    m_delegate->changeViewWithTag(1);
    // A QPointer becomes null when its object is deleted, which tells a hidden screen from a
    // deleted one below.
    QPointer<Screen> old = m_delegate->currentScreen();
    m_delegate->changeViewWithTag(2);
    // Still there: the deletion is deferred and no event loop has run since the switch.
    QVERIFY(old);
    QVERIFY(!old->isVisible());
    // Until it is deleted, the replaced screen hears nothing of what it observed.
    QTest::ignoreMessage(QtInfoMsg, "closing window appdelegate");
    m_delegate->secundaryWindowsClosed();
    QCOMPARE(static_cast<RecordingScreen *>(old.data())->keyLosses, 0);
    // The current screen did hear it, so the 0 above is not due to a signal that was never sent.
    QCOMPARE(static_cast<RecordingScreen *>(m_delegate->currentScreen())->keyLosses, 1);
    // Delivers the deferred deletion by hand, since the test does not return to an event loop
    // before it checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old);
}

void TestRouting::closeChildReachesPopoverScreens_data()
{
    QTest::addColumn<QList<int>>("call");
    QTest::addColumn<int>("closed");
    QTest::newRow("list detail") << QList<int>{10, 0} << 1;
    QTest::newRow("filtered recipes") << QList<int>{6} << 1;
    QTest::newRow("recipe") << QList<int>{9, 0} << 1;
    QTest::newRow("lists screen holds no popover") << QList<int>{2} << 0;
    QTest::newRow("synchronization screen holds no popover") << QList<int>{3} << 0;
}

void TestRouting::closeChildReachesPopoverScreens()
{
    QFETCH(QList<int>, call);
    QFETCH(int, closed);
    if (call.size() == 1)
        m_delegate->changeViewWithTag(call[0]);
    else
        m_delegate->changeViewWithTag(call[0], call[1]);
    m_delegate->closeChild(0);
    QCOMPARE(static_cast<RecordingScreen *>(m_delegate->currentScreen())->closed, closed);
}

// Button 3 must arrive as cancelSync() and not as an action, the other buttons as userAction()
// with their own number; screens 3 and 9 receive them, 2 and 7 receive neither.
void TestRouting::userRequestRouting_data()
{
    QTest::addColumn<int>("screenTag");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("cancelled");
    QTest::addColumn<QList<int>>("actions");
    QTest::newRow("sync: cancel") << 3 << 3 << 1 << QList<int>{};
    QTest::newRow("sync: keep mine") << 3 << 0 << 0 << QList<int>{0};
    QTest::newRow("sync: theirs") << 3 << 2 << 0 << QList<int>{2};
    QTest::newRow("recipe: cancel") << 9 << 3 << 1 << QList<int>{};
    QTest::newRow("recipe: skip") << 9 << 1 << 0 << QList<int>{1};
    QTest::newRow("other screen: nothing") << 2 << 1 << 0 << QList<int>{};
    QTest::newRow("other screen: no cancel") << 7 << 3 << 0 << QList<int>{};
}

void TestRouting::userRequestRouting()
{
    QFETCH(int, screenTag);
    QFETCH(int, button);
    QFETCH(int, cancelled);
    QFETCH(QList<int>, actions);
    // Tag 9 has no factory for the plain form, so the switch needs a parameter; a plain call would
    // leave another screen current.
    if (screenTag == 9)
        m_delegate->changeViewWithTag(9, 0);
    else
        m_delegate->changeViewWithTag(screenTag);
    m_delegate->userRequest(button);
    auto *screen = static_cast<RecordingScreen *>(m_delegate->currentScreen());
    QCOMPARE(screen->cancelled, cancelled);
    QCOMPARE(screen->actions, actions);
}

void TestRouting::popoverKeyLossIsAnnounced()
{
    QSignalSpy spy(m_delegate.get(), &AppDelegate::secundaryWindow);
    QTest::ignoreMessage(QtInfoMsg, "closing window appdelegate");
    m_delegate->secundaryWindowsClosed();
    QCOMPARE(spy.count(), 1);
}

void TestRouting::reopenBringsWindowBack()
{
    QMainWindow *window = m_delegate->startUpWindow()->mainWindow();
    m_delegate->changeViewWithTag(2);
    // Closing only hides the window: the pointer is used again below, and the screen inside must
    // still be the one with tag 2.
    window->close();
    QVERIFY(!window->isVisible());
    QVERIFY(m_delegate->applicationShouldHandleReopen(false));
    QVERIFY(window->isVisible());
    QCOMPARE(m_delegate->currentScreen()->viewTag(), 2);
    QCOMPARE(window->windowTitle(), QStringLiteral("MVT"));
}

void TestRouting::preferredLanguages_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QStringList>("expected");
    // pt-BR and pt-PT both shorten to pt, which is kept once, and fr_FR is cut at its underscore;
    // of the own languages en, es and pt only es is missing, so only es is appended.
    QTest::newRow("base codes in order, own ones appended")
        << QStringList{"pt-BR", "pt-PT", "fr_FR", "en-US"} << QStringList{"pt", "fr", "en", "es"};
    QTest::newRow("none") << QStringList{} << QStringList{"en", "es", "pt"};
    QTest::newRow("C locale is no language") << QStringList{"C"} << QStringList{"en", "es", "pt"};
    QTest::newRow("POSIX locale is no language") << QStringList{"POSIX"} << QStringList{"en", "es", "pt"};
    QTest::newRow("C among languages") << QStringList{"de-DE", "C", "c"} << QStringList{"de", "en", "es", "pt"};
    // The code has to be compared as a whole: dropping whatever begins with c would lose Catalan
    // and Czech.
    QTest::newRow("a language starting with c stays")
        << QStringList{"ca-ES", "cs"} << QStringList{"ca", "cs", "en", "es", "pt"};
}

void TestRouting::preferredLanguages()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QStringList, expected);
    QCOMPARE(AppDelegate::preferredLanguages(uiLanguages), expected);
}

void TestRouting::receivedLinksAreKeptForTheImport()
{
    QSignalSpy announced(m_delegate.get(), &AppDelegate::linkReceived);
    const QString link = QStringLiteral("morvantelo:////morvantelo/recipes;recipe?key=abc");
    m_delegate->handleGetURLEvent(link);
    QCOMPARE(announced.count(), 1);
    // Taking the links also empties the list, so a second call does not hand out the same link
    // again.
    QCOMPARE(m_delegate->takePendingLinks(), QStringList{link});
    QVERIFY(m_delegate->takePendingLinks().isEmpty());
}

QTEST_MAIN(TestRouting)
#include "test_routing.moc"
