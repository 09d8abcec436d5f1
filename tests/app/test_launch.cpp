#include "MemorySecretStore.h"
#include "StoreFixture.h"
#include "WindowTexts.h"
#include "app/AppDelegate.h"
#include "platform/MacAddress.h"
#include "shell/StartUpWindowController.h"
#include "store/LocalStore.h"
#include "store/Option.h"
#include "store/Recipe.h"
#include "store/SecretStore.h"
#include "texts/Resource.h"

#include <QtTest>

using namespace mvt;

// The launch steps of the running program, in this process, on a temporary data folder.
class TestLaunch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstLaunchCreatesDatabaseAndEnglishOptions();
    void existingDatabaseIsNeverReplaced();
    void spanishOptionsGiveSpanishScreenAndMenus();
    void changedLanguageRebuildsMenuBarOnce();
    void inspectSettingsNeedsAccountAndPassword_data();
    void inspectSettingsNeedsAccountAndPassword();
    void unusableDataFolderIsReported();
    void eachDataFolderKeysItsOwnRecords();
    void earlierDatabaseKeepsTheDeviceIdOfItsRecords_data();
    void earlierDatabaseKeepsTheDeviceIdOfItsRecords();
    void emptyDatabaseFileIsReportedAndKept();
    void deviceIdThatCannotBeKeptFailsTheLaunch();

private:
    QString databasePath() const { return m_data->path() + QStringLiteral("/Morvantelo/Morvantdb.sql"); }

    // Owns the folder: assigning a new one in init() destroys the old QTemporaryDir, which deletes
    // the previous test's files.
    std::unique_ptr<QTemporaryDir> m_data;
    test::MemorySecretStore m_secrets;
};

void TestLaunch::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
    // The language is static state of Resource; without this reset the Spanish of one test would
    // still hold when the next one starts.
    Resource::setLanguage(QStringLiteral("en"));
}

void TestLaunch::firstLaunchCreatesDatabaseAndEnglishOptions()
{
    AppDelegate delegate(m_secrets);
    QVERIFY(delegate.applicationDidFinishLaunching());
    QVERIFY(QFile::exists(databasePath()));
    QVERIFY(QFileInfo(databasePath()).isWritable());
    QCOMPARE(test::queryInt(delegate.database(), "SELECT COUNT(*) FROM Options WHERE Language = 'en'"), 1);
    QCOMPARE(test::queryInt(delegate.database(), "SELECT COUNT(*) FROM Options"), 1);
    QCOMPARE(test::queryInt(delegate.database(), "SELECT COUNT(*) FROM Version WHERE DBVersion = '2.0.0'"), 1);
    QCOMPARE(delegate.appLanguage(), QStringLiteral("en"));
    QVERIFY(!delegate.deviceIdentifier().isEmpty());
    QVERIFY(delegate.startUpWindow()->mainWindow()->isVisible());
    QCOMPARE(delegate.currentScreen()->viewTag(), 0);
    for (const char *own : {"en", "es", "pt"})
        QVERIFY2(delegate.localeId().contains(QLatin1String(own)), qPrintable(delegate.localeId().join(',')));
    // Under LANG=C.UTF-8 the system's only preferred language is the C locale, which is none.
    QVERIFY2(!delegate.localeId().contains(QStringLiteral("c")), qPrintable(delegate.localeId().join(',')));
}

void TestLaunch::existingDatabaseIsNeverReplaced()
{
    {
        // The inner scope ends the first program before the second opens the same file. A seed
        // copied over that file would take the added row with it, and the count of 'kept' would
        // then be 0.
        AppDelegate first(m_secrets);
        QVERIFY(first.applicationDidFinishLaunching());
        QCOMPARE(sqlite3_exec(first.database().handle(), "INSERT INTO Filters (CategoryName) VALUES ('kept')", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
    }
    AppDelegate second(m_secrets);
    QVERIFY(second.applicationDidFinishLaunching());
    QCOMPARE(test::queryInt(second.database(), "SELECT COUNT(*) FROM Filters WHERE CategoryName = 'kept'"), 1);
    QCOMPARE(test::queryInt(second.database(), "SELECT COUNT(*) FROM Options"), 1);
}

void TestLaunch::spanishOptionsGiveSpanishScreenAndMenus()
{
    QVERIFY(QDir().mkpath(m_data->path() + QStringLiteral("/Morvantelo")));
    {
        Database db(databasePath());
        QFile schema(QStringLiteral(MVT_SOURCE_DIR "/resources/seed/schema.sql"));
        QVERIFY(schema.open(QIODevice::ReadOnly));
        QCOMPARE(sqlite3_exec(db.handle(), schema.readAll().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // Written before the launch, which takes its language from this row: init() has set
        // English, so the Spanish seen below comes from the database.
        QCOMPARE(sqlite3_exec(db.handle(), "INSERT INTO Options (Language) VALUES ('es')", nullptr, nullptr, nullptr),
                 SQLITE_OK);
    }
    AppDelegate delegate(m_secrets);
    QVERIFY(delegate.applicationDidFinishLaunching());
    QCOMPARE(Resource::language(), QStringLiteral("ES"));
    const QStringList titles = test::menuTitles(delegate.startUpWindow()->mainWindow());
    QVERIFY2(titles.contains(QStringLiteral("Archivo")), qPrintable(titles.join(QLatin1Char(','))));
    QVERIFY2(titles.contains(QStringLiteral("Editar")), qPrintable(titles.join(QLatin1Char(','))));
    const QStringList captions = test::labelTexts(delegate.currentScreen());
    QVERIFY2(captions.contains(Resource::Form_Recipes()), qPrintable(captions.join(QLatin1Char(','))));
    QVERIFY(captions.contains(Resource::Form_ShoppingLists()));
    // Without this the two caption checks prove little: both sides would agree even if Resource
    // still answered in English.
    QVERIFY(Resource::Form_Recipes() != QStringLiteral("Recipes"));
}

void TestLaunch::changedLanguageRebuildsMenuBarOnce()
{
    AppDelegate delegate(m_secrets);
    QVERIFY(delegate.applicationDidFinishLaunching());
    // Counted before the language changes: a rebuild that added the new menus to the old ones
    // instead of replacing them would make the count at the end larger.
    const int menus = test::menuTitles(delegate.startUpWindow()->mainWindow()).size();
    for (const char *language : {"pt", "es"}) {
        delegate.options()->setLanguage(QString::fromLatin1(language));
        QVERIFY(delegate.updateOptions());
        QCOMPARE(delegate.appLanguage(), QString::fromLatin1(language));
    }
    QCOMPARE(Resource::language(), QStringLiteral("ES"));
    QCOMPARE(test::menuTitles(delegate.startUpWindow()->mainWindow()).size(), menus);
    QCOMPARE(test::queryInt(delegate.database(), "SELECT COUNT(*) FROM Options WHERE Language = 'es'"), 1);

    // An unknown code is still accepted by updateOptions(), but the texts fall back to English.
    delegate.options()->setLanguage(QStringLiteral("xx"));
    QVERIFY(delegate.updateOptions());
    QCOMPARE(Resource::language(), QStringLiteral("EN"));
}

void TestLaunch::inspectSettingsNeedsAccountAndPassword_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("configured");
    QTest::newRow("both") << "cook"
                          << "secret12" << true;
    QTest::newRow("no account") << ""
                                << "secret12" << false;
    QTest::newRow("no password") << "cook"
                                 << "" << false;
    QTest::newRow("nothing") << QString() << QString() << false;
}

void TestLaunch::inspectSettingsNeedsAccountAndPassword()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(bool, configured);
    AppDelegate delegate(m_secrets);
    QVERIFY(delegate.applicationDidFinishLaunching());
    // A null account, as in the row "nothing", means the options are left as the launch made them.
    // An empty string is not null, so the rows "no account" and "no password" do go through
    // updateOptions().
    if (!account.isNull()) {
        delegate.options()->setUserAccount(account);
        delegate.options()->setPassword(password);
        QVERIFY(delegate.updateOptions());
    }
    QCOMPARE(delegate.inspectSettings(), configured);
}

void TestLaunch::unusableDataFolderIsReported()
{
    // A file where the data folder should be: neither folder nor database can be made.
    QFile blocker(m_data->path() + QStringLiteral("/Morvantelo"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList reported;
    AppDelegate delegate(m_secrets);
    delegate.setFailureReporter([&reported](const QString &text) { reported.append(text); });
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Failed to create writable database")));
    QVERIFY(!delegate.applicationDidFinishLaunching());
    QCOMPARE(reported, QStringList{QStringLiteral("Morvantelo cannot start: a file stands where its data folder %1 "
                                                  "should be.")
                                       .arg(blocker.fileName())});
    QVERIFY(!delegate.startUpWindow());
}

namespace {
// The record key of the first recipe made in a fresh program on the data folder under home.
QString firstRecipeKey(SecretStore &secrets, const QString &home)
{
    qputenv("XDG_DATA_HOME", home.toUtf8());
    AppDelegate delegate(secrets);
    // A failure comes back as text in angle brackets: it cannot match the key pattern checked on
    // the first key, and the failed check then prints it.
    if (!delegate.applicationDidFinishLaunching())
        return QStringLiteral("<launch failed>");
    delegate.store().addRecipe();
    const auto recipe = delegate.store().recipes()->last();
    if (recipe->deviceId() != delegate.deviceIdentifier())
        return QStringLiteral("<recipe of another device>");
    // Gives for example "1,0a1b2c3d4e5f". Two fresh databases can number their first recipe alike,
    // so the device part has to make the keys differ.
    return QStringLiteral("%1,%2").arg(recipe->primaryKey()).arg(recipe->deviceId());
}

// Each call is a complete start and end of the program: the delegate goes away on return, so a
// second call finds just what the first left in the folder and the secret store.
QString launchedDeviceId(SecretStore &secrets)
{
    AppDelegate delegate(secrets);
    return delegate.applicationDidFinishLaunching() ? delegate.deviceIdentifier() : QStringLiteral("<launch failed>");
}
} // namespace

// Two people with logins of their own on one computer (or one login with two data folders) synchronize
// with one account: their records must never share a key.
void TestLaunch::eachDataFolderKeysItsOwnRecords()
{
    // Deleted when the test returns, while XDG_DATA_HOME still names it; init() sets the variable
    // again before the next test.
    QTemporaryDir other;
    const QString first = firstRecipeKey(m_secrets, m_data->path());
    const QString second = firstRecipeKey(m_secrets, other.path());
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+,[0-9a-f]{12}$")).match(first).hasMatch(), qPrintable(first));
    QVERIFY2(first != second, qPrintable(first + QStringLiteral(" and ") + second));

    // Each folder keeps its own identifier across starts: its records stay this computer's.
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
    QCOMPARE(launchedDeviceId(m_secrets), first.section(QLatin1Char(','), 1));
    qputenv("XDG_DATA_HOME", other.path().toUtf8());
    QCOMPARE(launchedDeviceId(m_secrets), second.section(QLatin1Char(','), 1));
}

void TestLaunch::earlierDatabaseKeepsTheDeviceIdOfItsRecords_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<int>("upgradeMessages");
    QTest::newRow("database of the first release") << "tests/fixtures/legacy-schema.sql" << 2;
    QTest::newRow("database of the previous release") << "resources/seed/schema.sql" << 0;
}

// A database made before the identifier was kept in it has records keyed with the one derived from
// this computer: it goes on using that one.
void TestLaunch::earlierDatabaseKeepsTheDeviceIdOfItsRecords()
{
    QFETCH(QString, schema);
    QFETCH(int, upgradeMessages);
    const QString earlier = MacAddress().getMacAddress();
    QVERIFY(QDir().mkpath(m_data->path() + QStringLiteral("/Morvantelo")));
    {
        auto db = test::databaseFromSchema(*m_data, schema, QStringLiteral("Morvantelo/Morvantdb.sql"));
        QVERIFY(db);
        // Takes away the table that keeps the identifier, so the file looks like one made before
        // there was such a table; IF EXISTS lets the same line serve a schema without it.
        QCOMPARE(sqlite3_exec(db->handle(), "DROP TABLE IF EXISTS Device", nullptr, nullptr, nullptr), SQLITE_OK);
        // This record carries the derived identifier as its DeviceId; a launch that chose a new
        // one would leave it keyed to another device.
        Statement recipe(db->handle(), "INSERT INTO Recipes (RecipeId, DeviceId, RecipeName, SyncVersion, "
                                       "ModifiedSinceSync) VALUES (5, ?, 'Soup', 3, 0)");
        recipe.bind(1, earlier);
        QVERIFY(recipe.run());
    }
    // One expectation per message: ignoreMessage covers a single occurrence, and the test fails if
    // one of them does not come.
    for (int k = 0; k < upgradeMessages; ++k)
        QTest::ignoreMessage(QtInfoMsg, "Field inserted");
    // The first start meets the earlier file, the second the file as the first start left it; both
    // must give the same identifier.
    QCOMPARE(launchedDeviceId(m_secrets), earlier);
    QCOMPARE(launchedDeviceId(m_secrets), earlier);
}

// A database file of 0 bytes has none of the tables: the upgrade cannot finish, and the file is the user's.
void TestLaunch::emptyDatabaseFileIsReportedAndKept()
{
    QVERIFY(QDir().mkpath(m_data->path() + QStringLiteral("/Morvantelo")));
    QFile empty(databasePath());
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QStringList reported;
    AppDelegate delegate(m_secrets);
    delegate.setFailureReporter([&reported](const QString &text) { reported.append(text); });
    QTest::ignoreMessage(QtCriticalMsg, "Error: failed to unload with message 'no such table: ShoppingListItems'.");
    QVERIFY(!delegate.applicationDidFinishLaunching());
    QCOMPARE(
        reported,
        QStringList{
            QStringLiteral("Morvantelo cannot start: its database file %1 is empty or damaged.").arg(databasePath())});
    QVERIFY(!delegate.startUpWindow());
    QVERIFY(QFile::exists(databasePath()));
    QCOMPARE(QFileInfo(databasePath()).size(), 0);
}

void TestLaunch::deviceIdThatCannotBeKeptFailsTheLaunch()
{
    QVERIFY(QDir().mkpath(m_data->path() + QStringLiteral("/Morvantelo")));
    {
        auto db = test::databaseFromSchema(*m_data, QStringLiteral("resources/seed/schema.sql"),
                                           QStringLiteral("Morvantelo/Morvantdb.sql"));
        QVERIFY(db);
        QCOMPARE(sqlite3_exec(db->handle(),
                              "CREATE TRIGGER Refuse BEFORE INSERT ON Device BEGIN SELECT RAISE(ABORT, 'disk full'); "
                              "END",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
    }
    QStringList reported;
    AppDelegate delegate(m_secrets);
    delegate.setFailureReporter([&reported](const QString &text) { reported.append(text); });
    const QString text = QStringLiteral("Error: failed to insert into the database with message 'disk full'.");
    QTest::ignoreMessage(QtCriticalMsg, qPrintable(text));
    QVERIFY(!delegate.applicationDidFinishLaunching());
    QCOMPARE(reported, QStringList{QStringLiteral("Morvantelo cannot start because of a database error: ") + text});
    QVERIFY(!delegate.startUpWindow());
    QVERIFY(!delegate.linkImport());
}

QTEST_MAIN(TestLaunch)
#include "test_launch.moc"
