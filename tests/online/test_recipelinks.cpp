/*
 * Follows a shared recipe through its separate pieces, from the link mail and its keys to the
 * service's pages and the share message. The mail tests compare a recorded mailto URI with text
 * rebuilt here, while the others send real requests to one service process started in
 * initTestCase. Each test prepares its own recipe or database, but the accounts stay in the
 * service for the whole run. Both sides matter throughout: what has to be answered, and what has
 * to be refused.
 */
#include "PublishedRecipe.h"
#include "RecordingMailComposer.h"
#include "platform/MailComposer.h"
#include "service/CredentialKey.h"
#include "service/LinkKey.h"
#include "service/ServiceProcess.h"
#include "service/SyncCalls.h"
#include "store/Database.h"
#include "sync/ProductSite.h"
#include "sync/RecipeLinkMail.h"
#include "sync/RecipeLinks.h"
#include "sync/RecipeShare.h"
#include "sync/RecipeXmlDataBuilder.h"
#include "sync/WSClient.h"
#include "sync/WebServices.h"
#include "texts/Resource.h"

#include <QUrlQuery>
#include <QtTest>

using namespace mvt;

namespace {

// The blanks and the ampersand have to be escaped in a URI, so an account name inserted raw would
// break the mail or its links.
constexpr char account[] = "ana-maria & co";
constexpr char password[] = "secret 12";

} // namespace

// The pieces of sharing a recipe: the link mail as the mail program receives it, the links' keys as
// the service reads them, the web link's page and the share message, against the reference service.
class TestRecipeLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mailUriHoldsExactlySubjectAndBody_data();
    void mailUriHoldsExactlySubjectAndBody();
    void linksNameTheRecipeOnTheService();
    void synchronizedRecipeIsNotLinked();
    void shareMessageIsTakenByTheService();

private:
    // Outlives the service declared after it, whose database file is kept here.
    QTemporaryDir m_dir;
    std::unique_ptr<test::ServiceProcess> m_service;
};

void TestRecipeLinks::initTestCase()
{
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
    m_service = std::make_unique<test::ServiceProcess>(m_dir.filePath(QStringLiteral("service.db")));
    QVERIFY(m_service->start());
    qputenv("MORVANTELO_SITE_URL", m_service->baseUrl().toUtf8());
    QCOMPARE(m_service->addAccount(QString::fromUtf8(account), QString::fromUtf8(password)), 0);
}

void TestRecipeLinks::mailUriHoldsExactlySubjectAndBody_data()
{
    QTest::addColumn<QString>("recipeName");
    QTest::addColumn<QString>("language");
    // Each name holds something that careless quoting would change. Unescaped, "&to=x@y" would
    // become a mail field of its own, and "100%41" would be read back as "100A"; escaped as
    // "100%2541" it survives.
    QTest::newRow("quotes") << "Mom's \"best\" soup"
                            << "en";
    QTest::newRow("backslashes") << "C:\\soups\\ \\\" end\\"
                                 << "en";
    QTest::newRow("a field of its own") << "Soup&to=x@y&cc=z@w"
                                        << "es";
    QTest::newRow("percent escape") << "100%41 %s %1 %%"
                                    << "pt";
    QTest::newRow("accent") << "Crème brûlée é"
                            << "pt";
    QTest::newRow("line break") << "First line\nSecond line\r\nthird"
                                << "es";
}

void TestRecipeLinks::mailUriHoldsExactlySubjectAndBody()
{
    QFETCH(QString, recipeName);
    QFETCH(QString, language);
    Resource::setLanguage(language);
    // Has to exist before composeMessage is called, as it collects the URI that would otherwise go
    // to a mail program.
    test::RecordingMailComposer composer;
    const RecipeLinkMail mail(recipeName, QString::fromUtf8(account), test::PublishedRecipe::device, 42, language);
    QVERIFY(MailComposer::composeMessage(mail.subject(), mail.body()));
    QCOMPARE(composer.uris.size(), 1);
    const QString uri = composer.uris.first();

    // Subject and body are put together here from the texts, not taken from the mail object, so a
    // mistake in how it composes them shows up.
    const QString subject = recipeName + " - " + QString::fromUtf8(account) + ' ' + Resource::Form_MailSubject();
    // The web link is already percent-encoded when it enters the body, and the URI encodes it once
    // more. Decoding the field once therefore has to give back the encoded link, not a plain one.
    const QString body = Resource::Form_EmailiPhone() + ", " + Resource::Form_ClickLink() + ":\n\n" + mail.appLink() +
                         "\n\n\n" + Resource::Form_EmailComputer() + ", " + Resource::Form_ClickLinkBrowser() +
                         ":\n\n" + mail.webLink().toString(QUrl::FullyEncoded);
    QVERIFY2(uri.startsWith(QStringLiteral("mailto:?")), qPrintable(uri));
    // Plain ASCII without a blank, so the URI is one word wherever it goes.
    QVERIFY(std::all_of(uri.cbegin(), uri.cend(), [](QChar c) { return c.unicode() > 32 && c.unicode() < 127; }));
    // "mailto:?" is 8 characters long, which leaves the two fields. An ampersand that was not
    // escaped would split off a third.
    const QStringList fields = uri.mid(8).split('&');
    QCOMPARE(fields.size(), 2);
    QVERIFY(fields.at(0).startsWith(QStringLiteral("subject=")));
    QVERIFY(fields.at(1).startsWith(QStringLiteral("body=")));
    // "subject=" takes 8 characters and "body=" 5. This decoding leaves a plus sign as it is, so
    // blanks have to arrive as %20.
    QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(fields.at(0).mid(8).toLatin1())), subject);
    QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(fields.at(1).mid(5).toLatin1())), body);
}

void TestRecipeLinks::linksNameTheRecipeOnTheService()
{
    const test::SyncCalls calls(QString::fromUtf8(account), QString::fromUtf8(password));
    QTemporaryDir sharer;
    // Comes before any link is followed, since the service can answer only for a recipe it already
    // holds.
    QVERIFY(test::PublishedRecipe::publish(calls, sharer));
    Resource::setLanguage(QStringLiteral("es"));
    const RecipeLinkMail mail(test::PublishedRecipe::name, QString::fromUtf8(account), test::PublishedRecipe::device,
                              test::PublishedRecipe::id, QStringLiteral("es"));

    // Takes the key out of the finished link, as a receiver would, and then undoes it in two
    // steps: the key's text first, then the account, device and id within it.
    const std::optional<QString> key = recipeKeyFromLink(mail.appLink());
    QVERIFY(key);
    const std::optional<LinkKey> decoded = LinkKey::parse(CredentialKey::text(*key).value_or(QString()));
    QVERIFY(decoded);
    QCOMPARE(decoded->account, QString::fromUtf8(account));
    QCOMPARE(decoded->recipe.id, test::PublishedRecipe::id);
    QCOMPARE(decoded->recipe.device, test::PublishedRecipe::device);

    const std::optional<WebServices::Page> download = WebServices::getPage(ProductSite::recipeDownload(*key));
    QVERIFY(download);
    QCOMPARE(download->status, 200);
    // The closing tag shows that the page arrived whole.
    QVERIFY(download->body.endsWith("</Recipe>"));
    // The XML leaves quotation marks as they are, while the web page below writes them as &quot;.
    // The "%1" in the name has to come through both unchanged.
    QVERIFY(download->body.contains("<Name>Soup &amp; &lt;co&gt; \"%1\"</Name>"));

    // Compares only the part before the question mark; the query after it carries the key.
    QCOMPARE(mail.webLink().toString(QUrl::FullyEncoded).section('?', 0, 0), m_service->url("/RecipeView.aspx"));
    const std::optional<WebServices::Page> page = WebServices::getPage(mail.webLink());
    QVERIFY(page);
    QCOMPARE(page->status, 200);
    const QString html = QString::fromUtf8(page->body);
    QVERIFY2(html.contains(QStringLiteral("<h1>Soup &amp; &lt;co&gt; &quot;%1&quot;</h1>")), qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("lang=\"es\"")));
    QVERIFY(html.contains(QStringLiteral("Salt &amp; pepper")));

    const QString stranger = getKey(QStringLiteral("nobody"), test::PublishedRecipe::device, QStringLiteral("42"));
    const std::optional<WebServices::Page> missing = WebServices::getPage(ProductSite::recipeDownload(stranger));
    // A refusal by the service is still a page with a status; an empty optional would mean that no
    // answer came at all.
    QVERIFY(missing);
    QCOMPARE(missing->status, 404);
}

// Synchronized, never shared nor mailed: keys written by hand for it, with the account and device a
// mailed link of another recipe gives away, get what a key that names nothing gets.
void TestRecipeLinks::synchronizedRecipeIsNotLinked()
{
    const QString owner = QStringLiteral("private cook");
    QCOMPARE(m_service->addAccount(owner, QString::fromUtf8(password)), 0);
    QTemporaryDir computer;
    QVERIFY(test::PublishedRecipe::synchronize(test::SyncCalls(owner, QString::fromUtf8(password)), computer));
    // Joins status and body so that whole answers can be compared: a different wording would give
    // a recipe away as surely as a different status. No answer gives an empty text.
    const auto answer = [](const QUrl &url) {
        const std::optional<WebServices::Page> page = WebServices::getPage(url);
        return page ? QString::number(page->status) + QLatin1Char(' ') + QString::fromUtf8(page->body) : QString();
    };
    const QString id = QString::number(test::PublishedRecipe::id);
    // One above the synchronized recipe's id, standing for a recipe the owner does not have.
    const QString none = QString::number(test::PublishedRecipe::id + 1);
    const QString device = test::PublishedRecipe::device;

    const QString unknownDownload = answer(ProductSite::recipeDownload(getKey(owner, device, none)));
    // Checked before the comparison, because two requests that both failed would give equal empty
    // texts and pass it.
    QVERIFY2(unknownDownload.startsWith(QLatin1String("404 ")), qPrintable(unknownDownload));
    QCOMPARE(answer(ProductSite::recipeDownload(getKey(owner, device, id))), unknownDownload);
    const QString unknownPage = answer(ProductSite::recipeView(getLongKey(owner, device, none, QStringLiteral("en"))));
    QVERIFY2(unknownPage.startsWith(QLatin1String("404 ")), qPrintable(unknownPage));
    QCOMPARE(answer(ProductSite::recipeView(getLongKey(owner, device, id, QStringLiteral("en")))), unknownPage);
}

void TestRecipeLinks::shareMessageIsTakenByTheService()
{
    QTemporaryDir local;
    auto db = test::seededDatabase(local);
    QVERIFY(db);
    // Recipe 7 gets a preparation and ingredient 8, which points back to it by id and device, so
    // it has what the service asks of a shared recipe.
    QCOMPARE(
        sqlite3_exec(db->handle(),
                     "INSERT INTO Recipes VALUES (7, 'a1b2', 'Tea', NULL, 'Pour', 'en', NULL, NULL, NULL, 0, 0, 1);"
                     "INSERT INTO RecipeIngredients VALUES (8, 7, 'a1b2', 'Leaves', '1 spoon');",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    RecipeXmlDataBuilder builder(*db);
    const QString message = builder.buildData(7, QStringLiteral("a1b2"));
    // Makes sure the message is whole before it is sent, so a later refusal cannot come from a
    // half-built one.
    QCOMPARE(builder.buildResult(), int(RecipeXmlDataBuilder::Complete));

    // The client asks a function for its options. That function holds a copy, as the local options
    // are gone once this lambda returns.
    const auto client = [](const QString &who, const QString &secret) {
        const WSClientOptions options{who, secret, QStringLiteral("en")};
        return WSClient([options] { return options; }, QStringLiteral("Mac-Intel-10.5"), QStringLiteral("1.2.2"));
    };
    WSClient sharer = client(QString::fromUtf8(account), QString::fromUtf8(password));
    const WSResponse shared = sendShareMessage(sharer, message);
    QVERIFY2(shared.success(), qPrintable(shared.message()));
    QVERIFY(!shared.message().isEmpty());

    // Sends the same message for the same account, so the password alone accounts for the refusal.
    WSClient wrong = client(QString::fromUtf8(account), QStringLiteral("not the password"));
    const WSResponse refused = sendShareMessage(wrong, message);
    QVERIFY(!refused.success());
    QVERIFY(!refused.message().isEmpty());
}

// None of these tests opens a window, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestRecipeLinks)
#include "test_recipelinks.moc"
