#include "HandlerFixture.h"

#include "service/Accounts.h"
#include "service/CredentialKey.h"
#include "service/Envelope.h"
#include "service/LinkKey.h"
#include "service/MessageReader.h"
#include "service/Pages.h"
#include "service/PasswordHash.h"
#include "service/RecipeFingerprint.h"
#include "service/RecordStore.h"
#include "service/RequestRefused.h"
#include "service/ServiceDatabase.h"
#include "service/ServiceServer.h"
#include "service/ShareHandler.h"
#include "service/SyncHandler.h"
#include "service/UpdatePolicy.h"
#include "store/Statement.h"
#include "sync/CodeGenerator.h"
#include "sync/ResponseParser.h"
#include "sync/cEncoder.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <sqlite3.h>
#include <thread>

using namespace mvt;
using namespace mvt::test;

namespace {
// A database file as an earlier release of the service left it: the accounts table every release
// had, then the tables and rows of that release.
class OlderFile
{
public:
    // The given tables may refer to accounts(id), because the accounts table is created first in
    // the same script. sqlite3_exec runs all the statements in turn and stops at the first error,
    // so one flag tells whether the whole file was written.
    OlderFile(const QString &path, const char *tables)
    {
        const QByteArray sql =
            QByteArray("CREATE TABLE accounts(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
                       "password_hash TEXT NOT NULL, version INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL);") +
            tables;
        m_written = sqlite3_open(path.toUtf8().constData(), &m_db) == SQLITE_OK &&
                    sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Each test keeps the object in an inner block, so the connection is closed before
    // ServiceDatabase opens the same file. Closing a null handle does nothing.
    ~OlderFile() { sqlite3_close(m_db); }
    // The object owns the connection; a copy would close it a second time.
    OlderFile(const OlderFile &) = delete;
    OlderFile &operator=(const OlderFile &) = delete;

    // To be checked before the file is used: the constructor reports an SQL error nowhere else,
    // and a half-written file would make the upgrade tests meaningless.
    bool written() const { return m_written; }
    // For rows that need bound values, which the constructor's plain SQL cannot carry. The handle
    // stays owned by this object.
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
    bool m_written = false;
};
} // namespace

// The service's parts that need no network: the envelope, keys, messages, sessions and pages.
class TestServiceParts : public QObject
{
    Q_OBJECT

private slots:
    void envelopeBytes_data();
    void envelopeBytes();
    void linkKey_data();
    void linkKey();
    void linkKeyFromTheProgramsKey();
    void credentialKey();
    void accountRules_data();
    void accountRules();
    void namesLikeAnExistingOne_data();
    void namesLikeAnExistingOne();
    void earlierLookAlikeAccountsKeepSigningIn();
    void sessionsExpire();
    void expiredSessionsArePurged();
    void photosMoveOutOfOlderFiles();
    void olderFileTakesShares();
    void olderFileKeepsItsLinks();
    void updateCodes_data();
    void updateCodes();
    void updatePolicyFile();
    void pagesEscape();
    void photoLimits();
    void stopBeforeListenIsKept();
};

void TestServiceParts::envelopeBytes_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QByteArray>("expected");
    // The text inside the string element is the flag, two bars, the message, one bar and the
    // payload. With an empty message the three bars meet, hence true||| here. Angle brackets are
    // escaped, quotes stay as they are.
    QTest::newRow("success with an XML payload")
        << true << QString()
        << QStringLiteral("<responsephase1 SessionID=\"ab\"><Recipes Remain='0'/></responsephase1>")
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><string>true|||&lt;responsephase1 SessionID=\"ab\"&gt;"
                      "&lt;Recipes Remain='0'/&gt;&lt;/responsephase1&gt;</string>");
    QTest::newRow("failure with a message") << false << QStringLiteral("Wrong & late") << QString()
                                            << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                                          "<string>false||Wrong &amp; late|</string>");
    // The bar separates the fields, so one inside the message would shift the payload for the
    // reader; it is expected to come out as a slash.
    QTest::newRow("a bar in the message does not split it")
        << false << QStringLiteral("a|b") << QString()
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><string>false||a/b|</string>");
    // The payload is the last field, so its bars need no replacement. The accented letter is
    // expected as the two bytes of its UTF-8 form.
    QTest::newRow("a payload may hold bars") << true << QStringLiteral("é") << QStringLiteral("OK|1.2.2")
                                             << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                                           "<string>true||\xc3\xa9|OK|1.2.2</string>");
}

void TestServiceParts::envelopeBytes()
{
    QFETCH(bool, success);
    QFETCH(QString, message);
    QFETCH(QString, payload);
    QFETCH(QByteArray, expected);
    QCOMPARE(Envelope::make(success, message, payload), expected);
}

void TestServiceParts::linkKey_data()
{
    // The expected fields are account, device, id and an optional language, joined by dashes. Rows
    // that are not valid carry empty values in the last four columns, which linkKey() does not
    // fetch.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("language");
    QTest::newRow("short") << "cook-a1b2c3-17" << true << "cook"
                           << "a1b2c3" << 17 << "";
    QTest::newRow("long") << "cook-a1b2c3-17-es" << true << "cook"
                          << "a1b2c3" << 17 << "es";
    // Dashes belong to the account as well, so the fields have to be told apart from the
    // right-hand end: 17 is the id, a1b2c3 the device and all that is left the account.
    QTest::newRow("account with dashes") << "ana-maria-lopez-a1b2c3-17" << true << "ana-maria-lopez"
                                         << "a1b2c3" << 17 << "";
    QTest::newRow("account with dashes, long") << "ana-maria-a1b2c3-17-pt" << true << "ana-maria"
                                               << "a1b2c3" << 17 << "pt";
    // The 7 must not be taken for the id. The last field is the number 17, so this is the short
    // form and cook-7 is the account.
    QTest::newRow("account ending in a number") << "cook-7-a1b2c3-17" << true << "cook-7"
                                                << "a1b2c3" << 17 << "";
    QTest::newRow("no account") << "a1b2c3-17" << false << ""
                                << "" << 0 << "";
    QTest::newRow("empty account") << "-a1b2c3-17" << false << ""
                                   << "" << 0 << "";
    // Neither form fits: the long one would need a number in place of x, the short one in place of
    // es.
    QTest::newRow("id not a number") << "cook-a1b2c3-x-es" << false << ""
                                     << "" << 0 << "";
    QTest::newRow("device not alphanumeric") << "cook-a1_b2-17" << false << ""
                                             << "" << 0 << "";
    QTest::newRow("nothing") << "" << false << ""
                             << "" << 0 << "";
}

void TestServiceParts::linkKey()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<LinkKey> key = LinkKey::parse(text);
    QCOMPARE(key.has_value(), valid);
    // The checks below read through the optional, which holds nothing for a refused text.
    if (!valid)
        return;
    QFETCH(QString, account);
    QFETCH(QString, device);
    QFETCH(int, id);
    QFETCH(QString, language);
    QCOMPARE(key->account, account);
    QCOMPARE(key->recipe.device, device);
    QCOMPARE(key->recipe.id, id);
    QCOMPARE(key->language, language);
}

void TestServiceParts::linkKeyFromTheProgramsKey()
{
    // Goes the whole way from the program's key generator through the decoding to the link's
    // fields, so a change of format on one side alone shows up here. The account has a dash in it
    // on purpose of the split from the right.
    const QString key = CodeGenerator::GenerateKey(QStringLiteral("ana-maria"), QStringLiteral("a1b2c3d4e5f6"),
                                                   QStringLiteral("42"), QStringLiteral("pt"));
    const std::optional<QString> text = CredentialKey::text(key);
    QVERIFY(text);
    const std::optional<LinkKey> link = LinkKey::parse(*text);
    QVERIFY(link);
    QCOMPARE(link->account, QStringLiteral("ana-maria"));
    QCOMPARE(link->recipe.id, 42);
    QCOMPARE(link->language, QStringLiteral("pt"));
    // A text that does not decode gives an empty optional; this call does not throw.
    QVERIFY(!CredentialKey::text(QStringLiteral("not a key")));
}

void TestServiceParts::credentialKey()
{
    // Taken once and passed to each decode, so the ages below are measured from one fixed moment.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The password may hold commas: only the first one separates.
    const CredentialKey::Decoded decoded = CredentialKey::decode(
        CodeGenerator::GenerateKey(QStringLiteral("cook"), QStringLiteral("pa,ss wörd")), 60, now);
    QCOMPARE(decoded.account, QStringLiteral("cook"));
    QCOMPARE(decoded.password, QStringLiteral("pa,ss wörd"));

    // Encodes the text with a chosen time stamp and turns the outcome into a value: the reason if
    // decode() refuses the key, nullopt if it accepts it. That lets each case below be a single
    // comparison.
    const auto refusal = [&](const std::string &text, qint64 stamp, qint64 maxAge) {
        try {
            CredentialKey::decode(QString::fromStdString(encodeKey(text, static_cast<uint32_t>(stamp))), maxAge, now);
        } catch (const RequestRefused &refused) {
            return std::optional<ServiceTexts::Text>(refused.reason());
        }
        return std::optional<ServiceTexts::Text>();
    };
    // A stamp an hour off is refused in both directions with a limit of 60, so a key from the
    // future is no better than an old one. With a limit of 0 the same old stamp passes, as age is
    // then not checked.
    QCOMPARE(refusal("cook,secret", now - 3600, 60), ServiceTexts::Text::KeyExpired);
    QCOMPARE(refusal("cook,secret", now + 3600, 60), ServiceTexts::Text::KeyExpired);
    QCOMPARE(refusal("cook,secret", now - 3600, 0), std::nullopt);
    // A good stamp does not help a text without a comma, with an empty account or with bytes that
    // are not UTF-8.
    QCOMPARE(refusal("no comma", now, 60), ServiceTexts::Text::BadKey);
    QCOMPARE(refusal(",secret", now, 60), ServiceTexts::Text::BadKey);
    QCOMPARE(refusal("cook,\xff\xfe", now, 60), ServiceTexts::Text::BadKey);
}

void TestServiceParts::accountRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    using R = Accounts::AddResult;
    QTest::newRow("plain") << "cook"
                           << "12345678" << int(R::Added);
    QTest::newRow("dashes and accents") << "ana-maría"
                                        << "contraseña" << int(R::Added);
    QTest::newRow("comma in the name") << "a,b"
                                       << "12345678" << int(R::CommaInName);
    QTest::newRow("empty name") << ""
                                << "12345678" << int(R::EmptyName);
    QTest::newRow("space before the name") << " cook"
                                           << "12345678" << int(R::BlankAroundName);
    QTest::newRow("space after the name") << "bob "
                                          << "12345678" << int(R::BlankAroundName);
    QTest::newRow("control character") << "co\tok"
                                       << "12345678" << int(R::ControlInName);
    QTest::newRow("zero-width space") << QString::fromUtf8("ali\u200bce") << "12345678" << int(R::FormatInName);
    QTest::newRow("right-to-left override") << QString::fromUtf8("\u202eecila") << "12345678" << int(R::FormatInName);
    QTest::newRow("soft hyphen") << QString::fromUtf8("ali\u00adce") << "12345678" << int(R::FormatInName);
    QTest::newRow("format character past the first plane")
        << QString::fromUtf8("alice\U000e0041") << "12345678" << int(R::FormatInName);
    QTest::newRow("letters past the first plane") << QString::fromUtf8("cook\U0001d49c") << "12345678" << int(R::Added);
    QTest::newRow("name too long") << QString(65, QLatin1Char('n')) << "12345678" << int(R::LongName);
    QTest::newRow("64 characters, not bytes") << QString(64, QChar(0xe9)) << "12345678" << int(R::Added);
    QTest::newRow("seven characters") << "cook"
                                      << "1234567" << int(R::ShortPassword);
    QTest::newRow("eight characters, not bytes") << "cook"
                                                 << "ééééééé" << int(R::ShortPassword);
    QTest::newRow("1024 characters, not bytes") << "cook" << QString(1024, QChar(0xe9)) << int(R::Added);
    QTest::newRow("1025 characters") << "cook" << QString(1025, QLatin1Char('p')) << int(R::LongPassword);
}

void TestServiceParts::accountRules()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, result);
    QTemporaryDir dir;
    ServiceDatabase db(dir.filePath(QStringLiteral("s.sqlite")));
    Accounts accounts(db);
    QCOMPARE(int(accounts.add(name, password)), result);
    // A refused name or password leaves no account to verify, so the rest applies to the added
    // ones only.
    if (result != int(Accounts::AddResult::Added))
        return;
    // The same call again must find the name in use, even with the right password.
    QCOMPARE(int(accounts.add(name, password)), int(Accounts::AddResult::Taken));
    QCOMPARE(accounts.verify(name, password).outcome, Accounts::Outcome::Accepted);
    QCOMPARE(accounts.verify(name, password + QLatin1Char('x')).outcome, Accounts::Outcome::Refused);
    // The password is nowhere in the file.
    Statement select(db.handle(), "SELECT password_hash FROM accounts");
    QVERIFY(select.next());
    const QString stored = select.columnText(0);
    // The prefix names the hash method. Together with the next check it shows that the column
    // holds a hash and not the text that was given.
    QVERIFY(stored.startsWith(QLatin1String("scrypt$")));
    QVERIFY(!stored.contains(password));
    // Nor can anyone but its owner read the hashes.
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Checked while db is still open, because SQLite normally removes the -wal file when the last
    // connection closes. The existence check keeps a missing file from passing for one with no
    // permissions.
    for (const QString &file : {QStringLiteral("s.sqlite"), QStringLiteral("s.sqlite-wal")}) {
        QVERIFY2(QFile::exists(dir.filePath(file)), qPrintable(file));
        QCOMPARE(QFile::permissions(dir.filePath(file)) & others, QFileDevice::Permissions());
    }
}

void TestServiceParts::namesLikeAnExistingOne_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    using R = Accounts::AddResult;
    QTest::newRow("the same name") << "alice" << int(R::Taken);
    QTest::newRow("a capital first") << "Alice" << int(R::TakenInOtherCase);
    QTest::newRow("all capitals") << "ALICE" << int(R::TakenInOtherCase);
    QTest::newRow("capitals beyond ASCII") << QString::fromUtf8("MARÍA JOSÉ") << int(R::TakenInOtherCase);
    QTest::newRow("capitals of another script") << QString::fromUtf8("ΣΟΦΊΑ") << int(R::TakenInOtherCase);
    QTest::newRow("another accent is another name") << QString::fromUtf8("alicé") << int(R::Added);
    QTest::newRow("a longer name") << "alice2" << int(R::Added);
}

// The account name is what a recipient reads in a mail: one that differs from an existing one only
// in capital letters would pass for it.
void TestServiceParts::namesLikeAnExistingOne()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    QTemporaryDir dir;
    ServiceDatabase db(dir.filePath(QStringLiteral("s.sqlite")));
    Accounts accounts(db);
    for (const char *existing : {"alice", "maría josé", "σοφία"})
        QCOMPARE(int(accounts.add(QString::fromUtf8(existing), QStringLiteral("12345678"))),
                 int(Accounts::AddResult::Added));
    QCOMPARE(int(accounts.add(name, QStringLiteral("other-password"))), result);
    QCOMPARE(accounts.verify(name, QStringLiteral("other-password")).outcome,
             result == int(Accounts::AddResult::Added) ? Accounts::Outcome::Accepted : Accounts::Outcome::Refused);
}

// Names that an earlier release took side by side stay what they were: each signs in with its own
// password, and only with it.
void TestServiceParts::earlierLookAlikeAccountsKeepSigningIn()
{
    QTemporaryDir dir;
    ServiceDatabase db(dir.filePath(QStringLiteral("s.sqlite")));
    const QStringList names{QStringLiteral("alice"), QStringLiteral("Alice"), QString::fromUtf8("ali\u200bce")};
    for (const QString &name : names) {
        Statement insert(db.handle(), "INSERT INTO accounts(name, password_hash, created) VALUES(?, ?, 0)");
        insert.bind(1, name);
        insert.bind(2, QString::fromLatin1(PasswordHash::make(QStringLiteral("password of ") + name)));
        QVERIFY(insert.run());
    }
    Accounts accounts(db);
    for (const QString &name : names) {
        QCOMPARE(accounts.verify(name, QStringLiteral("password of ") + name).outcome, Accounts::Outcome::Accepted);
        QCOMPARE(accounts.verify(name, QStringLiteral("password of alice")).outcome,
                 name == QLatin1String("alice") ? Accounts::Outcome::Accepted : Accounts::Outcome::Refused);
    }
}

void TestServiceParts::sessionsExpire()
{
    HandlerFixture fixture;
    const qint64 start = HandlerFixture::now;
    ResponseParser parser;
    // An empty SessionID asks for a new session; the reply carries the id that the later messages
    // must repeat.
    parser.parseResponse(fixture.send("<SyncPhase1 SessionID=\"\"><Recipes ItemsToTransfer='1'/></SyncPhase1>", start));
    const QString session = parser.sessionId();
    QCOMPARE(session.size(), 32);
    const QByteArray page = QStringLiteral("<SyncPhase1 SessionID=\"%1\"><Recipes ItemsToTransfer='1'/></SyncPhase1>")
                                .arg(session)
                                .toUtf8();
    // Every use keeps it open for another 30 minutes...
    fixture.send(page, start + 29 * 60);
    // At 58 minutes the session is older than 30 minutes since its start but only 29 since its
    // last use, so this passes only if the use at minute 29 moved the limit.
    fixture.send(page, start + 58 * 60);
    // ...and 30 unused minutes end it.
    try {
        // The last use was at minute 58, so the limit falls at minute 88; one second more is too
        // late.
        fixture.send(page, start + 88 * 60 + 1);
        QFAIL("an expired session was accepted");
    } catch (const RequestRefused &refused) {
        QCOMPARE(refused.reason(), ServiceTexts::Text::SessionUnknown);
    }
}

void TestServiceParts::expiredSessionsArePurged()
{
    // The session must have something in each of its tables when it is abandoned. With this
    // fixture one of the two stored records is paged and the other stays queued.
    HandlerFixture fixture(1);
    fixture.storePhotos(2);
    const qint64 start = HandlerFixture::now;
    ResponseParser parser;
    parser.parseResponse(fixture.send("<SyncPhase1 SessionID=\"\"><Recipes><Recipe Id='3,dev' Version='0' "
                                      "Status='M'/></Recipes><Recipes ItemsToTransfer='1'/></SyncPhase1>",
                                      start));
    const QString abandoned = parser.sessionId();
    // Counts only the rows of the abandoned session, so the session opened later does not disturb
    // the result. A table name cannot be bound as a parameter and is therefore joined into the
    // SQL; the sessions table has its key in id, the others in session.
    const auto rowsOf = [&](const char *table) {
        const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table + " WHERE " +
                               (QByteArray(table) == "sessions" ? "id" : "session") + " = ?";
        Statement count(fixture.db.handle(), sql.constData());
        count.bind(1, abandoned);
        // The -1 for a failed query matches none of the expected counts, so an error cannot look
        // like an empty table.
        return count.next() ? count.columnInt(0) : -1;
    };
    // Seen: the record it named and the one paged; queued: the other one.
    QCOMPARE(rowsOf("sessions"), 1);
    QCOMPARE(rowsOf("session_seen"), 2);
    QCOMPARE(rowsOf("session_paging"), 1);
    QCOMPARE(rowsOf("session_queue"), 1);
    // A session never ended is gone from the file, with all it held, once it has expired.
    fixture.openSession(start + SessionStore::idleLimitSeconds + 1);
    // Opening another session past the limit is what triggers the cleaning; the abandoned one is
    // not touched again itself.
    for (const char *table : {"sessions", "session_seen", "session_paging", "session_queue"})
        QVERIFY2(rowsOf(table) == 0, table);
}

void TestServiceParts::photosMoveOutOfOlderFiles()
{
    // A file as the service made it while photos lived in the recipes' rows.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.sqlite"));
    {
        // Bread has a photo of four bytes and Soup has none, so the move is tested with a value
        // and with NULL.
        OlderFile old(
            file, "CREATE TABLE recipes(account INTEGER NOT NULL REFERENCES accounts(id), rid INTEGER NOT NULL, "
                  "device TEXT NOT NULL, version INTEGER NOT NULL, deleted INTEGER NOT NULL DEFAULT 0, "
                  "name TEXT NOT NULL DEFAULT '', prep TEXT NOT NULL DEFAULT '', comments TEXT NOT NULL DEFAULT '', "
                  "est_serv TEXT NOT NULL DEFAULT '', est_prep_time TEXT NOT NULL DEFAULT '', "
                  "est_cal_serv TEXT NOT NULL DEFAULT '', language TEXT NOT NULL DEFAULT '', "
                  "shared_date TEXT NOT NULL DEFAULT '', photo BLOB, PRIMARY KEY(account, rid, device)) WITHOUT ROWID;"
                  "INSERT INTO accounts VALUES(1, 'cook', 'x', 2, 0);"
                  "INSERT INTO recipes(account, rid, device, version, name, photo) VALUES(1, 1, 'dev', 1, 'Bread', "
                  "x'89504e47');"
                  "INSERT INTO recipes(account, rid, device, version, name) VALUES(1, 2, 'dev', 2, 'Soup');");
        QVERIFY(old.written());
    }
    ServiceDatabase db(file);
    RecordStore records(db);
    // The read runs inside a transaction of the database. The 1 is the account id that the old
    // file's INSERT gave to cook.
    const auto read = [&](int id) {
        return db.transaction([&] { return records.recipe(1, RecordKey{id, QStringLiteral("dev")}); });
    };
    QCOMPARE(read(1).photo, QByteArray::fromHex("89504e47"));
    QCOMPARE(read(1).name, QStringLiteral("Bread"));
    QVERIFY(read(2).photo.isEmpty());
    // Reading the photo back is not enough, since it could still come from the old column; the
    // column itself must be gone from recipes.
    Statement column(db.handle(), "SELECT count(*) FROM pragma_table_info('recipes') WHERE name = 'photo'");
    QVERIFY(column.next());
    QCOMPARE(column.columnInt(0), 0);
}

void TestServiceParts::olderFileTakesShares()
{
    // A file as the service made it before shares kept what a link is checked against.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.sqlite"));
    {
        // This shared_recipes table has no fingerprint column, and its one share belongs to
        // account 1.
        OlderFile old(
            file,
            "CREATE TABLE shared_recipes(id INTEGER PRIMARY KEY, account INTEGER NOT NULL REFERENCES accounts(id), "
            "shared INTEGER NOT NULL, name TEXT NOT NULL, message TEXT NOT NULL);"
            "INSERT INTO accounts VALUES(1, 'cook', 'x', 1, 0);"
            "INSERT INTO shared_recipes VALUES(1, 1, 0, 'Bread', '<Recipe><Name>Bread</Name></Recipe>');");
        QVERIFY(old.written());
    }
    ServiceDatabase db(file);
    Accounts accounts(db);
    ShareHandler sharing(db, accounts);
    RecordStore records(db);
    RecipeCopy bread;
    bread.name = QStringLiteral("Bread");
    bread.preparation = QStringLiteral("Knead");
    bread.ingredients = {{QStringLiteral("Flour"), QString()}};
    bread.language = QStringLiteral("en");
    // Only the synchronized copy is stored at this point. It carries the same name, ingredient and
    // preparation as the share sent below, which is what lets the two be matched.
    db.transaction([&] { records.storeRecipe(1, RecordKey{1, QStringLiteral("dev")}, 1, bread); });
    const QString key = CodeGenerator::GenerateKey(QStringLiteral("cook"), QStringLiteral("dev"), QStringLiteral("1"));

    // The share kept before publishes nothing; one made now publishes the synchronized copy it matches.
    QVERIFY(!sharing.linked(key));
    // The empty Qty corresponds to the null quantity in bread. The language is empty here and en
    // in the stored copy, and the link is still expected to work, so the language must not decide
    // the match.
    sharing.share(1,
                  "<Recipe><Name>Bread</Name><IngList><Ing><Name>Flour</Name><Qty/></Ing></IngList><Prep>Knead</Prep>"
                  "<Comments/><EstServ/><EstPrepTime/><EstCalServ/><Img/><Info><Categories/><Lng/></Info></Recipe>",
                  QDateTime::currentSecsSinceEpoch());
    const std::optional<ShareHandler::Linked> linked = sharing.linked(key);
    QVERIFY(linked);
    // The answer must hold the preparation of the recipe stored above.
    QCOMPARE(linked->recipe.preparation, QStringLiteral("Knead"));
    Statement shares(db.handle(), "SELECT count(*) FROM shared_recipes");
    QVERIFY(shares.next());
    // The old share is kept beside the new one; the upgrade must not drop it.
    QCOMPARE(shares.columnInt(0), 2);
}

void TestServiceParts::olderFileKeepsItsLinks()
{
    // A file as the service made it while a link was checked against the shares on each request:
    // the recipes' rows carry no fingerprint, the share of Bread does.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.sqlite"));
    RecipeCopy bread;
    bread.name = QStringLiteral("Bread");
    bread.preparation = QStringLiteral("Knead");
    bread.ingredients = {{QStringLiteral("Flour"), QStringLiteral("1 kg")}};
    {
        // Recipe 1 matches the shared Bread, recipe 2 differs only in its ingredient, Rye for
        // Flour, and recipe 3 is deleted. The upgrade has to tell them apart by content, as the
        // rows have no mark of their own.
        OlderFile old(
            file,
            "CREATE TABLE recipes(account INTEGER NOT NULL REFERENCES accounts(id), rid INTEGER NOT NULL, "
            "device TEXT NOT NULL, version INTEGER NOT NULL, deleted INTEGER NOT NULL DEFAULT 0, "
            "name TEXT NOT NULL DEFAULT '', prep TEXT NOT NULL DEFAULT '', comments TEXT NOT NULL DEFAULT '', "
            "est_serv TEXT NOT NULL DEFAULT '', est_prep_time TEXT NOT NULL DEFAULT '', "
            "est_cal_serv TEXT NOT NULL DEFAULT '', language TEXT NOT NULL DEFAULT '', "
            "shared_date TEXT NOT NULL DEFAULT '', PRIMARY KEY(account, rid, device)) WITHOUT ROWID;"
            "CREATE TABLE recipe_ingredients(account INTEGER NOT NULL, rid INTEGER NOT NULL, device TEXT NOT NULL, "
            "position INTEGER NOT NULL, name TEXT NOT NULL, qty TEXT NOT NULL, "
            "PRIMARY KEY(account, rid, device, position)) WITHOUT ROWID;"
            "CREATE TABLE shared_recipes(id INTEGER PRIMARY KEY, account INTEGER NOT NULL REFERENCES accounts(id), "
            "shared INTEGER NOT NULL, name TEXT NOT NULL, message TEXT NOT NULL, fingerprint BLOB);"
            "INSERT INTO accounts VALUES(1, 'cook', 'x', 3, 0);"
            "INSERT INTO recipes(account, rid, device, version, name, prep, language) "
            "VALUES(1, 1, 'dev', 1, 'Bread', 'Knead', 'en'), (1, 2, 'dev', 2, 'Bread', 'Knead', 'en');"
            "INSERT INTO recipes(account, rid, device, version, deleted) VALUES(1, 3, 'dev', 3, 1);"
            "INSERT INTO recipe_ingredients VALUES(1, 1, 'dev', 0, 'Flour', '1 kg'), (1, 2, 'dev', 0, 'Rye', '1 kg');");
        QVERIFY(old.written());
        // Declared after old, so the statement is destroyed before the connection it belongs to is
        // closed.
        Statement share(old.handle(), "INSERT INTO shared_recipes VALUES(1, 1, 0, 'Bread', '<Recipe/>', ?)");
        // The fingerprint is computed by the service's own function, because a literal in the SQL
        // would have to be replaced whenever that computation changes.
        ServiceDatabase::bindBlob(share, 1, RecipeFingerprint::of(bread));
        QVERIFY(share.run());
    }
    ServiceDatabase db(file);
    Accounts accounts(db);
    ShareHandler sharing(db, accounts);
    RecordStore records(db);
    const auto key = [](int id) {
        return CodeGenerator::GenerateKey(QStringLiteral("cook"), QStringLiteral("dev"), QString::number(id));
    };

    // The link that was answered before is answered after the upgrade, and goes on after an edit.
    QVERIFY(sharing.linked(key(1)));
    // Same name and preparation as the share, but another ingredient: a match by name alone would
    // wrongly publish this one.
    QVERIFY(!sharing.linked(key(2)));
    QVERIFY(!sharing.linked(key(3)));
    bread.preparation = QStringLiteral("Knead and bake");
    // Version 4 follows the account's version 3 in the old file. The edited text no longer matches
    // the fingerprint of the share, so the link can go on only if the upgrade recorded on the
    // recipe that it is shared.
    db.transaction([&] { records.storeRecipe(1, RecordKey{1, QStringLiteral("dev")}, 4, bread); });
    const std::optional<ShareHandler::Linked> linked = sharing.linked(key(1));
    QVERIFY(linked);
    QCOMPARE(linked->recipe.preparation, QStringLiteral("Knead and bake"));
}

void TestServiceParts::updateCodes_data()
{
    // The leftmost number that differs from the latest version decides the code. Each answer also
    // names the latest version after the bar, even when the client has a newer one.
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    // Latest 2.4.3, minimum 1.5.
    QTest::newRow("current") << "2.4.3"
                             << "OK|2.4.3";
    QTest::newRow("newer test build") << "2.5.0"
                                      << "OK|2.4.3";
    QTest::newRow("older patch") << "2.4.1"
                                 << "EDIT-LEVEL|2.4.3";
    // 9 is more than 3 in the last place, but the middle number, 3 against 4, is decided first.
    QTest::newRow("older minor") << "2.3.9"
                                 << "MINOR|2.4.3";
    QTest::newRow("older major") << "1.9.0"
                                 << "MAJOR-SUGGEST|2.4.3";
    // 1.4.9 lies below 1.5.0, which turns the suggestion into a forced update.
    QTest::newRow("below the minimum") << "1.4.9"
                                       << "MAJOR-FORCE|2.4.3";
    // The missing third number counts as 0, so 1.5 equals the minimum 1.5.0 and is not below it.
    QTest::newRow("at the minimum") << "1.5"
                                    << "MAJOR-SUGGEST|2.4.3";
    // An empty expectation stands for a refusal; updateCodes() checks it in its catch block.
    QTest::newRow("unreadable") << "two"
                                << "";
}

void TestServiceParts::updateCodes()
{
    QFETCH(QString, version);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("policy")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The row with the application's own name must win over the star: with 9.9.9 as the latest
    // version none of the expected answers would come out. The first line checks that comments are
    // skipped.
    file.write("# application latest minimum\nMac-Intel-10.5 2.4.3 1.5.0\n* 9.9.9 1.0\n");
    // Closing writes out what QFile still buffers; fromFile() opens the file by name and might
    // otherwise find it empty.
    file.close();
    QString error;
    const std::optional<UpdatePolicy> policy = UpdatePolicy::fromFile(file.fileName(), &error);
    QVERIFY2(policy, qPrintable(error));
    try {
        QCOMPARE(policy->answer(QStringLiteral("Mac-Intel-10.5"), version), expected);
    } catch (const RequestRefused &refused) {
        // Only the row with no expected answer may end up here; a refusal of a readable version
        // fails the test.
        QVERIFY(expected.isEmpty());
        QCOMPARE(refused.reason(), ServiceTexts::Text::UnknownVersion);
    }
}

void TestServiceParts::updatePolicyFile()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("policy")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The minimum is missing from this line, so the whole file is refused instead of the line
    // being skipped.
    file.write("Linux 2.0\n");
    file.close();
    QString error;
    QVERIFY(!UpdatePolicy::fromFile(file.fileName(), &error));
    // The message has to point to the line at fault, here the first, between colons.
    QVERIFY2(error.contains(QLatin1String(":1:")), qPrintable(error));
    QVERIFY(!UpdatePolicy::fromFile(dir.filePath(QStringLiteral("missing")), &error));
    // Without a file the policy has no latest version to compare with, so it answers OK with the
    // client's own version for an application it does not know.
    QCOMPARE(UpdatePolicy().answer(QStringLiteral("any"), QStringLiteral("1.2.2")), QStringLiteral("OK|1.2.2"));
}

void TestServiceParts::pagesEscape()
{
    RecipeCopy recipe;
    recipe.name = QStringLiteral("<script>alert('x')</script> & \"Co\"");
    recipe.preparation = QStringLiteral("Line 1\n<b>Line 2</b>");
    recipe.ingredients.append({QStringLiteral("<i>Flour</i>"), QStringLiteral("1 < 2")});
    recipe.categories << QStringLiteral("<Cat>");
    // The bytes after the PNG mark would close an attribute and open a script if they were written
    // out raw. The length of 14 covers them all.
    recipe.photo = QByteArray("\x89PNG\"><script>", 14);
    const QString page = QString::fromUtf8(Pages::recipe(recipe, QStringLiteral("es")));
    // These checks search the whole page, so they also forbid the template itself to use a plain
    // script or i element.
    QVERIFY(!page.contains(QLatin1String("<script>")));
    QVERIFY(!page.contains(QLatin1String("<i>")));
    QVERIFY(!page.contains(QLatin1String("<b>Line")));
    QVERIFY(!page.contains(QLatin1String("<Cat>")));
    QVERIFY(page.contains(QLatin1String("&lt;script&gt;alert(")));
    QVERIFY(page.contains(QLatin1String("&quot;Co&quot;")));
    QVERIFY(page.contains(QLatin1String("Ingredientes")));
    QVERIFY(page.contains(QLatin1String("lang=\"es\"")));
    // The photo goes into the page as a data URL in base64, whose alphabet has no quotes or angle
    // brackets.
    QVERIFY(page.contains(QLatin1String("data:image/png;base64,") + QString::fromLatin1(recipe.photo.toBase64())));

    const QString terms = QString::fromUtf8(Pages::terms(QStringLiteral("pt"), QStringLiteral("<b>hi</b>")));
    QVERIFY(terms.contains(QLatin1String("action=\"/Register\"")));
    QVERIFY(terms.contains(QString::fromUtf8("Termos de utilização")));
    QVERIFY(terms.contains(QLatin1String("&lt;b&gt;hi")));
    // There are no French texts here, so the page falls back to English.
    QVERIFY(QString::fromUtf8(Pages::notFound(QStringLiteral("fr"))).contains(QLatin1String("Page not found")));
}

void TestServiceParts::photoLimits()
{
    // Wraps the image text in a phase 2 message and reads it as the service would. The result has
    // three kinds: the decoded photo, the words too large for that one refusal, and nullopt for
    // any other refusal.
    const auto read = [](const QByteArray &image) {
        const QByteArray message = "<SyncPhase2 SessionID=\"s\"><Recipes><Recipe Id='1,d' Version='0' Status='M'>"
                                   "<Name>A</Name><Img>" +
                                   image + "</Img></Recipe></Recipes></SyncPhase2>";
        try {
            return std::optional<QByteArray>(MessageReader::readSync(message).records.constFirst().recipe->photo);
        } catch (const RequestRefused &refused) {
            return refused.reason() == ServiceTexts::Text::PhotoTooLarge ? std::optional<QByteArray>("too large")
                                                                         : std::optional<QByteArray>();
        }
    };
    QCOMPARE(read("iVBORw0K"), std::optional<QByteArray>(QByteArray::fromBase64("iVBORw0K")));
    // A line break inside the base64 is skipped and gives the same bytes as the line above, while
    // the star in the next case is refused.
    QCOMPARE(read("iVBO\nRw0K"), std::optional<QByteArray>(QByteArray::fromBase64("iVBORw0K")));
    QCOMPARE(read("not*base64"), std::nullopt);
    // The photo is three bytes over the limit once decoded. It must be refused for its size and
    // not as bad base64, which would give nullopt.
    QCOMPARE(read(QByteArray(MessageReader::maxPhotoBytes + 3, 'a').toBase64()),
             std::optional<QByteArray>("too large"));
}

void TestServiceParts::stopBeforeListenIsKept()
{
    // A stop signal may come between the bind and the start of the serving loop.
    QTemporaryDir dir;
    ServiceOptions options;
    options.database = dir.filePath(QStringLiteral("s.sqlite"));
    // Port 0 lets the system pick a free one, so the test does not collide with a running service;
    // bind() returns the port it got.
    options.port = 0;
    options.threads = 2;
    ServiceServer server(options, UpdatePolicy());
    QVERIFY(server.bind() > 0);
    // The stop gets a thread of its own, so the test goes on to listen() even if stop() should
    // wait for the loop.
    std::thread stopper([&server] { server.stop(); });
    // Gives the stop time to arrive before listen() is called, which is the order under test.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::future<bool> served = std::async(std::launch::async, [&server] { return server.listen(); });
    const bool ended = served.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // If the early stop was lost, a second one ends the loop. Without it the future from
    // std::async would block in its destructor and the test would hang instead of failing.
    if (!ended)
        server.stop();
    // Joined before the check below, because a failing QVERIFY2 returns at once, and destroying a
    // thread that is still joinable ends the program.
    stopper.join();
    QVERIFY2(ended, "the server kept serving after an early stop");
    // An early stop counts as a normal end, so listen() has to return true.
    QVERIFY(served.get());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestServiceParts)
#include "test_serviceparts.moc"
