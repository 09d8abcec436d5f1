// Runs against the real Secret Service: start it with scripts/with-keyring.sh.
#include "MemorySecretStore.h"
#include "RecordingAlerts.h"
#include "WindowTexts.h"
#include "app/AppDelegate.h"
#include "app/CustomApplication.h"
#include "app/ScreenTable.h"
#include "online/AccountSettings.h"
#include "platform/CredentialStore.h"
#include "platform/RecordingUrlOpener.h"
#include "shell/DSClickableURLTextField.h"
#include "shell/HeaderView.h"
#include "shell/HoverBorderButton.h"
#include "shell/MasterView.h"
#include "shell/StartUpWindowController.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/Option.h"
#include "texts/Resource.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QUuid>
#include <QtTest>

using namespace mvt;

namespace {

// Every file of the data folder whose name starts with the database's (the database, its journal).
QByteArray databaseBytes()
{
    // The files are read raw rather than through SQLite, so a password that landed in any page or
    // journal record would show up, even where no query returns it.
    QByteArray bytes;
    const QDir folder(DatabaseFile::dataFolder());
    // The trailing wildcard also takes in side files such as a rollback journal or write-ahead
    // log, where freshly written text can sit before it reaches the main file.
    for (const QString &name : folder.entryList({QStringLiteral("Morvantdb.sql*")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}

} // namespace

// The settings screen reached from the main menu of the launched program, clicked as a user would.
class TestAccountSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void emptyOptionsShowEmptyFieldsAndTheirLanguage();
    void savingPortugueseSwitchesMenuBarAndNextScreen();
    void passwordGoesToTheKeyringOnly();
    void refusedKeyringStoresNothing_data();
    void refusedKeyringStoresNothing();
    void lockedKeyringKeepsTheSavedPassword();
    void refusedKeyringIsToldInTheUiLanguage_data();
    void refusedKeyringIsToldInTheUiLanguage();
    void termsLinkCarriesTheLanguage_data();
    void termsLinkCarriesTheLanguage();
    void tabMovesAccountPasswordLanguage();
    void backStoresNothing();
    void updateButtonAsksForACheck();

private:
    // The program started on that keyring, on the main menu; false when its start failed.
    bool launch(SecretStore &keyring);
    AccountSettings *openSettings();
    void saveScreenshot(const QString &name);

    // Replaced in init(), which deletes the folder of the previous test. Declared before the
    // delegate so that the folder is still there while the program is torn down.
    std::unique_ptr<QTemporaryDir> m_data;
    // The real keyring, which outlives each test's folder. Entries written here have to be removed
    // by hand, as cleanup() does.
    CredentialStore m_secrets;
    std::unique_ptr<AppDelegate> m_delegate;
    test::RecordingUrlOpener m_browser;
    // Unique per test, so that entries in the shared keyring cannot collide with those of another
    // test or run.
    QString m_account;
};

// The recording opener is installed once for the whole class, so clicked links are noted instead
// of starting a browser. Its list therefore carries over between tests until init() clears it.
void TestAccountSettings::initTestCase()
{
    UrlOpener::setCurrent(&m_browser);
    // QPixmap::save does not create folders, so the screenshot folder has to exist before a test
    // grabs the window.
    QDir().mkpath(QStringLiteral(MVT_BINARY_DIR "/screenshots"));
}

void TestAccountSettings::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
    m_account = QStringLiteral("cook-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    QVERIFY(launch(m_secrets));
    m_browser.opened.clear();
}

void TestAccountSettings::cleanup()
{
    // The program is shut down first, so nothing of it is still using the account when its keyring
    // entry goes. Tests that never saved a password simply have no entry to remove.
    m_delegate.reset();
    m_secrets.removePassword(m_account);
}

bool TestAccountSettings::launch(SecretStore &keyring)
{
    m_delegate = std::make_unique<AppDelegate>(keyring);
    registerScreens(*m_delegate);
    return m_delegate->applicationDidFinishLaunching();
}

// Works only from the main menu: any other current screen gives null, as does a settings screen
// that fails to open or a window not exposed in time. Callers check the pointer before using it.
// Tests can call it again after Save, because saving leads back to the menu.
AccountSettings *TestAccountSettings::openSettings()
{
    auto *menu = qobject_cast<MasterView *>(m_delegate->currentScreen());
    if (!menu)
        return nullptr;
    QTest::mouseClick(menu->menuSettingsButton(), Qt::LeftButton);
    auto *settings = qobject_cast<AccountSettings *>(m_delegate->currentScreen());
    // Focus and grabbing need a window that is really on display, so the helper waits for exposure
    // before handing the screen out.
    if (settings && !QTest::qWaitForWindowExposed(m_delegate->startUpWindow()->mainWindow()))
        return nullptr;
    return settings;
}

// A failed QVERIFY returns from this helper only. The test is marked as failed, but its remaining
// lines still run.
void TestAccountSettings::saveScreenshot(const QString &name)
{
    QMainWindow *window = m_delegate->startUpWindow()->mainWindow();
    QVERIFY(window->grab().save(QStringLiteral(MVT_BINARY_DIR "/screenshots/") + name));
}

void TestAccountSettings::emptyOptionsShowEmptyFieldsAndTheirLanguage()
{
    AccountSettings *settings = openSettings();
    QVERIFY(settings);
    // Screens are told apart by their tag: 4 is this screen, and the 0 checked in other tests is
    // the main menu.
    QCOMPARE(settings->viewTag(), 4);
    QCOMPARE(settings->headerView()->viewLabel()->text(), Resource::Form_Settings());
    QVERIFY(settings->inputAccount()->text().isEmpty());
    QVERIFY(settings->inputPassword()->text().isEmpty());
    QCOMPARE(settings->inputPassword()->echoMode(), QLineEdit::Password);
    QStringList items;
    for (int i = 0; i < settings->languageButton()->count(); ++i)
        items << settings->languageButton()->itemText(i);
    // The order is part of what is tested, because the other tests choose by index: 0 is English,
    // 1 Spanish, 2 Portuguese.
    QCOMPARE(items, (QStringList{"English", "español", "português"}));
    QCOMPARE(settings->languageButton()->currentIndex(), 0);
    // Focus arrives through the event loop once the window is active, so it is polled for instead
    // of being checked at once.
    QTRY_VERIFY(settings->inputAccount()->hasFocus());
    const QStringList texts = test::labelTexts(settings);
    for (const QString &expected :
         {Resource::Form_AccountSettings(), Resource::Form_Account(), Resource::Form_Password(),
          Resource::Form_CreateAccount(), Resource::Form_ApplicationSettings(), Resource::Form_ApplicationLanguage(),
          Resource::Form_Updates(), Resource::Form_Save()})
        QVERIFY2(texts.contains(expected), qPrintable(expected));
    QCOMPARE(settings->updatesButton()->text(), Resource::Form_CheckForUpdates());
    QCOMPARE(settings->saveButton()->toolTip(), Resource::Form_SaveChanges());
    // The options box is centred below the header at the smallest window.
    QCOMPARE(settings->settingsOptionsBox()->geometry(), QRect(150, 139, 500, 400));
    saveScreenshot(QStringLiteral("settings-en.png"));
}

void TestAccountSettings::savingPortugueseSwitchesMenuBarAndNextScreen()
{
    AccountSettings *settings = openSettings();
    QVERIFY(settings);
    QTest::keyClicks(settings->inputAccount(), m_account);
    QTest::keyClicks(settings->inputPassword(), QStringLiteral("segredo 12"));
    // Index 2 is português, which has to come out as the code "pt" below.
    settings->languageButton()->setCurrentIndex(2);
    QTest::mouseClick(settings->saveButton(), Qt::LeftButton);

    QCOMPARE(m_delegate->appLanguage(), QStringLiteral("pt"));
    QCOMPARE(m_delegate->currentScreen()->viewTag(), 0);
    // The menu bar belongs to the main window, not to a screen, so it has to be translated in
    // place while the program keeps running. The labels checked next belong to the newly built
    // menu screen.
    const QStringList titles = test::menuTitles(m_delegate->startUpWindow()->mainWindow());
    QVERIFY2(titles.contains(QStringLiteral("Arquivo")), qPrintable(titles.join(',')));
    QVERIFY2(test::labelTexts(m_delegate->currentScreen()).contains(QStringLiteral("Configurações")),
             qPrintable(test::labelTexts(m_delegate->currentScreen()).join(',')));

    // A second visit builds its fields from what was stored, so it proves the round trip of
    // account, password and language, not just the state left in the first screen's widgets.
    AccountSettings *again = openSettings();
    QVERIFY(again);
    QCOMPARE(again->headerView()->viewLabel()->text(), QStringLiteral("Configurações"));
    QCOMPARE(again->inputAccount()->text(), m_account);
    QCOMPARE(again->inputPassword()->text(), QStringLiteral("segredo 12"));
    QCOMPARE(again->languageButton()->currentIndex(), 2);
    QCOMPARE(again->updatesButton()->text(), QStringLiteral("Buscar atualizações"));
    saveScreenshot(QStringLiteral("settings-pt.png"));
}

void TestAccountSettings::passwordGoesToTheKeyringOnly()
{
    const QString password = QStringLiteral("Pässwort-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    AccountSettings *settings = openSettings();
    QVERIFY(settings);
    QTest::keyClicks(settings->inputAccount(), m_account);
    // Typed keys are plain ASCII; the rest arrives as an input method would insert it.
    QTest::keyClicks(settings->inputPassword(), password.mid(2));
    settings->inputPassword()->home(false);
    settings->inputPassword()->insert(password.left(2));
    QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
    QCOMPARE(m_delegate->currentScreen()->viewTag(), 0);

    QCOMPARE(m_secrets.readPassword(m_account).password(), std::optional<QString>(password));
    const QByteArray stored = databaseBytes();
    QVERIFY(stored.contains(m_account.toUtf8()));
    QVERIFY(!stored.contains(password.toUtf8()));
    QVERIFY(!stored.contains(QByteArray(reinterpret_cast<const char *>(password.utf16()), password.size() * 2)));
    QVERIFY(m_delegate->inspectSettings());
}

void TestAccountSettings::refusedKeyringStoresNothing_data()
{
    // True starts with the password in the Options row and nothing in the keyring; false starts
    // with a null column and the password already in the keyring.
    QTest::addColumn<bool>("passwordInColumn");
    QTest::newRow("password an older release kept in the database") << true;
    QTest::newRow("password in the keyring") << false;
}

// A locked keyring refuses the password: Save stores nothing at all, and saving again once the
// keyring takes it stores everything.
void TestAccountSettings::refusedKeyringStoresNothing()
{
    QFETCH(bool, passwordInColumn);
    const QString password = QStringLiteral("older-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    m_delegate.reset();
    test::MemorySecretStore keyring;
    {
        Database db(DatabaseFile::databasePath());
        Statement account(db.handle(), "UPDATE Options SET UserAccount = ?, Password = ?");
        account.bind(1, m_account);
        account.bind(2, passwordInColumn ? std::optional<QString>(password) : std::nullopt);
        QVERIFY(account.run());
    }
    if (passwordInColumn)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be moved to the credential store"));
    else
        keyring.entries[m_account] = password;
    keyring.refuseWrites = true;
    QVERIFY(launch(keyring));
    test::RecordingAlerts alerts;

    AccountSettings *settings = openSettings();
    QVERIFY(settings);
    QCOMPARE(settings->inputPassword()->text(), password);
    settings->languageButton()->setCurrentIndex(1);
    QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
    QCOMPARE(alerts.sheets.size(), 1);
    QCOMPARE(alerts.sheets.first().message,
             QStringLiteral("The password could not be stored in the desktop's keyring."));
    QCOMPARE(m_delegate->currentScreen(), settings);
    saveScreenshot(QStringLiteral("settings-keyring-refused.png"));
    const auto storedRow = [] {
        Database db(DatabaseFile::databasePath());
        Statement row(db.handle(), "SELECT UserAccount, Password, Language FROM Options");
        return row.next()
                   ? QStringList{row.columnText(0), row.columnOptionalText(1).value_or("<NULL>"), row.columnText(2)}
                   : QStringList();
    };
    QCOMPARE(storedRow(), (QStringList{m_account, passwordInColumn ? password : "<NULL>", "en"}));
    QCOMPARE(m_delegate->appLanguage(), QStringLiteral("en"));
    QCOMPARE(keyring.entries.count(m_account), std::size_t(passwordInColumn ? 0 : 1));

    alerts.closeSheets();
    keyring.refuseWrites = false;
    QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
    QCOMPARE(m_delegate->currentScreen()->viewTag(), 0);
    QCOMPARE(storedRow(), (QStringList{m_account, "<NULL>", "es"}));
    QCOMPARE(keyring.entries[m_account], password);
}

// The keyring was locked before the launch: the password cannot be read, so its field is empty, and
// a Save of the language leaves the saved password in the keyring instead of removing it.
void TestAccountSettings::lockedKeyringKeepsTheSavedPassword()
{
    const QString password = QStringLiteral("kept-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    m_delegate.reset();
    test::MemorySecretStore keyring;
    {
        Database db(DatabaseFile::databasePath());
        Statement account(db.handle(), "UPDATE Options SET UserAccount = ?");
        account.bind(1, m_account);
        QVERIFY(account.run());
    }
    keyring.entries[m_account] = password;
    keyring.locked = true;
    QVERIFY(launch(keyring));
    test::RecordingAlerts alerts;

    AccountSettings *settings = openSettings();
    QVERIFY(settings);
    QCOMPARE(settings->inputAccount()->text(), m_account);
    QCOMPARE(settings->inputPassword()->text(), QString());
    settings->languageButton()->setCurrentIndex(1);
    QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
    QVERIFY2(alerts.sheets.isEmpty(), qPrintable(alerts.sheets.value(0).message));
    QCOMPARE(m_delegate->currentScreen()->viewTag(), 0);
    QCOMPARE(m_delegate->appLanguage(), QStringLiteral("es"));

    keyring.locked = false;
    QCOMPARE(keyring.entries[m_account], password);
    QVERIFY(m_delegate->inspectSettings());
    QCOMPARE(m_delegate->options()->password(), std::optional<QString>(password));
}

void TestAccountSettings::refusedKeyringIsToldInTheUiLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("english") << "en"
                             << "The password could not be stored in the desktop's keyring.";
    QTest::newRow("spanish") << "es"
                             << QString::fromUtf8(
                                    "No se ha podido guardar la contraseña en el llavero del escritorio.");
    QTest::newRow("portuguese") << "pt"
                                << QString::fromUtf8("Não foi possível guardar a senha no chaveiro da área "
                                                     "de trabalho.");
}

void TestAccountSettings::refusedKeyringIsToldInTheUiLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, sheet);
    m_delegate.reset();
    test::MemorySecretStore keyring;
    QVERIFY(launch(keyring));
    m_delegate->options()->setLanguage(language);
    QVERIFY(m_delegate->updateOptions());
    keyring.refuseWrites = true;
    test::RecordingAlerts alerts;

    AccountSettings *settings = openSettings();
    QVERIFY(settings);
    QTest::keyClicks(settings->inputAccount(), m_account);
    QTest::keyClicks(settings->inputPassword(), QStringLiteral("secret 12"));
    QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
    QCOMPARE(alerts.sheets.size(), 1);
    QCOMPARE(alerts.sheets.first().message, sheet);
    QCOMPARE(alerts.sheets.first().button, Resource::Form_OK());
    saveScreenshot(QStringLiteral("settings-keyring-refused-%1.png").arg(language));
    m_delegate.reset();
}

void TestAccountSettings::termsLinkCarriesTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("es") << "es";
    QTest::newRow("pt") << "pt";
}

void TestAccountSettings::termsLinkCarriesTheLanguage()
{
    QFETCH(QString, language);
    // The language is stored before the screen is opened, because the link is checked on a screen
    // built under that language.
    m_delegate->options()->setLanguage(language);
    QVERIFY(m_delegate->updateOptions());
    AccountSettings *settings = openSettings();
    QVERIFY(settings);
    DSClickableURLTextField *link = settings->linkLabel();
    QCOMPARE(link->stringValue(), Resource::Form_Here());
    QCOMPARE(link->linkURL().path(), QStringLiteral("/TermsOfUse.aspx"));
    QCOMPARE(QUrlQuery(link->linkURL()).queryItemValue(QStringLiteral("Language")), language);
    // Without a position the click would go to the centre of the widget, which may lie beyond a
    // short text. Four pixels from the left edge hits the link itself.
    const QPoint onLink(4, link->height() / 2);
    QTest::mouseClick(link, Qt::LeftButton, {}, onLink);
    // Exactly one address is expected, which relies on init() having emptied the list that all
    // tests share.
    QCOMPARE(m_browser.opened.size(), 1);
    QCOMPARE(m_browser.opened.first(), link->linkURL());
}

void TestAccountSettings::tabMovesAccountPasswordLanguage()
{
    AccountSettings *settings = openSettings();
    QVERIFY(settings);
    settings->inputAccount()->setFocus();
    QTRY_VERIFY(settings->inputAccount()->hasFocus());
    QTest::keyClick(settings->inputAccount(), Qt::Key_Tab);
    QTRY_VERIFY(settings->inputPassword()->hasFocus());
    QTest::keyClick(settings->inputPassword(), Qt::Key_Tab);
    QTRY_VERIFY(settings->languageButton()->hasFocus());
    // Tab has to move the focus and must not end up as a character in the account name.
    QVERIFY(!settings->inputAccount()->text().contains('\t'));
}

void TestAccountSettings::backStoresNothing()
{
    AccountSettings *settings = openSettings();
    QVERIFY(settings);
    QTest::keyClicks(settings->inputAccount(), m_account);
    settings->languageButton()->setCurrentIndex(1);
    QTest::mouseClick(settings->headerView()->backButton(), Qt::LeftButton);
    QCOMPARE(m_delegate->currentScreen()->viewTag(), 0);
    QCOMPARE(m_delegate->appLanguage(), QStringLiteral("en"));
    // Account and language were both edited before Back, so both are checked. A null account and
    // an empty one count alike as nothing stored.
    m_delegate->inspectOptions();
    QVERIFY(m_delegate->options()->userAccount().value_or(QString()).isEmpty());
}

void TestAccountSettings::updateButtonAsksForACheck()
{
    auto *application = qobject_cast<CustomApplication *>(QCoreApplication::instance());
    QVERIFY(application);
    // The spy is attached before the click, and the count is compared without waiting, so the
    // request has to be emitted while the click is being handled.
    QSignalSpy requests(application, &CustomApplication::updateCheckRequested);
    // No service answers here: the check's failure panel is recorded, not shown.
    qputenv("MORVANTELO_SERVICE_URL", "http://127.0.0.1:9");
    test::RecordingAlerts alerts;
    AccountSettings *settings = openSettings();
    QVERIFY(settings);
    QTest::mouseClick(settings->updatesButton(), Qt::LeftButton);
    QCOMPARE(requests.count(), 1);
    // The check fails asynchronously, so its panel is awaited for up to ten seconds, with the
    // recorder still alive to catch it.
    QTRY_COMPARE_WITH_TIMEOUT(alerts.panels.size(), 1, 10000);
    QCOMPARE(alerts.panels.first().defaultButton, Resource::Form_Close());
}

// Written out instead of using QTEST_MAIN because the update test casts the application object to
// CustomApplication, which the macro would not create.
int main(int argc, char **argv)
{
    CustomApplication application(argc, argv);
    TestAccountSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_accountsettings.moc"
