// Runs against the real Secret Service: start it with scripts/with-keyring.sh.
#include "StoreFixture.h"
#include "platform/CredentialStore.h"
#include "store/Option.h"

#include <QUuid>
#include <QtTest>

using namespace mvt;

// The account name and other options live in the database, the password in the keyring. The tests
// check both sides after each move, so that no password stays behind in the table.
class TestOptionKeyring : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void legacyPasswordMovesIntoKeyring();
    void savedPasswordReplacesAndEmptyRemoves();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
    CredentialStore m_keyring;
    QString m_account;
};

void TestOptionKeyring::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Set before the database is made, so that whatever looks up the user's data folder from here
    // on gets the temporary one.
    qputenv("XDG_DATA_HOME", m_dir->path().toUtf8());
    m_db = test::seededDatabase(*m_dir);
    QVERIFY(m_db);
    m_account = QStringLiteral("mvt-test-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

void TestOptionKeyring::cleanup()
{
    // Also has to succeed when the test has already removed the entry. The database is then closed
    // before its folder is deleted.
    QVERIFY(m_keyring.removePassword(m_account));
    m_db.reset();
    m_dir.reset();
}

void TestOptionKeyring::legacyPasswordMovesIntoKeyring()
{
    const QString legacy = QStringLiteral("legacy-Pässword-%1").arg(QUuid::createUuid().toString());
    Statement insert(m_db->handle(), "INSERT INTO Options (UserAccount, Password, Language) VALUES (?, ?, 'es')");
    insert.bind(1, m_account);
    insert.bind(2, legacy);
    QVERIFY(insert.run());

    const auto option = Option::initOptionsFromdDatabase(*m_db, m_keyring);
    QVERIFY2(m_keyring.readPassword(m_account).password().has_value(),
             "No password in the Secret Service: run the tests under scripts/with-keyring.sh");
    QCOMPARE(m_keyring.readPassword(m_account).password(), std::optional<QString>(legacy));
    QCOMPARE(option->password(), std::optional<QString>(legacy));
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM Options WHERE Password IS NULL AND Language = 'es'"), 1);

    const auto again = Option::initOptionsFromdDatabase(*m_db, m_keyring);
    QCOMPARE(again->password(), std::optional<QString>(legacy));
    QCOMPARE(again->userAccount(), std::optional<QString>(m_account));
}

void TestOptionKeyring::savedPasswordReplacesAndEmptyRemoves()
{
    QCOMPARE(Option::insertNewOptionValues(*m_db), 0);
    auto option = Option::initOptionsFromdDatabase(*m_db, m_keyring);
    option->setUserAccount(m_account);
    option->setPassword(QStringLiteral("first"));
    QVERIFY(option->unloadData());
    QCOMPARE(m_keyring.readPassword(m_account).password(), std::optional<QString>(QStringLiteral("first")));

    option = Option::initOptionsFromdDatabase(*m_db, m_keyring);
    QCOMPARE(option->password(), std::optional<QString>(QStringLiteral("first")));
    option->setPassword(QString());
    QVERIFY(option->unloadData());
    QCOMPARE(m_keyring.readPassword(m_account).password(), std::nullopt);
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM Options WHERE Password IS NULL"), 1);
}

QTEST_GUILESS_MAIN(TestOptionKeyring)
#include "test_option_keyring.moc"
