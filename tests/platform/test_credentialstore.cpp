// Runs against the real Secret Service: start it with scripts/with-keyring.sh.
#include "platform/CredentialStore.h"

#include <QProcess>
#include <QUuid>
#include <QtTest>

#include <cstdio>

using namespace mvt;

class TestCredentialStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void storedPasswordReadsBack_data();
    void storedPasswordReadsBack();
    void storeReplacesPreviousEntry();
    void accountsAreSeparate();
    void removedEntryReadsAbsent();
    void unknownAccountReadsAbsent();
    void usableFromWorkerThread();
    void missingServiceFailsWithoutLoggingPassword();
    void lockedEntryReadsUnreadableWithoutPrompt();

private:
    QString newAccount();

    CredentialStore m_store;
    // Names handed out since the last completed cleanup(). A name has to be in here before its
    // password is stored, or a failed check would leave the entry in the keyring.
    QStringList m_accounts;
};

// A random UUID goes into each name, so entries left by another run, or made by one running at the
// same time, cannot meet this one's.
QString TestCredentialStore::newAccount()
{
    m_accounts << QStringLiteral("mvt-test-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    return m_accounts.last();
}

void TestCredentialStore::initTestCase()
{
    // Qt Test runs no test function once initTestCase() has failed, so a missing service shows as
    // this one message. The probe stays listed in m_accounts, and the cleanup() after the first
    // test function removes it.
    const QString probe = newAccount();
    QVERIFY2(m_store.storePassword(probe, QStringLiteral("probe")),
             "No Secret Service answered: run the tests under scripts/with-keyring.sh");
}

void TestCredentialStore::cleanup()
{
    // Some listed accounts have no entry by now, or never had one, so this relies on
    // removePassword() succeeding for them too. A failed QVERIFY returns before the list is
    // cleared, and the next cleanup() tries the same names again.
    for (const QString &account : std::as_const(m_accounts))
        QVERIFY(m_store.removePassword(account));
    m_accounts.clear();
}

void TestCredentialStore::storedPasswordReadsBack_data()
{
    QTest::addColumn<QString>("accountSuffix");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << ""
                           << "s3cret";
    QTest::newRow("non-ASCII password and account") << " señor José" << QStringLiteral("pässwörd ✓ 日本");
    // Blanks at both ends would show up any trimming, and the quotes any quoting or unquoting on
    // the way.
    QTest::newRow("blanks and quotes kept") << " 'x'"
                                            << " a \"b\" ";
}

void TestCredentialStore::storedPasswordReadsBack()
{
    QFETCH(QString, accountSuffix);
    QFETCH(QString, password);
    const QString account = newAccount() + accountSuffix;
    m_accounts.last() = account;
    QVERIFY(m_store.storePassword(account, password));
    QCOMPARE(m_store.readPassword(account).password(), std::optional<QString>(password));
}

void TestCredentialStore::storeReplacesPreviousEntry()
{
    const QString account = newAccount();
    QVERIFY(m_store.storePassword(account, QStringLiteral("first")));
    QVERIFY(m_store.storePassword(account, QStringLiteral("second")));
    QCOMPARE(m_store.readPassword(account).password(), std::optional<QString>(QStringLiteral("second")));
    QVERIFY(m_store.removePassword(account));
    QCOMPARE(m_store.readPassword(account).password(), std::nullopt);
}

void TestCredentialStore::accountsAreSeparate()
{
    const QString one = newAccount();
    const QString two = newAccount();
    QVERIFY(m_store.storePassword(one, QStringLiteral("one")));
    QVERIFY(m_store.storePassword(two, QStringLiteral("two")));
    QVERIFY(m_store.removePassword(one));
    QCOMPARE(m_store.readPassword(one).password(), std::nullopt);
    QCOMPARE(m_store.readPassword(two).password(), std::optional<QString>(QStringLiteral("two")));
}

void TestCredentialStore::removedEntryReadsAbsent()
{
    const QString account = newAccount();
    QVERIFY(m_store.storePassword(account, QStringLiteral("gone soon")));
    QVERIFY(m_store.removePassword(account));
    QCOMPARE(m_store.readPassword(account).password(), std::nullopt);
    QVERIFY2(m_store.removePassword(account), "removing a missing entry is not a failure");
}

void TestCredentialStore::unknownAccountReadsAbsent()
{
    const PasswordRead read = m_store.readPassword(newAccount());
    QCOMPARE(read.password(), std::nullopt);
    QVERIFY2(read.state == PasswordRead::State::Missing, "an account without an entry is not an unreadable store");
}

void TestCredentialStore::usableFromWorkerThread()
{
    const QString account = newAccount();
    std::optional<QString> read;
    bool stored = false;
    QThread *worker = QThread::create([&] {
        CredentialStore store;
        stored = store.storePassword(account, QStringLiteral("from a worker"));
        read = store.readPassword(account).password();
    });
    worker->start();
    QVERIFY(worker->wait(30000));
    delete worker;
    QVERIFY(stored);
    QCOMPARE(read, std::optional<QString>(QStringLiteral("from a worker")));
}

// A child process of this test, started without any session bus, stores a password.
void TestCredentialStore::missingServiceFailsWithoutLoggingPassword()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/mvt-no-bus"));
    env.remove(QStringLiteral("DISPLAY"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--store-without-service")});
    QVERIFY(child.waitForFinished(30000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
    QVERIFY2(output.contains(QStringLiteral("stored=false")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("read=unreadable")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("Credential store:")), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("never-logged-7731")), qPrintable(output));
}

// A keyring of its own, in a session of its own, so that locking it disturbs no other test: the entry
// stored while it was open reads as unreadable once it is locked, unlike an account that has none, and
// no unlock prompt is asked for (one could wait for an answer for ever).
void TestCredentialStore::lockedEntryReadsUnreadableWithoutPrompt()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("MVT_KEYRING_SESSION"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(MVT_SOURCE_DIR "/scripts/with-keyring.sh"),
                {QCoreApplication::applicationFilePath(), QStringLiteral("--read-locked-entry")});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    QVERIFY2(output.contains(QStringLiteral("stored=true locked=unreadable missing=missing")), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("SystemPrompter")), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("locked-secret-4410")), qPrintable(output));
}

namespace {
const char *describe(const PasswordRead &read)
{
    switch (read.state) {
    case PasswordRead::State::Found:
        return "found";
    case PasswordRead::State::Missing:
        return "missing";
    case PasswordRead::State::Unreadable:
        return "unreadable";
    }
    return "?";
}

// Stores an entry, locks the keyring's login collection through the Secret Service and reads the entry
// back, then an account that has none.
int readLockedEntry()
{
    CredentialStore store;
    const bool stored = store.storePassword(QStringLiteral("mvt-locked"), QStringLiteral("locked-secret-4410"));
    QProcess lock;
    lock.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                QStringLiteral("org.freedesktop.Secret.Service.Lock"),
                QStringLiteral("array:objpath:/org/freedesktop/secrets/collection/login")});
    if (!lock.waitForFinished(30000) || lock.exitCode() != 0) {
        std::printf("the collection could not be locked\n");
        return 1;
    }
    std::printf("stored=%s locked=%s missing=%s\n", stored ? "true" : "false",
                describe(store.readPassword(QStringLiteral("mvt-locked"))),
                describe(store.readPassword(QStringLiteral("mvt-never-stored"))));
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--read-locked-entry") == 0) {
        QCoreApplication app(argc, argv);
        return readLockedEntry();
    }
    if (argc == 2 && qstrcmp(argv[1], "--store-without-service") == 0) {
        QCoreApplication app(argc, argv);
        CredentialStore store;
        const bool stored = store.storePassword(QStringLiteral("mvt-no-service"), QStringLiteral("never-logged-7731"));
        std::printf("stored=%s read=%s\n", stored ? "true" : "false",
                    describe(store.readPassword(QStringLiteral("mvt-no-service"))));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestCredentialStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_credentialstore.moc"
