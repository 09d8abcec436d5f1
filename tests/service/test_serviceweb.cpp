#include "DatabaseReader.h"
#include "Messages.h"
#include "RawConnection.h"
#include "ServiceProcess.h"
#include "SyncCalls.h"
#include "SyncScenario.h"

#include "service/Envelope.h"
#include "sync/CodeGenerator.h"
#include "sync/Formatters.h"
#include "sync/cEncoder.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

#include <httplib.h>

#include <csignal>
#include <memory>

using namespace mvt;
using namespace mvt::test;

// The web methods and pages over HTTP: sign-up, keys, envelopes, sharing, links and updates.
class TestServiceWeb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signUpAndWrongPassword();
    void signUpAsABrowserPosts();
    void signUpRefusalNamesItsReason_data();
    void signUpRefusalNamesItsReason();
    void lookAlikeNamesAreRefused_data();
    void lookAlikeNamesAreRefused();
    void longSignUpFormsGetTheTermsPage_data();
    void longSignUpFormsGetTheTermsPage();
    void repeatedFailuresWait();
    void rightPasswordClearsTheFailures();
    void oldKeysRefused();
    void envelopeOverHttp();
    void fieldsInAnyOrder();
    void oversizedBodyGetsAnEnvelope();
    void oversizedChunkedBodyGetsAnEnvelope();
    void largeMessagesPass();
    void shareRecipe_data();
    void shareRecipe();
    void recipeLinks();
    void linksAnswerOnlyPublishedRecipes();
    void updateCheck_data();
    void updateCheck();
    void sitePages();
    void tlsListens();

private:
    httplib::Result post(const std::string &path, const std::string &body);
    httplib::Result get(const std::string &path);
    QString addAccount(const QString &name, const QString &password);
    QString sharedNames();
    QString linkAnswer(const char *page, const QString &key);

    // Holds the service's database, the update policy and the TLS files. It is declared before
    // m_service, so it is destroyed after it and the directory outlives the process object that
    // uses it.
    QTemporaryDir m_dir;
    // Created in initTestCase and not with the class, because its arguments name a policy file
    // that must be written first.
    std::unique_ptr<ServiceProcess> m_service;
    int m_accounts = 0;
};

void TestServiceWeb::initTestCase()
{
    // A refused upload is cut short by the service; the client's write must fail, not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    QVERIFY(m_dir.isValid());
    // Set before the service starts, because a child process takes its environment from its parent
    // at that moment.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
    QFile policy(m_dir.filePath(QStringLiteral("updates.conf")));
    QVERIFY(policy.open(QIODevice::WriteOnly));
    // The application id, the latest version and the lowest version still accepted. Later tests
    // rest on these numbers: 1.3.0 is answered OK, 1.2.9 lies between the two and gets MINOR,
    // 1.0.9 is below 1.1.0 and gets MAJOR-FORCE.
    policy.write("Mac-Intel-10.5 1.3.0 1.1.0\n");
    // Closing flushes the buffered line to disk, so the service finds the whole policy when it
    // starts.
    policy.close();
    // The maximum key age must stay well below the 3600 seconds by which oldKeysRefused shifts its
    // stamps, and long enough for a key made just now to pass.
    m_service = std::make_unique<ServiceProcess>(m_dir.filePath(QStringLiteral("service.sqlite")),
                                                 QStringList{QStringLiteral("--key-max-age"), QStringLiteral("120"),
                                                             QStringLiteral("--update-policy"), policy.fileName()});
    QVERIFY(m_service->start());
}

// The log is read after the process has ended, so it covers the whole run. The search finds a
// leaked password only if that password contains "secret" in lower case, so new tests should
// choose theirs that way. The recipe called "Secret cake" does not match, because the search is
// case-sensitive.
void TestServiceWeb::cleanupTestCase()
{
    // SIGTERM ends the service cleanly, and it never wrote a key or password to its log.
    QVERIFY(m_service->terminate());
    const QByteArray log = m_service->errors();
    QVERIFY2(!log.contains("secret"), log.constData());
}

// Each call makes its own client, so no connection is carried from one request to the next. The
// body must already be form-encoded. The result is false when no answer came, so callers check it
// before they read the status or the body.
httplib::Result TestServiceWeb::post(const std::string &path, const std::string &body)
{
    httplib::Client client("127.0.0.1", m_service->port());
    return client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
}

// The path carries the query string too, already encoded. As with post(), the result must be
// tested before it is used.
httplib::Result TestServiceWeb::get(const std::string &path)
{
    httplib::Client client("127.0.0.1", m_service->port());
    return client.Get(path.c_str());
}

// Signs up through the same form post as the terms page and gives the status as text, so a failed
// comparison shows either the wrong status or "no answer". The tests expect 200 for a new account,
// 409 for a name already taken and 400 for a name or password that breaks the rules.
QString TestServiceWeb::addAccount(const QString &name, const QString &password)
{
    const std::string body = "name=" + Formatters::formatStringForURL(name).toStdString() +
                             "&password=" + Formatters::formatStringForURL(password).toStdString() + "&language=en";
    const httplib::Result result = post("/Register", body);
    return result ? QString::number(result->status) : QStringLiteral("no answer");
}

// The names of the shared recipes the service has stored, in order.
QString TestServiceWeb::sharedNames()
{
    // Reads the database file directly, beside the running service, so it sees what was really
    // stored and not what an answer claims. Each name is followed by a semicolon, and ordering by
    // id puts a new recipe last, which lets shareRecipe compare by appending to the earlier text.
    return DatabaseReader(m_dir.filePath(QStringLiteral("service.sqlite")))
        .text("SELECT name FROM shared_recipes ORDER BY id");
}

// The status and the body a link's page answers with.
QString TestServiceWeb::linkAnswer(const char *page, const QString &key)
{
    // Status and body are joined so that one comparison covers both: an unpublished recipe must
    // not differ from an unknown one in either. The key goes into the URL as it is.
    const httplib::Result result = get(std::string(page) + "?key=" + key.toStdString());
    return result ? QString::number(result->status) + QLatin1Char(' ') + QString::fromStdString(result->body)
                  : QStringLiteral("no answer");
}

void TestServiceWeb::signUpAndWrongPassword()
{
    // The terms page's form creates the account; the name may hold a dash and a space.
    QCOMPARE(addAccount(QStringLiteral("ana-maría lópez"), QStringLiteral("secret-one")), QStringLiteral("200"));
    // The same name with another password is refused as taken. The sign-in with the first password
    // below shows that the attempt did not replace it.
    QCOMPARE(addAccount(QStringLiteral("ana-maría lópez"), QStringLiteral("secret-two")), QStringLiteral("409"));
    // The account key is made from "name,password", as oldKeysRefused spells out, so a comma in
    // the name would blur where the name ends.
    QCOMPARE(addAccount(QStringLiteral("a,b"), QStringLiteral("secret-one")), QStringLiteral("400"));
    // "secret" has six characters, two fewer than the minimum of eight.
    QCOMPARE(addAccount(QStringLiteral("short"), QStringLiteral("secret")), QStringLiteral("400"));

    ResponseParser parser;
    const WSResponse right = SyncCalls(QStringLiteral("ana-maría lópez"), QStringLiteral("secret-one"))
                                 .phase(1, Messages::recipesPage(), parser);
    QVERIFY2(right.success(), qPrintable(right.message()));
    // A fresh parser, used for both refused calls. The parser above may already hold a session id
    // from the successful sign-in, which would spoil the last check here, that neither refusal
    // handed out a session.
    ResponseParser other;
    const WSResponse wrong = SyncCalls(QStringLiteral("ana-maría lópez"), QStringLiteral("secret-two"), "es")
                                 .phase(1, Messages::recipesPage(), other);
    QVERIFY(!wrong.success());
    QCOMPARE(wrong.message(), QString::fromUtf8("El nombre de la cuenta o la contraseña no son correctos"));
    const WSResponse unknown =
        SyncCalls(QStringLiteral("nobody"), QStringLiteral("secret-one")).phase(1, Messages::recipesPage(), other);
    QVERIFY(!unknown.success());
    QVERIFY(other.sessionId().isEmpty());
}

void TestServiceWeb::signUpAsABrowserPosts()
{
    // A browser writes blanks in a form as "+".
    const httplib::Result result = post("/Register", "name=a+b&password=pass+word+1&language=en");
    QVERIFY(result);
    QCOMPARE(result->status, 200);
    ResponseParser parser;
    const WSResponse response =
        SyncCalls(QStringLiteral("a b"), QStringLiteral("pass word 1")).phase(1, Messages::recipesPage(), parser);
    QVERIFY2(response.success(), qPrintable(response.message()));
    SyncCalls(QStringLiteral("a b"), QStringLiteral("pass word 1")).endSession(parser);
}

void TestServiceWeb::signUpRefusalNamesItsReason_data()
{
    // Each row breaks one rule, and the notice is expected in the language the form was sent with.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("notice");
    QTest::newRow("blank at the end") << "bob "
                                      << "en"
                                      << "The account name must not begin or end with a space.";
    QTest::newRow("blank at the start, Spanish")
        << " bob"
        << "es" << QString::fromUtf8("El nombre de la cuenta no puede empezar ni terminar con un espacio.");
    QTest::newRow("blank at the end, Portuguese")
        << "bob "
        << "pt" << QString::fromUtf8("O nome da conta não pode começar nem terminar com um espaço.");
    QTest::newRow("empty") << ""
                           << "en"
                           << "Enter a name for the account.";
    QTest::newRow("comma, Spanish") << "a,b"
                                    << "es" << QString::fromUtf8("El nombre de la cuenta no puede contener una coma.");
    // 65 characters, one more than the limit of 64.
    QTest::newRow("too long, Portuguese") << QString(65, QLatin1Char('n')) << "pt"
                                          << QString::fromUtf8("O nome da conta não pode ter mais de 64 caracteres.");
    // The tab stands inside the name, so the rule about blanks at either end cannot be what
    // refuses it.
    QTest::newRow("control character") << "co\tok"
                                       << "en"
                                       << "The account name must not hold a tab, a line break or another control "
                                          "character.";
    // The name itself is valid, with its blank in the middle. The test function recognises this
    // exact name and sends a short password with it, so renaming the row's account means changing
    // the check there as well.
    QTest::newRow("short password, Spanish")
        << "fine name"
        << "es" << QString::fromUtf8("La contraseña debe tener al menos 8 caracteres.");
}

// The terms page comes back with the form and a notice that says what is wrong with the request.
void TestServiceWeb::signUpRefusalNamesItsReason()
{
    QFETCH(QString, name);
    QFETCH(QString, language);
    QFETCH(QString, notice);
    // Only "fine name" is sent with "short", five characters long. The other rows get
    // "secret-long", which satisfies the password rule, so their refusal can come only from the
    // name.
    const std::string body = "name=" + Formatters::formatStringForURL(name).toStdString() +
                             "&password=" + (name == QLatin1String("fine name") ? "short" : "secret-long") +
                             "&language=" + language.toStdString();
    const httplib::Result result = post("/Register", body);
    QVERIFY(result);
    QCOMPARE(result->status, 400);
    const QString page = QString::fromStdString(result->body);
    // The notice is matched together with its surrounding markup, so the sentence appearing
    // elsewhere on the page would not do. It is escaped first, as it would be in HTML.
    QVERIFY2(page.contains(QLatin1String("<p id=\"notice\"><b>") + notice.toHtmlEscaped() + QLatin1String("</b></p>")),
             qPrintable(page));
    QVERIFY(page.contains(QLatin1String("<form method=\"post\" action=\"/Register\">")));
}

void TestServiceWeb::lookAlikeNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("notice");
    // What the account command, which speaks English, says of the same name.
    QTest::addColumn<QString>("commandNotice");
    const QString otherCase =
        QStringLiteral("An account with this name exists already, written with other capital or small letters.");
    const QString invisible = QStringLiteral(
        "The account name must not hold invisible characters, such as zero-width spaces or direction marks.");
    QTest::newRow("small letters") << "look alike"
                                   << "en" << 409 << otherCase << otherCase;
    QTest::newRow("capitals, Spanish")
        << "LOOK ALIKE"
        << "es" << 409
        << QString::fromUtf8("Ya existe una cuenta con este nombre, escrito con otras mayúsculas o minúsculas.")
        << otherCase;
    QTest::newRow("zero-width space, Portuguese")
        << QString::fromUtf8("Look\u200b Alike") << "pt" << 400
        << QString::fromUtf8("O nome da conta não pode conter caracteres invisíveis, como espaços de largura zero ou "
                             "marcas de direção.")
        << invisible;
    QTest::newRow("direction override") << QString::fromUtf8("\u202eekilA kooL") << "en" << 400 << invisible
                                        << invisible;
}

// Neither the terms page's form nor the account command takes a name that reads as an existing one.
void TestServiceWeb::lookAlikeNamesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, language);
    QFETCH(int, status);
    QFETCH(QString, notice);
    QFETCH(QString, commandNotice);
    static bool added = false;
    if (!added)
        QCOMPARE(addAccount(QStringLiteral("Look Alike"), QStringLiteral("secret-look")), QStringLiteral("200"));
    added = true;
    const std::string body = "name=" + Formatters::formatStringForURL(name).toStdString() +
                             "&password=secret-long&language=" + language.toStdString();
    const httplib::Result result = post("/Register", body);
    QVERIFY(result);
    QCOMPARE(result->status, status);
    const QString page = QString::fromStdString(result->body);
    QVERIFY2(page.contains(QLatin1String("<p id=\"notice\"><b>") + notice.toHtmlEscaped() + QLatin1String("</b></p>")),
             qPrintable(page));
    QString commandErrors;
    QCOMPARE(m_service->addAccount(name, QStringLiteral("secret-long"), &commandErrors), 1);
    QCOMPARE(commandErrors, commandNotice + QLatin1Char('\n'));
    ResponseParser parser;
    const WSResponse owner = askOnce(SyncCalls(QStringLiteral("Look Alike"), QStringLiteral("secret-look")),
                                     Messages::recipesPage(), parser);
    QVERIFY2(owner.success(), qPrintable(owner.message()));
}

void TestServiceWeb::longSignUpFormsGetTheTermsPage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("notice");
    QTest::newRow("password of 9,000 characters") << "long typist" << QString(9000, QLatin1Char('p')) << "en" << 400
                                                  << "The password must not be longer than 1024 characters.";
    QTest::newRow("password of 1,025 characters, Portuguese")
        << "long typist" << QString(1025, QLatin1Char('p')) << "pt" << 400
        << QString::fromUtf8("A palavra-passe não pode ter mais de 1024 caracteres.");
    QTest::newRow("password of 100,000 characters, Spanish")
        << "long typist" << QString(100000, QLatin1Char('p')) << "es" << 413
        << QString::fromUtf8("El formulario es demasiado grande: el nombre puede tener hasta 64 caracteres y la "
                             "contraseña hasta 1024.");
    // Four UTF-8 bytes each, written as %XX: the largest form the rules allow still fits.
    QTest::newRow("longest name and password in four-byte characters")
        << QString::fromUtf8("\U0001f372").repeated(64) << QString::fromUtf8("\U0001f511").repeated(1024) << "en" << 200
        << "The account has been created. Enter its name and password in the program's settings.";
}

// The form is posted as a browser posts it, its hidden language field first; the answer is the terms
// page with a notice that says what is too long, in the page's language.
void TestServiceWeb::longSignUpFormsGetTheTermsPage()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, language);
    QFETCH(int, status);
    QFETCH(QString, notice);
    const std::string body = "language=" + language.toStdString() +
                             "&name=" + Formatters::formatStringForURL(name).toStdString() +
                             "&password=" + Formatters::formatStringForURL(password).toStdString();
    const httplib::Result result = post("/Register", body);
    QVERIFY(result);
    QCOMPARE(result->status, status);
    const QString page = QString::fromStdString(result->body);
    QVERIFY2(page.contains(QLatin1String("<html lang=\"") + language + QLatin1Char('"')), qPrintable(page.left(300)));
    QVERIFY2(page.contains(QLatin1String("<p id=\"notice\"><b>") + notice.toHtmlEscaped() + QLatin1String("</b></p>")),
             qPrintable(page.left(2000)));
    QVERIFY(page.contains(QLatin1String("<form method=\"post\" action=\"/Register\">")));
}

// Checks the delay after wrong passwords. Three failures in a row are free, and the fourth starts
// a wait that holds for the account whichever password is tried next. The account is used by this
// test alone, so no other test adds to its count.
void TestServiceWeb::repeatedFailuresWait()
{
    QCOMPARE(addAccount(QStringLiteral("guarded"), QStringLiteral("secret-right")), QStringLiteral("200"));
    const SyncCalls wrong(QStringLiteral("guarded"), QStringLiteral("secret-wrong"));
    const SyncCalls right(QStringLiteral("guarded"), QStringLiteral("secret-right"));
    ResponseParser parser;
    for (int i = 0; i < 4; ++i)
        QVERIFY(!wrong.phase(1, Messages::recipesPage(), parser).success());
    // Right after the fourth failure even the right password waits its turn...
    const WSResponse waiting = right.phase(1, Messages::recipesPage(), parser);
    QVERIFY(!waiting.success());
    // The text tells the two refusals apart: this one must be about too many attempts and not
    // about a wrong password.
    QVERIFY2(waiting.message().contains(QLatin1String("Too many")), qPrintable(waiting.message()));
    // ...which is short at first.
    QTest::qWait(1100);
    // The wait after the fourth failure must be over within 1.1 seconds, and the attempt refused
    // in between must not have stretched it beyond that.
    QVERIFY(right.phase(1, Messages::recipesPage(), parser).success());
    right.endSession(parser);
}

// The free failures start again after the right password: one more slip by the owner is not the
// fourth failure in a row, and costs no wait.
void TestServiceWeb::rightPasswordClearsTheFailures()
{
    QCOMPARE(addAccount(QStringLiteral("forgetful"), QStringLiteral("secret-right")), QStringLiteral("200"));
    const SyncCalls wrong(QStringLiteral("forgetful"), QStringLiteral("secret-wrong"));
    const SyncCalls right(QStringLiteral("forgetful"), QStringLiteral("secret-right"));
    ResponseParser parser;
    // Three failures stay within the free ones, so the right password below is accepted at once.
    for (int i = 0; i < 3; ++i)
        QVERIFY(!wrong.phase(1, Messages::recipesPage(), parser).success());
    QVERIFY(askOnce(right, Messages::recipesPage(), parser).success());
    const WSResponse slip = wrong.phase(1, Messages::recipesPage(), parser);
    QVERIFY(!slip.success());
    QVERIFY2(!slip.message().contains(QLatin1String("Too many")), qPrintable(slip.message()));
    // This is the call that shows the count was cleared. Had the three earlier failures still
    // counted, the slip would have been the fourth, and the right password would be told to wait,
    // as in repeatedFailuresWait.
    const WSResponse again = askOnce(right, Messages::recipesPage(), parser);
    QVERIFY2(again.success(), qPrintable(again.message()));
}

void TestServiceWeb::oldKeysRefused()
{
    QCOMPARE(addAccount(QStringLiteral("clock"), QStringLiteral("secret-clock")), QStringLiteral("200"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Posts an empty first-phase message under a key stamped with the given time, in seconds since
    // 1970. It gives back the body, or an empty string when no answer came, which none of the
    // comparisons below accepts.
    const auto sync = [&](qint64 stamp) {
        // The stamp is narrowed to the 32 bits the encoder takes. Present-day seconds fit, as an
        // unsigned 32-bit count lasts until 2106.
        const std::string key = encodeKey("clock,secret-clock", static_cast<uint32_t>(stamp));
        const httplib::Result result = post(
            "/services/syncservice.asmx/Synchronize",
            "syncData=" + Formatters::formatStringForURL(QStringLiteral("<SyncPhase1 SessionID=\"\"/>")).toStdString() +
                "&key=" + key + "&appId=x&appVersion=1.2.2&language=en");
        return result ? result->body : std::string();
    };
    // Only the start of the envelope is compared, which is enough to show that the key was
    // accepted.
    QVERIFY(QByteArray::fromStdString(sync(now)).startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?><string>true|"));
    QCOMPARE(QByteArray::fromStdString(sync(now - 3600)),
             Envelope::failure(QStringLiteral("The account key has expired, check the computer's clock")));
    // A stamp an hour ahead is refused like one an hour behind, with the same text, since a wrong
    // clock can err either way.
    QCOMPARE(QByteArray::fromStdString(sync(now + 3600)),
             Envelope::failure(QStringLiteral("The account key has expired, check the computer's clock")));
}

void TestServiceWeb::envelopeOverHttp()
{
    const httplib::Result result = post("/services/updaterservice.asmx/CheckForUpdates",
                                        "updaterData=%3COSVersion%3EMac%3C%2FOSVersion%3E&appId=Mac-Intel-10.5&"
                                        "appVersion=1.3.0&language=en&platformConfiguration=");
    QVERIFY(result);
    QCOMPARE(result->status, 200);
    QCOMPARE(QByteArray::fromStdString(result->get_header_value("Content-Type")),
             QByteArray("text/xml; charset=utf-8"));
    // The whole envelope is compared byte by byte. The payload "OK|1.3.0" holds a bar of its own
    // after the three that end the leading fields; in updateCheck the client still hands it over
    // in one piece, so it must not split the text at every bar.
    QCOMPARE(QByteArray::fromStdString(result->body),
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><string>true|||OK|1.3.0</string>"));
}

void TestServiceWeb::fieldsInAnyOrder()
{
    // The fields come in another order than in envelopeOverHttp and must be found by name. Version
    // 1.0.9 is below the policy's minimum of 1.1.0, hence MAJOR-FORCE.
    const httplib::Result result = post("/services/updaterservice.asmx/CheckForUpdates",
                                        "language=pt&appVersion=1.0.9&platformConfiguration=&appId=Mac-Intel-10.5&"
                                        "updaterData=");
    QVERIFY(result);
    QCOMPARE(QByteArray::fromStdString(result->body),
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><string>true|||MAJOR-FORCE|1.3.0</string>"));
    // No syncData is sent. The refusal still comes in Portuguese, so the language has to be read
    // even when the request is incomplete.
    const httplib::Result missing = post("/services/syncservice.asmx/Synchronize", "language=pt&key=abc");
    QVERIFY(missing);
    QCOMPARE(QByteArray::fromStdString(missing->body),
             Envelope::failure(QString::fromUtf8("Falta um campo do pedido")));
    // The bytes FF and FE occur in no valid UTF-8 text. The request must end in a failure
    // envelope, and only the failure mark is compared.
    const httplib::Result notUtf8 = post("/services/syncservice.asmx/Synchronize", "syncData=%FF%FE&key=abc");
    QVERIFY(notUtf8);
    QVERIFY(QByteArray::fromStdString(notUtf8->body).contains("<string>false||"));
}

void TestServiceWeb::oversizedBodyGetsAnEnvelope()
{
    // Just past the cap: the service answers at the headers and reads the rest of the body away so
    // that the client, which sends it whole before reading, still gets the answer.
    const std::string body = "syncData=" + std::string(32 * 1024 * 1024 - 8, 'a');
    const httplib::Result result = post("/services/syncservice.asmx/Synchronize", body);
    QVERIFY(result);
    // The refusal travels in the envelope, so the HTTP status stays 200.
    QCOMPARE(result->status, 200);
    QCOMPARE(QByteArray::fromStdString(result->body), Envelope::failure(QStringLiteral("The request is too large")));
}

void TestServiceWeb::oversizedChunkedBodyGetsAnEnvelope()
{
    // A body sent in chunks states no length up front; the limit holds all the same.
    RawConnection connection(m_service->port());
    QVERIFY(connection.send("POST /services/syncservice.asmx/Synchronize HTTP/1.1\r\nHost: s\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n"));
    // The size line is hexadecimal: 100000 is 1048576, the same as 1024 * 1024, and the two must
    // be changed together.
    const std::string chunk = "100000\r\n" + std::string(1024 * 1024, 'a') + "\r\n";
    // 33 chunks of 1 MiB go past the 32 MiB limit. A failed send ends the loop without failing the
    // test, because the service may have answered and hung up by then. The closing zero-length
    // chunk is not sent, so the answer has to come from the limit and not from the end of the
    // body.
    for (int i = 0; i < 33 && connection.send(chunk); ++i) {
    }
    const std::string reply = connection.readUntil("</string>", std::chrono::seconds(30));
    QVERIFY2(reply.find("HTTP/1.1 200") == 0, reply.substr(0, 200).c_str());
    // The reply still has its headers in front, so only its end is compared with the envelope.
    QVERIFY(QByteArray::fromStdString(reply).endsWith(Envelope::failure(QStringLiteral("The request is too large"))));
}

void TestServiceWeb::largeMessagesPass()
{
    // A phase-2 message with many recipes and a large photo is far beyond a small form's size.
    QCOMPARE(addAccount(QStringLiteral("big"), QStringLiteral("secret-big")), QStringLiteral("200"));
    const SyncCalls calls(QStringLiteral("big"), QStringLiteral("secret-big"));
    QStringList ids;
    QStringList full;
    // 1536000 bytes, which become 2048000 characters of base64 inside one form field. That is
    // large, yet far below the 32 MiB limit.
    const QByteArray photo(1500 * 1024, '\x5a');
    for (int i = 1; i <= 60; ++i) {
        ids << QStringLiteral("%1,pc").arg(i);
        full << Messages::fullRecipe(ids.constLast(), 0, QStringLiteral("Recipe %1").arg(i), QStringLiteral("Salt"),
                                     i == 1 ? photo : QByteArray());
    }
    ResponseParser parser;
    QStringList announced;
    // Only the first five of the sixty recipes are announced in phase 1, so phase 2 must also take
    // recipes that were not announced.
    for (const QString &id : ids.mid(0, 5))
        announced << Messages::recipe(id, 0, QStringLiteral("M"));
    QVERIFY(calls.phase(1, Messages::recipes(announced), parser).success());
    // Emptied between the phases so that the count of 60 below comes from the answer to phase 2
    // alone.
    parser.recipes().clear();
    const WSResponse stored = calls.phase(2, Messages::recipes(full), parser);
    QVERIFY2(stored.success(), qPrintable(stored.message()));
    QCOMPARE(parser.recipes().size(), 60);
    calls.endSession(parser);
    // A link answers only for a published recipe, so the one with the photo is shared before it is
    // downloaded.
    QVERIFY(calls.call(MorvanteloWebServices::shareService, Messages::shareOf(ids.constFirst())).success());
    const httplib::Result download =
        get("/DownloadsIphone.aspx?key=" +
            CodeGenerator::GenerateKey(QStringLiteral("big"), QStringLiteral("pc"), QStringLiteral("1")).toStdString());
    QVERIFY(download);
    QVERIFY(QByteArray::fromStdString(download->body).contains("<Img>" + photo.toBase64() + "</Img>"));
}

void TestServiceWeb::shareRecipe_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("text");
    // The fields that all the complete recipes end with. The rows differ only before it, so each
    // refused recipe lacks exactly one thing.
    const QString tail = QStringLiteral("<Comments/><EstServ>2</EstServ><EstPrepTime/><EstCalServ/><Img/><Info>"
                                        "<Categories/><Lng>es</Lng></Info></Recipe>");
    QTest::newRow("complete") << "<Recipe><Name>Gazpacho</Name><IngList><Ing><Name>Tomate</Name><Qty>1 kg</Qty></Ing>"
                                 "</IngList><Prep>Triturar</Prep>" +
                                     tail
                              << true << QString::fromUtf8("La receta se ha compartido");
    QTest::newRow("no ingredient") << "<Recipe><Name>Gazpacho</Name><IngList/><Prep>Triturar</Prep>" + tail << false
                                   << QString::fromUtf8("La receta necesita al menos un ingrediente para compartirla");
    QTest::newRow("no preparation") << "<Recipe><Name>Gazpacho</Name><IngList><Ing><Name>Tomate</Name><Qty/></Ing>"
                                       "</IngList><Prep/>" +
                                           tail
                                    << false
                                    << QString::fromUtf8("La receta necesita una preparación para compartirla");
    // Well-formed XML with the wrong root element: it must be refused as unreadable and not as a
    // recipe that lacks something.
    QTest::newRow("not a recipe") << "<Shop/>" << false << QString::fromUtf8("No se ha podido leer la solicitud");
}

void TestServiceWeb::shareRecipe()
{
    QFETCH(QString, message);
    QFETCH(bool, success);
    QFETCH(QString, text);
    // This function runs once per row, and a second sign-up under the same name would be answered
    // 409. The flag is set only after the comparison, which leaves the function on failure, so a
    // failed sign-up is tried again with the next row.
    static bool added = false;
    if (!added)
        QCOMPARE(addAccount(QStringLiteral("sharer"), QStringLiteral("secret-share")), QStringLiteral("200"));
    added = true;
    // Other tests share recipes into the same table, so the check is relative to what was there.
    // After "Gazpacho" is accepted, the list must be the old text plus "Gazpacho;"; after a
    // refusal it must be unchanged.
    const QString before = sharedNames();
    const WSResponse response = SyncCalls(QStringLiteral("sharer"), QStringLiteral("secret-share"), "es")
                                    .call(MorvanteloWebServices::shareService, message);
    QCOMPARE(response.success(), success);
    QCOMPARE(response.message(), text);
    // A shared recipe is stored; a refused one leaves nothing behind.
    QCOMPARE(sharedNames(), success ? before + QStringLiteral("Gazpacho;") : before);
}

void TestServiceWeb::recipeLinks()
{
    const QString account = QStringLiteral("link-ed-cook");
    QCOMPARE(addAccount(account, QStringLiteral("secret-link")), QStringLiteral("200"));
    const SyncCalls calls(account, QStringLiteral("secret-link"));
    const QString id = QStringLiteral("42,a1b2c3d4e5f6");
    ResponseParser parser;
    QVERIFY(calls.phase(1, Messages::recipes({Messages::recipe(id, 0, "M")}), parser).success());
    const QByteArray photo = QByteArray::fromBase64("iVBORw0KGgo=");
    QVERIFY(
        calls.phase(2, Messages::recipes({Messages::fullRecipe(id, 0, "<b>Pan & 'vino'</b>", "Harina", photo)}), parser)
            .success());
    calls.endSession(parser);
    const QString key = CodeGenerator::GenerateKey(account, QStringLiteral("a1b2c3d4e5f6"), QStringLiteral("42"));
    const QString unknown = CodeGenerator::GenerateKey(account, QStringLiteral("a1b2c3d4e5f6"), QStringLiteral("4242"));
    // The recipe is synchronized but not yet shared, so its link must answer just like the one for
    // number 4242, which the account does not have.
    QCOMPARE(linkAnswer("/DownloadsIphone.aspx", key), linkAnswer("/DownloadsIphone.aspx", unknown));
    QVERIFY(calls.call(MorvanteloWebServices::shareService, Messages::shareOf(id)).success());

    // The app link's key: two downloads give the same bytes, ending with the recipe's end tag.
    const httplib::Result first = get("/DownloadsIphone.aspx?key=" + key.toStdString());
    // A key made at least a second later differs from the first, as checked two lines below,
    // though it names the same recipe. The download must not depend on that difference.
    QTest::qWait(1100);
    const QString laterKey = CodeGenerator::GenerateKey(account, QStringLiteral("a1b2c3d4e5f6"), QStringLiteral("42"));
    QVERIFY(laterKey != key);
    const httplib::Result second = get("/DownloadsIphone.aspx?key=" + laterKey.toStdString());
    QVERIFY(first && second);
    QCOMPARE(first->status, 200);
    QCOMPARE(first->body, second->body);
    const QByteArray xml = QByteArray::fromStdString(first->body);
    QVERIFY(xml.endsWith("</Recipe>"));
    QVERIFY2(xml.contains("<Name>&lt;b&gt;Pan &amp; 'vino'&lt;/b&gt;</Name>"), xml.constData());
    // The quantity and the categories were not passed above; they are what Messages::fullRecipe
    // fills in, so a change there shows up here.
    QVERIFY(xml.contains("<Ing><Name>Harina</Name><Qty>200 g</Qty></Ing>"));
    QVERIFY(xml.contains("<Img>iVBORw0KGgo=</Img>"));
    QVERIFY(xml.contains("<Cat>Bread</Cat><Cat>Easy</Cat>"));

    // The web link's key carries the page language; every field is escaped, the photo inline.
    const QString longKey =
        CodeGenerator::GenerateKey(account, QStringLiteral("a1b2c3d4e5f6"), QStringLiteral("42"), QStringLiteral("es"));
    const httplib::Result page = get("/RecipeView.aspx?key=" + longKey.toStdString());
    QVERIFY(page);
    QCOMPARE(page->status, 200);
    const QString html = QString::fromStdString(page->body);
    // Both spellings of the apostrophe are accepted, as either is harmless in page text. The angle
    // brackets and the ampersand must be escaped in both.
    QVERIFY(html.contains(QLatin1String("&lt;b&gt;Pan &amp; &#39;vino&#39;&lt;/b&gt;")) ||
            html.contains(QLatin1String("&lt;b&gt;Pan &amp; 'vino'&lt;/b&gt;")));
    QVERIFY(!html.contains(QLatin1String("<b>Pan")));
    QVERIFY(html.contains(QLatin1String("Ingredientes")));
    QVERIFY(html.contains(QLatin1String("data:image/png;base64,iVBORw0KGgo=")));

    // Unknown, foreign and deleted recipes are not found.
    for (const QString &missing :
         {CodeGenerator::GenerateKey(account, QStringLiteral("a1b2c3d4e5f6"), QStringLiteral("43")),
          CodeGenerator::GenerateKey(QStringLiteral("sharer"), QStringLiteral("a1b2c3d4e5f6"), QStringLiteral("42")),
          QStringLiteral("notakey")}) {
        const httplib::Result result = get("/DownloadsIphone.aspx?key=" + missing.toStdString());
        QVERIFY(result);
        QCOMPARE(result->status, 404);
    }
    ResponseParser deleting;
    // The deletion names version 1, the copy stored by the single upload above. The service
    // confirms it by sending the recipe back marked "D", after which the link that worked before
    // must give 404.
    QVERIFY(askOnce(calls, Messages::recipes({Messages::recipe(id, 1, "D")}), deleting).success());
    QCOMPARE(deleting.recipes().constFirst().modifiedSinceSync().value_or(QString()), QStringLiteral("D"));
    const httplib::Result gone = get("/DownloadsIphone.aspx?key=" + key.toStdString());
    QVERIFY(gone);
    QCOMPARE(gone->status, 404);
}

// A link key names an account, a device and a small id: anyone can write one by hand. The pages
// answer only for a recipe its owner published, by sharing a copy that it was synchronized with, and
// show its current copy; for every other key, exactly as for a key that names nothing.
void TestServiceWeb::linksAnswerOnlyPublishedRecipes()
{
    const QString account = QStringLiteral("publishing cook");
    QCOMPARE(addAccount(account, QStringLiteral("secret-publish")), QStringLiteral("200"));
    const SyncCalls calls(account, QStringLiteral("secret-publish"));
    const QString device = QStringLiteral("0123456789ab");
    // Synchronizes one recipe through both phases and gives its new version, or -1 when something
    // failed. A new recipe is passed version 0, a changed one the version returned last time. The
    // list is cleared between the phases so that the single recipe counted is the one phase 2
    // answered with.
    const auto upload = [&](int id, int version, const QString &name) {
        const QString key = QStringLiteral("%1,%2").arg(id).arg(device);
        ResponseParser parser;
        if (!calls.phase(1, Messages::recipes({Messages::recipe(key, version, "M")}), parser).success())
            return -1;
        parser.recipes().clear();
        const bool stored =
            calls.phase(2, Messages::recipes({Messages::fullRecipe(key, version, name)}), parser).success();
        calls.endSession(parser);
        return stored && parser.recipes().size() == 1 ? parser.recipes().constFirst().syncVersion() : -1;
    };
    const auto share = [&](int id) {
        return calls
            .call(MorvanteloWebServices::shareService, Messages::shareOf(QStringLiteral("%1,%2").arg(id).arg(device)))
            .success();
    };
    // Asks both pages about the same recipe and joins the answers with a bar, so one comparison
    // with "unknown" covers the download and the web page alike. In this text "|200 " marks a web
    // page that was found.
    const auto answers = [&](int id) {
        const QString recipe = QString::number(id);
        return linkAnswer("/DownloadsIphone.aspx", CodeGenerator::GenerateKey(account, device, recipe)) + '|' +
               linkAnswer("/RecipeView.aspx",
                          CodeGenerator::GenerateKey(account, device, recipe, QStringLiteral("es")));
    };
    // The yardstick for the rest of the test: number 999 is never uploaded, so any recipe that
    // must stay hidden has to give precisely this text.
    const QString unknown = answers(999);
    QVERIFY2(unknown.startsWith(QLatin1String("404 ")), qPrintable(unknown));

    const int bread = upload(1, 0, QStringLiteral("Bread"));
    QVERIFY(bread > 0);
    // Recipe 2 is uploaded but never shared. It is asked for again after recipe 1 is shared and
    // after the edits, to show that publishing one recipe does not open its neighbours.
    QVERIFY(upload(2, 0, QStringLiteral("Secret cake")) > 0);
    QCOMPARE(answers(1), unknown);
    QVERIFY(share(1));
    QVERIFY2(answers(1).startsWith(QLatin1String("200 ")), qPrintable(answers(1)));
    QVERIFY(answers(1).contains(QLatin1String("<Name>Bread</Name>")));
    QCOMPARE(answers(2), unknown);

    // Shared before it was synchronized: answered once the synchronized copy is the one shared.
    Messages::fullRecipe(QStringLiteral("3,%1").arg(device), 0, QStringLiteral("Soup"));
    // Sharing succeeds though the service has no synchronized copy yet, so there is nothing for
    // the link to show. The upload below makes it answer without a second share.
    QVERIFY(share(3));
    QCOMPARE(answers(3), unknown);
    const int soup = upload(3, 0, QStringLiteral("Soup"));
    QVERIFY(soup > 0);
    QVERIFY2(answers(3).startsWith(QLatin1String("200 ")), qPrintable(answers(3)));

    // Changed and synchronized after it was shared: still published, and the link shows what it has become.
    const int edited = upload(1, bread, QStringLiteral("Bread with seeds"));
    QVERIFY(edited > bread);
    const QString changed = answers(1);
    QVERIFY2(changed.startsWith(QLatin1String("200 ")) && changed.contains(QLatin1String("|200 ")),
             qPrintable(changed));
    QVERIFY2(changed.contains(QLatin1String("<Name>Bread with seeds</Name>")), qPrintable(changed));
    QVERIFY(upload(3, soup, QStringLiteral("Soup of the day")) > soup);
    QVERIFY(answers(3).contains(QLatin1String("<Name>Soup of the day</Name>")));
    QCOMPARE(answers(2), unknown);

    // Deleted: answered as a key that names nothing. Deleting withdrew it, so a copy stored over the
    // tombstone that its owner never shared stays unanswered.
    ResponseParser deleting;
    QVERIFY(
        askOnce(calls, Messages::recipes({Messages::recipe(QStringLiteral("1,%1").arg(device), edited, "D")}), deleting)
            .success());
    QCOMPARE(deleting.recipes().size(), 1);
    // The deletion gets a version of its own, and the next upload must start from it to be stored
    // over the deleted recipe.
    const int tombstone = deleting.recipes().constFirst().syncVersion();
    QCOMPARE(answers(1), unknown);
    QVERIFY(upload(1, tombstone, QStringLiteral("Bread with seeds")) > tombstone);
    QCOMPARE(answers(1), unknown);
}

void TestServiceWeb::updateCheck_data()
{
    QTest::addColumn<QString>("appVersion");
    QTest::addColumn<QString>("code");
    // The expected codes follow from the policy line written in initTestCase, with latest 1.3.0
    // and minimum 1.1.0: 1.2.9 is older but allowed, 1.0.5 is below the minimum. A change to that
    // line means changing these rows.
    QTest::newRow("latest") << "1.3.0"
                            << "OK|1.3.0";
    QTest::newRow("older patch") << "1.2.9"
                                 << "MINOR|1.3.0";
    QTest::newRow("below minimum") << "1.0.5"
                                   << "MAJOR-FORCE|1.3.0";
}

void TestServiceWeb::updateCheck()
{
    QFETCH(QString, appVersion);
    QFETCH(QString, code);
    // The application id has to match the first word of the policy line, since the versions are
    // listed under it.
    WSClient client({}, QStringLiteral("Mac-Intel-10.5"), appVersion);
    const WSResponse response = client.callMorvanteloUpdaterService(
        MorvanteloWebServices::updaterService,
        QStringLiteral("<OSVersion>Mac-Intel-10.5</OSVersion><Language>en</Language><ProcessorType/><AditionalInfo/>"));
    QVERIFY2(response.success(), qPrintable(response.message()));
    QCOMPARE(response.response(), code);
}

void TestServiceWeb::sitePages()
{
    const httplib::Result terms = get("/TermsOfUse.aspx?Language=pt");
    QVERIFY(terms);
    QCOMPARE(terms->status, 200);
    QVERIFY(QString::fromStdString(terms->body).contains(QString::fromUtf8("Termos de utilização")));
    QVERIFY(QString::fromStdString(terms->body).contains(QLatin1String("<form method=\"post\" action=\"/Register\">")));
    const httplib::Result downloads = get("/Downloads.aspx?Language=es");
    QVERIFY(downloads);
    QVERIFY(QString::fromStdString(downloads->body).contains(QLatin1String("Descargas")));
    // No German page is expected: an unsupported language falls back to English.
    const httplib::Result english = get("/Downloads.aspx?Language=de");
    QVERIFY(english);
    QVERIFY(QString::fromStdString(english->body).contains(QLatin1String("Downloads")));
    const httplib::Result missing = get("/nothing.aspx");
    QVERIFY(missing);
    QCOMPARE(missing->status, 404);
    QVERIFY(QString::fromStdString(missing->body).contains(QLatin1String("Page not found")));
}

void TestServiceWeb::tlsListens()
{
    const QString key = m_dir.filePath(QStringLiteral("tls-key.pem"));
    const QString certificate = m_dir.filePath(QStringLiteral("tls-cert.pem"));
    QProcess openssl;
    // Makes a self-signed certificate that is valid for one day. With -nodes the key is written
    // without a passphrase, so the service can load it unattended.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate});
    // A machine without openssl ends up here as well, because waiting fails when the program could
    // not start. The test is then skipped and not failed.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        QSKIP("openssl cannot make a test certificate here");

    // A second service with its own database, since the shared one speaks plain HTTP.
    ServiceProcess secure(m_dir.filePath(QStringLiteral("tls.sqlite")),
                          {QStringLiteral("--tls-cert"), certificate, QStringLiteral("--tls-key"), key});
    QVERIFY(secure.start());
    httplib::SSLClient client("127.0.0.1", secure.port());
    // The certificate is signed by no authority the client knows, so verification would refuse the
    // connection before any page was served.
    client.enable_server_certificate_verification(false);
    const httplib::Result page = client.Get("/TermsOfUse.aspx?Language=en");
    QVERIFY(page);
    QCOMPARE(page->status, 200);
    httplib::Client plain("127.0.0.1", secure.port());
    const httplib::Result refused = plain.Get("/TermsOfUse.aspx");
    // A plain request to the TLS port may be dropped or answered with an error; either will do, as
    // long as the page is not served unencrypted.
    QVERIFY(!refused || refused->status != 200);
    // Stopped before the next process is given the same database file.
    QVERIFY(secure.terminate());

    // A key that does not exist stops the start with a message.
    ServiceProcess broken(m_dir.filePath(QStringLiteral("tls.sqlite")),
                          {QStringLiteral("--tls-cert"), certificate, QStringLiteral("--tls-key"),
                           m_dir.filePath(QStringLiteral("missing.pem"))});
    QVERIFY(!broken.start());
    QVERIFY(broken.errors().contains("TLS"));
}

QTEST_GUILESS_MAIN(TestServiceWeb)
#include "test_serviceweb.moc"
