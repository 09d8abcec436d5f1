#include "MemorySecretStore.h"
#include "SqlRows.h"
#include "StoreFixture.h"
#include "store/DatabaseError.h"
#include "store/Option.h"

#include <QtTest>

#include <memory>

using namespace mvt;

namespace {
// An unusual text, so that finding its bytes in the raw database file cannot be a coincidence.
const QString kLegacyPassword = QStringLiteral("Legacy-Pa55word-7f3kq");
} // namespace

class TestOption : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test and each data row, so the rows of
    // a table do not see each other's changes.
    void init();
    void cleanup();

    void insertedRowSpeaksEnglish();
    void withoutRowEveryFieldIsAbsent();
    void readsRowAndStoredPassword();
    void lockedStoreIsNotAnEmptyPassword_data();
    void lockedStoreIsNotAnEmptyPassword();
    void unreadPasswordSurvivesASave_data();
    void unreadPasswordSurvivesASave();
    void legacyPasswordMovesToCredentialStore();
    void legacyPasswordStaysWhenStoreRefuses();
    void unloadLanguage_data();
    void unloadLanguage();
    void unloadStoresPassword();
    void refusedPasswordIsReported();
    void refusedSaveWritesNothing_data();
    void refusedSaveWritesNothing();
    void renamedAccountTakesItsPasswordAlong();
    void failedUpdateLeavesStoreUnchanged();
    void apostrophesAreBound();

private:
    // Declared before the database on purpose: members are destroyed in reverse order, so the
    // database is closed before its directory is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
    test::MemorySecretStore m_secrets;
};

void TestOption::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Points the user data folder into the temporary directory before the database is made, so
    // that paths derived from it stay out of the real profile.
    qputenv("XDG_DATA_HOME", m_dir->path().toUtf8());
    m_db = test::seededDatabase(*m_dir);
    QVERIFY(m_db);
    // A fresh object clears the entries and also refuseWrites, which several tests leave switched
    // on.
    m_secrets = test::MemorySecretStore();
}

// Closes the database first, then deletes the directory it lies in. Tests that have already closed
// it are fine, as resetting an empty pointer does nothing.
void TestOption::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

// Only the language is filled in. The NULL columns have to come back as absent values, not as
// empty texts.
void TestOption::insertedRowSpeaksEnglish()
{
    QCOMPARE(Option::insertNewOptionValues(*m_db), 0);
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM Options WHERE Language = 'en' AND UserAccount IS NULL AND "
                                   "Password IS NULL"),
             1);
    const auto option = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    QCOMPARE(option->language(), std::optional<QString>("en"));
    QCOMPARE(option->userAccount(), std::nullopt);
    QCOMPARE(option->password(), std::nullopt);
}

void TestOption::withoutRowEveryFieldIsAbsent()
{
    // This entry would turn up as the password if the store were asked although there is no
    // account.
    m_secrets.entries[QString()] = QStringLiteral("not asked for");
    const auto option = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    QCOMPARE(option->userAccount(), std::nullopt);
    QCOMPARE(option->password(), std::nullopt);
    // Without a row the language is absent. The default en applies only to a row whose Language is
    // NULL, as the next test shows.
    QCOMPARE(option->language(), std::nullopt);
    QVERIFY(!option->dirty());
}

void TestOption::readsRowAndStoredPassword()
{
    QVERIFY(test::run(*m_db, "INSERT INTO Options VALUES ('anna', NULL, NULL)"));
    m_secrets.entries[QStringLiteral("anna")] = QStringLiteral("kept");
    // A second entry shows that the password is looked up by account and not simply taken from
    // whatever is there.
    m_secrets.entries[QStringLiteral("bruno")] = QStringLiteral("someone else's");
    const auto option = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    QCOMPARE(option->userAccount(), std::optional<QString>("anna"));
    QCOMPARE(option->password(), std::optional<QString>("kept"));
    QCOMPARE(option->language(), std::optional<QString>("en"));
    QVERIFY(!option->dirty());
}

void TestOption::lockedStoreIsNotAnEmptyPassword_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<std::optional<QString>>("password");
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("stored and open") << true << false << std::optional<QString>("kept") << false;
    QTest::newRow("never stored") << false << false << std::optional<QString>() << false;
    QTest::newRow("stored, locked") << true << true << std::optional<QString>() << true;
    QTest::newRow("never stored, locked") << false << true << std::optional<QString>() << true;
}

void TestOption::lockedStoreIsNotAnEmptyPassword()
{
    QFETCH(bool, stored);
    QFETCH(bool, locked);
    QFETCH(std::optional<QString>, password);
    QFETCH(bool, unreadable);
    QVERIFY(test::run(*m_db, "INSERT INTO Options VALUES ('anna', NULL, 'en')"));
    if (stored)
        m_secrets.entries[QStringLiteral("anna")] = QStringLiteral("kept");
    m_secrets.locked = locked;
    const auto option = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    QCOMPARE(option->password(), password);
    QCOMPARE(option->passwordUnreadable(), unreadable);
    QVERIFY(!option->dirty());
}

void TestOption::unreadPasswordSurvivesASave_data()
{
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("left as read") << std::optional<QString>() << "kept";
    QTest::newRow("field left empty") << std::optional<QString>("") << "kept";
    QTest::newRow("a new one typed") << std::optional<QString>("new") << "new";
}

// The password could not be read when the record was made; the keyring has been unlocked since. A save
// of the language must not take the unknown password for an empty one and remove the entry.
void TestOption::unreadPasswordSurvivesASave()
{
    QFETCH(std::optional<QString>, typed);
    QFETCH(QString, stored);
    QVERIFY(test::run(*m_db, "INSERT INTO Options VALUES ('anna', NULL, 'en')"));
    m_secrets.entries[QStringLiteral("anna")] = QStringLiteral("kept");
    m_secrets.locked = true;
    const auto option = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    m_secrets.locked = false;
    if (typed)
        option->setPassword(typed);
    option->setLanguage(QStringLiteral("es"));
    QVERIFY(option->unloadData());
    QCOMPARE(m_secrets.entries[QStringLiteral("anna")], stored);
    QCOMPARE(test::value(*m_db, "SELECT Language FROM Options"), QVariant("es"));
    QCOMPARE(option->passwordUnreadable(), stored == QLatin1String("kept"));
    const auto again = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    QCOMPARE(again->password(), std::optional<QString>(stored));
    QVERIFY(!again->passwordUnreadable());
}

// The old bytes must not stay readable in the database file either, even where SQLite was built
// without overwriting deleted content.
void TestOption::legacyPasswordMovesToCredentialStore()
{
    QVERIFY(test::run(*m_db, "PRAGMA secure_delete = OFF"));
    QVERIFY(test::run(*m_db, "INSERT INTO Options VALUES ('anna', ?, 'es')", {kLegacyPassword}));
    // The password in the column wins over an entry the store already has for the account.
    m_secrets.entries[QStringLiteral("anna")] = QStringLiteral("older entry");
    const auto option = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    QCOMPARE(option->password(), std::optional<QString>(kLegacyPassword));
    QCOMPARE(m_secrets.entries[QStringLiteral("anna")], kLegacyPassword);
    QCOMPARE(test::value(*m_db, "SELECT Password FROM Options"), QVariant());
    QCOMPARE(test::value(*m_db, "SELECT UserAccount FROM Options"), QVariant("anna"));
    QCOMPARE(test::value(*m_db, "SELECT Language FROM Options"), QVariant("es"));
    // The move is written during loading, so there is nothing left to save.
    QVERIFY(!option->dirty());

    // The database is closed before its file is read, so the search sees the final content.
    m_db.reset();
    QFile file(m_dir->filePath(QStringLiteral("test.sql")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(!file.readAll().contains(kLegacyPassword.toUtf8()), "the old password is still in the file");
}

void TestOption::legacyPasswordStaysWhenStoreRefuses()
{
    QVERIFY(test::run(*m_db, "INSERT INTO Options VALUES ('anna', ?, 'es')", {kLegacyPassword}));
    m_secrets.refuseWrites = true;
    // Has to come before the call that warns. The test also fails if the warning does not appear,
    // so a refused move cannot pass silently.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("credential store"));
    const auto option = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    // The user still gets the password although the move failed, and the column keeps it as the
    // only copy.
    QCOMPARE(option->password(), std::optional<QString>(kLegacyPassword));
    QCOMPARE(test::value(*m_db, "SELECT Password FROM Options"), QVariant(kLegacyPassword));
    QVERIFY(m_secrets.entries.empty());

    m_secrets.refuseWrites = false;
    // Simply loading again completes the move once the store accepts writes.
    const auto retried = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    QCOMPARE(retried->password(), std::optional<QString>(kLegacyPassword));
    QCOMPARE(m_secrets.entries[QStringLiteral("anna")], kLegacyPassword);
    QCOMPARE(test::value(*m_db, "SELECT Password FROM Options"), QVariant());
}

void TestOption::unloadLanguage_data()
{
    QTest::addColumn<QVariant>("language");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty writes en") << QVariant("") << "en";
    QTest::newRow("absent writes en") << QVariant() << "en";
    QTest::newRow("portuguese") << QVariant("pt") << "pt";
    // Only a missing or empty language is replaced; the case of the letters is not changed.
    QTest::newRow("written as given") << QVariant("ES") << "ES";
}

void TestOption::unloadLanguage()
{
    QFETCH(QVariant, language);
    QFETCH(QString, stored);
    QVERIFY(test::run(*m_db, "INSERT INTO Options VALUES ('anna', NULL, 'es')"));
    const auto option = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    // A default QVariant is null and stands for an absent language, while QVariant("") is not null
    // and becomes an empty text.
    option->setLanguage(language.isNull() ? std::nullopt : std::optional<QString>(language.toString()));
    QVERIFY(option->dirty());
    QVERIFY(option->unloadData());
    QVERIFY(!option->dirty());
    QCOMPARE(test::value(*m_db, "SELECT Language FROM Options"), QVariant(stored));
    // The default en goes into the row only. The object keeps the value it was given, even if that
    // is empty or absent.
    QCOMPARE(option->language(), language.isNull() ? std::nullopt : std::optional<QString>(language.toString()));
}

void TestOption::unloadStoresPassword()
{
    // Together with the next line this leaves a row that has neither account nor password.
    QVERIFY(test::run(*m_db, "INSERT INTO Options VALUES (NULL, 'x', 'en')"));
    QVERIFY(test::run(*m_db, "UPDATE Options SET Password = NULL"));
    const auto option = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    // Account and password are set before a single save, so the entry has to be filed under the
    // new account.
    option->setUserAccount(QStringLiteral("anna"));
    option->setPassword(QStringLiteral("secret"));
    QVERIFY(option->unloadData());
    QCOMPARE(m_secrets.entries[QStringLiteral("anna")], QStringLiteral("secret"));
    QCOMPARE(test::value(*m_db, "SELECT Password FROM Options"), QVariant());
    QCOMPARE(test::value(*m_db, "SELECT UserAccount FROM Options"), QVariant("anna"));

    // Saving an empty password removes the entry instead of storing an empty one, while the object
    // goes on reporting the empty text.
    option->setPassword(QStringLiteral(""));
    QVERIFY(option->unloadData());
    QVERIFY(m_secrets.entries.empty());
    QCOMPARE(option->password(), std::optional<QString>(""));

    // Nothing changed: nothing is written, not even to a store that would refuse.
    m_secrets.refuseWrites = true;
    QVERIFY(option->unloadData());
}

// Password and row are saved as one unit: when the store refuses the password, the new language
// must not reach the row either. The object keeps both changes, and calling unloadData() again
// writes them without setting anything anew.
void TestOption::refusedPasswordIsReported()
{
    QVERIFY(test::run(*m_db, "INSERT INTO Options VALUES ('anna', NULL, 'en')"));
    m_secrets.entries[QStringLiteral("anna")] = QStringLiteral("old");
    const auto option = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    option->setPassword(QStringLiteral("new"));
    option->setLanguage(QStringLiteral("pt"));
    m_secrets.refuseWrites = true;
    QVERIFY(!option->unloadData());
    QVERIFY(option->dirty());
    QCOMPARE(m_secrets.entries[QStringLiteral("anna")], QStringLiteral("old"));
    QCOMPARE(test::value(*m_db, "SELECT Language FROM Options"), QVariant("en"));

    m_secrets.refuseWrites = false;
    QVERIFY(option->unloadData());
    QVERIFY(!option->dirty());
    QCOMPARE(m_secrets.entries[QStringLiteral("anna")], QStringLiteral("new"));
}

void TestOption::refusedSaveWritesNothing_data()
{
    QTest::addColumn<QVariant>("columnPassword");
    QTest::newRow("password an older release kept in the column") << QVariant(kLegacyPassword);
    QTest::newRow("password in the credential store") << QVariant();
}

// A save the credential store refuses leaves the row and the store as they were, so the next save
// (or, for a password still in the column, the next start) finds everything as before.
void TestOption::refusedSaveWritesNothing()
{
    // The two data rows differ in where the password lies at the start; the account and language
    // are changed in the same way in both.
    QFETCH(QVariant, columnPassword);
    QVERIFY(test::run(*m_db, "PRAGMA secure_delete = OFF"));
    QVERIFY(test::run(*m_db, "INSERT INTO Options VALUES ('anna', ?, 'es')", {columnPassword}));
    const QString password = columnPassword.isNull() ? QStringLiteral("kept") : kLegacyPassword;
    // The warning is expected only when the column holds a password, because only then does
    // loading try to move it. Announcing it in the other case would fail the test.
    if (columnPassword.isNull())
        m_secrets.entries[QStringLiteral("anna")] = password;
    else
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("credential store"));
    // Set before loading, so that a password in the column cannot leave it at that point.
    m_secrets.refuseWrites = true;
    const auto option = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    QCOMPARE(option->password(), std::optional<QString>(password));
    // No new password is set, yet the save needs the credential store: the password is filed by
    // account, so a new account name means a new entry.
    option->setUserAccount(QStringLiteral("anna.b"));
    option->setLanguage(QStringLiteral("pt"));
    QVERIFY(!option->unloadData());
    QVERIFY(option->dirty());
    QCOMPARE(test::value(*m_db, "SELECT UserAccount FROM Options"), QVariant("anna"));
    QCOMPARE(test::value(*m_db, "SELECT Language FROM Options"), QVariant("es"));
    QCOMPARE(test::value(*m_db, "SELECT Password FROM Options"), columnPassword);
    // The store still holds its one entry or, when the password is in the column, none at all.
    QCOMPARE(m_secrets.entries.size(), std::size_t(columnPassword.isNull() ? 1 : 0));

    m_secrets.refuseWrites = false;
    // The retry saves the renamed account, the language and the password together and empties the
    // column.
    QVERIFY(option->unloadData());
    QCOMPARE(test::value(*m_db, "SELECT UserAccount FROM Options"), QVariant("anna.b"));
    QCOMPARE(test::value(*m_db, "SELECT Language FROM Options"), QVariant("pt"));
    QCOMPARE(test::value(*m_db, "SELECT Password FROM Options"), QVariant());
    // The size is checked before the lookup, because operator[] would add a missing entry.
    QCOMPARE(m_secrets.entries.size(), std::size_t(1));
    QCOMPARE(m_secrets.entries[QStringLiteral("anna.b")], password);
    m_db.reset();
    QFile file(m_dir->filePath(QStringLiteral("test.sql")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(!file.readAll().contains(kLegacyPassword.toUtf8()), "the old password is still in the file");
}

// The entry is moved, not copied: one is left, under the new name. Loading again then finds the
// password through the account stored in the row.
void TestOption::renamedAccountTakesItsPasswordAlong()
{
    QVERIFY(test::run(*m_db, "INSERT INTO Options VALUES ('anna', NULL, 'en')"));
    m_secrets.entries[QStringLiteral("anna")] = QStringLiteral("pw");
    const auto option = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    option->setUserAccount(QStringLiteral("anna.b"));
    QVERIFY(option->unloadData());
    QCOMPARE(m_secrets.entries.size(), std::size_t(1));
    QCOMPARE(m_secrets.entries[QStringLiteral("anna.b")], QStringLiteral("pw"));
    QCOMPARE(Option::initOptionsFromdDatabase(*m_db, m_secrets)->password(), std::optional<QString>("pw"));
}

void TestOption::failedUpdateLeavesStoreUnchanged()
{
    QVERIFY(test::run(*m_db, "INSERT INTO Options VALUES ('anna', NULL, 'en')"));
    // Makes the database side fail while the credential store accepts writes, the reverse of the
    // tests above.
    QVERIFY(test::run(*m_db, "CREATE TRIGGER Refuse BEFORE UPDATE ON Options BEGIN SELECT RAISE(ABORT, 'read "
                             "only'); END"));
    const auto option = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    option->setPassword(QStringLiteral("new"));
    try {
        (void)option->unloadData();
        QFAIL("the update should have failed");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(), QStringLiteral("Error: failed to unload with message 'read only'."));
    }
    // The new password must not stay in the store when the row could not be updated, or the two
    // would disagree. The object remains dirty for another try.
    QVERIFY(m_secrets.entries.empty());
    QVERIFY(option->dirty());
}

void TestOption::apostrophesAreBound()
{
    QVERIFY(test::run(*m_db, "INSERT INTO Options VALUES (NULL, NULL, 'en')"));
    // If this text were pasted into the SQL, its quote would end the literal and the rest would
    // run as a statement of its own.
    const QString account = QStringLiteral("o'brien'); DROP TABLE Options; --");
    const auto option = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    option->setUserAccount(account);
    option->setPassword(QStringLiteral("it's'"));
    QVERIFY(option->unloadData());
    // Reads through a second Option, so the values come from the table and the store and not from
    // the fields just set.
    const auto reread = Option::initOptionsFromdDatabase(*m_db, m_secrets);
    QCOMPARE(reread->userAccount(), std::optional<QString>(account));
    QCOMPARE(reread->password(), std::optional<QString>("it's'"));
}

QTEST_GUILESS_MAIN(TestOption)
#include "test_option.moc"
