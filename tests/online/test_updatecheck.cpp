/*
 * Starts update checks through the application object and compares the resulting panel, and any
 * page opened, with what the service replied. For each test and data row init() builds a new
 * AppDelegate on an empty data folder, with Portuguese as language and short poll times, and
 * cleanup() takes it down again. Tests with a scripted reply point MORVANTELO_SERVICE_URL at a
 * local site before they ask. A running check is an Updater child of the delegate, and its
 * disappearance is taken as the end of the check.
 */
#include "MemorySecretStore.h"
#include "RecordingAlerts.h"
#include "Screenshots.h"
#include "ScriptedSite.h"
#include "app/AppDelegate.h"
#include "app/CustomApplication.h"
#include "platform/RecordingUrlOpener.h"
#include "service/ServiceProcess.h"
#include "store/Option.h"
#include "sync/Updater.h"
#include "texts/Resource.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QUrlQuery>
#include <QtTest>

using namespace mvt;

// The update check as the menu item and the settings button start it (the application's request),
// answered by the reference service under a version policy of the test, with its panels recorded.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void eachReplyCodeGivesItsPanel_data();
    void eachReplyCodeGivesItsPanel();
    void codeInAnotherLetterCaseIsShownWithClose();
    void markupInTheReplyIsShownAsText();
    void stoppedServiceShowsTheFailure();
    void twoChecksAtOnceGiveTwoPanels();
    void noAnswerWithinFourteenAndAHalfSecondsIsCancelled();

private:
    // Asks for one check and waits until the updater is gone.
    void checkAndWait(int panels = 1);

    std::unique_ptr<QTemporaryDir> m_data;
    // Handed to each delegate in turn and not emptied between tests.
    test::MemorySecretStore m_secrets;
    std::unique_ptr<AppDelegate> m_delegate;
    // Panels are recorded while this object exists. The markup test drops it to get the real
    // message box.
    std::unique_ptr<test::RecordingAlerts> m_alerts;
    test::RecordingUrlOpener m_browser;
};

void TestUpdateCheck::initTestCase()
{
    // Installed once for all tests as a pointer to a member, so the opener lives as long as the
    // test object; init() empties its list each time.
    UrlOpener::setCurrent(&m_browser);
}

void TestUpdateCheck::init()
{
    // Replacing the pointer deletes the previous test's folder. cleanup() has dropped the delegate
    // that worked in it by then.
    m_data = std::make_unique<QTemporaryDir>();
    // Set before the delegate is built and launched, so that its user data goes to the temporary
    // folder instead of the real one.
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
    qputenv("MORVANTELO_SITE_URL", "https://site.example");
    m_delegate = std::make_unique<AppDelegate>(m_secrets);
    QVERIFY(m_delegate->applicationDidFinishLaunching());
    m_delegate->options()->setLanguage(QStringLiteral("pt"));
    QVERIFY(m_delegate->updateOptions());
    // The first look for an answer comes after 50 ms and the next ones every 20 ms, in place of
    // the real 3 s and 0.5 s.
    m_delegate->setUpdatePollIntervals(50, 20);
    m_alerts = std::make_unique<test::RecordingAlerts>();
    m_browser.opened.clear();
}

void TestUpdateCheck::cleanup()
{
    m_alerts.reset();
    m_delegate.reset();
}

// The argument is the total the recorder must reach, not the number this check adds. The panel is
// awaited first and the updater second, since the updater may be deleted some events after its
// panel. The 20 seconds leave room for the test at the real poll times.
void TestUpdateCheck::checkAndWait(int panels)
{
    qobject_cast<CustomApplication *>(QCoreApplication::instance())->checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(m_alerts->panels.size(), panels, 20000);
    QTRY_VERIFY(m_delegate->findChildren<Updater *>().isEmpty());
}

void TestUpdateCheck::eachReplyCodeGivesItsPanel_data()
{
    QTest::addColumn<QString>("policy");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("downloadOffered");
    QTest::addColumn<bool>("pressDownload");
    // Qt Test calls the data function before init() runs for the first row, so the language has to
    // be set here too, or the expected texts would be read in another one.
    Resource::setLanguage(QStringLiteral("pt"));
    const QString latest = Resource::Form_LatestVersion() + QStringLiteral(": ");
    // The first version of a policy is the one shown as latest. The second decides whether the
    // update is required: with 2.0.0 as latest, 1.5.0 gives the required text and 1.0.0 does not.
    QTest::newRow("OK") << "1.2.2 1.0.0" << Resource::Form_NoNewVersions() << latest + "1.2.2" << false << true;
    QTest::newRow("MAJOR-FORCE, Download") << "2.0.0 1.5.0" << Resource::Form_NewVersion()
                                           << latest + "2.0.0. " + Resource::Form_UpdateRequired() << true << true;
    QTest::newRow("MAJOR-SUGGEST, Download")
        << "2.0.0 1.0.0" << Resource::Form_NewVersion() << latest + "2.0.0" << true << true;
    QTest::newRow("MINOR, Close") << "1.3.0 1.0.0" << Resource::Form_NewVersion() << latest + "1.3.0" << true << false;
    QTest::newRow("EDIT-LEVEL, Download")
        << "1.2.9 1.0.0" << Resource::Form_NewVersion() << latest + "1.2.9" << true << true;
}

void TestUpdateCheck::eachReplyCodeGivesItsPanel()
{
    QFETCH(QString, policy);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, downloadOffered);
    QFETCH(bool, pressDownload);
    QFile policyFile(m_data->filePath(QStringLiteral("policy.txt")));
    QVERIFY(policyFile.open(QIODevice::WriteOnly));
    policyFile.write(("Mac-Intel-10.5 " + policy + "\n").toUtf8());
    // Closing writes out what is still buffered, so the line is in the file before the service
    // starts.
    policyFile.close();
    test::ServiceProcess service(m_data->filePath(QStringLiteral("service.db")),
                                 {QStringLiteral("--update-policy"), policyFile.fileName()});
    QVERIFY(service.start());
    m_alerts->answer = [pressDownload](const test::RecordingAlerts::Panel &) { return pressDownload; };

    checkAndWait();
    const test::RecordingAlerts::Panel &panel = m_alerts->panels.first();
    QCOMPARE(panel.title, title);
    QCOMPARE(panel.text, text);
    // The button texts are written out in Portuguese, so the row also fails when the panel comes
    // up in another language.
    QCOMPARE(panel.defaultButton, QStringLiteral("Fechar"));
    QCOMPARE(panel.alternateButton, downloadOffered ? QStringLiteral("Descarregar") : QString());
    // A page may open only when Download was both offered and pressed. The OK row answers true
    // without an offer and the MINOR row answers false to one; both must leave the list empty.
    if (downloadOffered && pressDownload) {
        QCOMPARE(m_browser.opened.size(), 1);
        QCOMPARE(m_browser.opened.first().toString(QUrl::FullyEncoded),
                 QStringLiteral("https://site.example/Downloads.aspx?Language=pt"));
    } else {
        QVERIFY(m_browser.opened.isEmpty());
    }
}

void TestUpdateCheck::codeInAnotherLetterCaseIsShownWithClose()
{
    // The code is compared letter by letter, so Minor does not count as MINOR. The word itself
    // becomes the title, the text stays empty and no download is offered.
    test::ScriptedSite site(test::ScriptedSite::envelope("true|||Minor|1.3.0"));
    qputenv("MORVANTELO_SERVICE_URL", site.baseUrl().toUtf8());
    m_alerts->answer = [](const test::RecordingAlerts::Panel &) { return true; };
    checkAndWait();
    const test::RecordingAlerts::Panel &panel = m_alerts->panels.first();
    QCOMPARE(panel.title, QStringLiteral("Minor"));
    QVERIFY(panel.text.isEmpty());
    // The application runs in Portuguese here, yet an unknown code gives the English word, not
    // Fechar.
    QCOMPARE(panel.defaultButton, QStringLiteral("Close"));
    QVERIFY(panel.alternateButton.isEmpty());
    QVERIFY(m_browser.opened.isEmpty());
}

// The reply's version text goes into the real panel as the characters it is: no link to follow and
// no picture loaded from the disk.
void TestUpdateCheck::markupInTheReplyIsShownAsText()
{
    const QString version = QStringLiteral("<a href=\"http://evil.example/x.sh\">1.3.0</a>"
                                           "<img src=\"file://%1/Morvantelo/Recipe-1-a.png\">")
                                .arg(m_data->path());
    // Escaped so that the tags travel as text inside the envelope. The expected text further down
    // uses the unescaped version.
    test::ScriptedSite site(test::ScriptedSite::envelope("true|||MINOR|" + version.toHtmlEscaped().toUtf8()));
    qputenv("MORVANTELO_SERVICE_URL", site.baseUrl().toUtf8());
    // With the recorder gone the check opens a real modal box. That happens inside the wait below,
    // so a timer has to read the box and press its button.
    m_alerts.reset();
    QStringList shown;
    bool pictured = false;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the labels are read, so that a second tick cannot collect them twice.
        answer.stop();
        for (const QLabel *label : box->findChildren<QLabel *>()) {
            // A label in any format other than plain text is noted as a marker, which makes the
            // comparison fail even if its characters are right.
            if (!label->text().isEmpty())
                shown << (label->textFormat() == Qt::PlainText ? label->text() : QStringLiteral("<as markup>"));
        }
        pictured = test::saveScreenshot(box, QStringLiteral("update-panel-markup-as-text"));
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == Resource::Form_Close())
                button->click();
        }
    });
    answer.start(20);
    qobject_cast<CustomApplication *>(QCoreApplication::instance())->checkForUpdates();
    QTRY_VERIFY_WITH_TIMEOUT(m_delegate->findChildren<Updater *>().isEmpty(), 20000);
    // Both lists are sorted because the order in which findChildren() meets the labels is not
    // being tested.
    shown.sort();
    QStringList expected{Resource::Form_NewVersion(), Resource::Form_LatestVersion() + QStringLiteral(": ") + version};
    expected.sort();
    QCOMPARE(shown, expected);
    QVERIFY(pictured);
    QVERIFY(m_browser.opened.isEmpty());
}

void TestUpdateCheck::stoppedServiceShowsTheFailure()
{
    test::ServiceProcess service(m_data->filePath(QStringLiteral("service.db")));
    QVERIFY(service.start());
    QVERIFY(service.terminate());
    checkAndWait();
    // A failed request still ends in one panel and a deleted updater, as checkAndWait() requires;
    // the title is the two parts of the failure text joined.
    QCOMPARE(m_alerts->panels.first().title,
             Resource::Form_UnableToProcessServerResponse1() + Resource::Form_UnableToProcessServerResponse2());
    QCOMPARE(m_alerts->panels.first().defaultButton, Resource::Form_Close());
}

void TestUpdateCheck::twoChecksAtOnceGiveTwoPanels()
{
    test::ServiceProcess service(m_data->filePath(QStringLiteral("service.db")));
    QVERIFY(service.start());
    auto *application = qobject_cast<CustomApplication *>(QCoreApplication::instance());
    application->checkForUpdates();
    // One updater still alive shows that the first check has not ended, so the second one overlaps
    // it. The 2 passed below counts the panels of both.
    QCOMPARE(m_delegate->findChildren<Updater *>().size(), 1);
    checkAndWait(2);
    QCOMPARE(m_alerts->panels.at(0).title, Resource::Form_NoNewVersions());
    QCOMPARE(m_alerts->panels.at(1).title, Resource::Form_NoNewVersions());
}

// The only test at the real poll: checks at 3 s, then every 0.5 s, the 24th at 14.5 s cancels.
void TestUpdateCheck::noAnswerWithinFourteenAndAHalfSecondsIsCancelled()
{
    test::ScriptedSite silent;
    qputenv("MORVANTELO_SERVICE_URL", silent.baseUrl().toUtf8());
    m_delegate->setUpdatePollIntervals(Updater::firstCheckMs, Updater::nextCheckMs);
    QElapsedTimer clock;
    clock.start();
    checkAndWait();
    const qint64 elapsed = clock.elapsed();
    // The lower bound is 3000 + 23 * 500 = 14500 ms, the first look and 23 more. The 3 seconds
    // above it allow for a slow machine.
    QVERIFY2(elapsed >= 14500 && elapsed < 17500, qPrintable(QString::number(elapsed)));
    // One connection for the whole wait shows that the later looks do not send the request again.
    QCOMPARE(silent.connections, 1);
    QCOMPARE(m_alerts->panels.first().title,
             Resource::Form_UnableToProcessServerResponse1() + Resource::Form_UnableToProcessServerResponse2());
}

int main(int argc, char **argv)
{
    // The tests cast the application instance to CustomApplication, so it is created here;
    // QTEST_MAIN would create a plain QApplication and the casts would give null.
    CustomApplication application(argc, argv);
    TestUpdateCheck test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_updatecheck.moc"
