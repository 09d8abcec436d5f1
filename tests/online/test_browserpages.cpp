#include "BrowserScript.h"
#include "PublishedRecipe.h"
#include "app/AppDelegate.h"
#include "service/ServiceProcess.h"
#include "service/SyncCalls.h"
#include "shell/BottomBar.h"
#include "sync/MorvanteloWebServices.h"
#include "sync/ProductSite.h"
#include "sync/RecipeLinkMail.h"
#include "texts/Resource.h"

#include <QtTest>

using namespace mvt;

// The pages a user opens from the program, in Debian's headless Chromium driven over its DevTools
// protocol: the terms of use with the sign-up form, a mailed recipe's web link and the maker's page
// that the footer links to.
class TestBrowserPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signUpInTheBrowserThenTheProgramUsesTheAccount();
    void signUpRefusalNamesItsReason_data();
    void signUpRefusalNamesItsReason();
    void recipePageLeavesOutEstimatesNeverEntered_data();
    void recipePageLeavesOutEstimatesNeverEntered();
    void footerLinkOpensTheMakersPage_data();
    void footerLinkOpensTheMakersPage();

private:
    // Holds the service's database and is declared first, so it is removed only after the service
    // process object is gone.
    QTemporaryDir m_dir;
    std::unique_ptr<test::ServiceProcess> m_service;
    // Numbers the accounts made for the estimate rows, and their screenshots too.
    int m_accounts = 0;
};

void TestBrowserPages::initTestCase()
{
    const QString missing = test::BrowserScript::missing();
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
    m_service = std::make_unique<test::ServiceProcess>(m_dir.filePath(QStringLiteral("service.db")));
    QVERIFY(m_service->start());
    qputenv("MORVANTELO_SITE_URL", m_service->baseUrl().toUtf8());
    qputenv("MORVANTELO_MAKER_URL", m_service->baseUrl().toUtf8());
}

void TestBrowserPages::signUpInTheBrowserThenTheProgramUsesTheAccount()
{
    const QString account = QStringLiteral("browser-cook");
    const QString password = QStringLiteral("typed-in-chromium-1");
    const QString terms = ProductSite::termsOfUse(QStringLiteral("en")).toString(QUrl::FullyEncoded);
    const QJsonObject signUp =
        test::BrowserScript::browse({QStringLiteral("signup"), terms, account, password,
                                     test::BrowserScript::screenshot(QStringLiteral("terms-of-use.png"))});
    QCOMPARE(signUp.value("status").toInt(), 200);
    QCOMPARE(signUp.value("form").toInt(), 2);
    QCOMPARE(signUp.value("lang").toString(), QStringLiteral("en"));
    // Two answers are told apart: "status" is that of the page as first opened, "answerStatus"
    // that of the page returned after the form was sent.
    QCOMPARE(signUp.value("answerStatus").toInt(), 200);
    QVERIFY2(!signUp.value("notice").toString().isEmpty(), qPrintable(QJsonDocument(signUp).toJson()));

    // The account made in the browser carries the program's keyed calls: the recipe goes up.
    QVERIFY(
        !test::SyncCalls(account, QStringLiteral("not it")).call(MorvanteloWebServices::shareService, "").success());
    // Publishing needs the password typed in the browser to be accepted, after the call with a
    // wrong one was turned down. It also supplies the recipe for the link below.
    QVERIFY(test::PublishedRecipe::publish(test::SyncCalls(account, password), m_dir));

    Resource::setLanguage(QStringLiteral("pt"));
    // Account, device and recipe id together pick out the recipe, so they have to match what was
    // just published.
    const RecipeLinkMail mail(test::PublishedRecipe::name, account, test::PublishedRecipe::device,
                              test::PublishedRecipe::id, QStringLiteral("pt"));
    const QJsonObject recipe =
        test::BrowserScript::browse({QStringLiteral("show"), mail.webLink().toString(QUrl::FullyEncoded),
                                     test::BrowserScript::screenshot(QStringLiteral("recipe-page.png"))});
    QCOMPARE(recipe.value("status").toInt(), 200);
    QCOMPARE(recipe.value("heading").toString(), test::PublishedRecipe::name);
    QCOMPARE(recipe.value("title").toString(), test::PublishedRecipe::name);
    // The page follows the language carried by the link, not the English used for the sign-up.
    QCOMPARE(recipe.value("lang").toString(), QStringLiteral("pt"));
}

void TestBrowserPages::signUpRefusalNamesItsReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("notice");
    // The space is at the end, where it is easily overlooked. The name has to reach the service
    // untrimmed, or it would be accepted as "bob".
    QTest::newRow("a space after the name")
        << "bob "
        << "en" << QString::fromUtf8("The account name must not begin or end with a space.");
    QTest::newRow("a comma, in Spanish") << "bob,ana"
                                         << "es"
                                         << QString::fromUtf8("El nombre de la cuenta no puede contener una coma.");
}

// The name typed into the terms page's form as a user types it; the page that comes back says what
// is wrong with it, in the page's language.
void TestBrowserPages::signUpRefusalNamesItsReason()
{
    QFETCH(QString, name);
    QFETCH(QString, language);
    QFETCH(QString, notice);
    const QString terms = ProductSite::termsOfUse(language).toString(QUrl::FullyEncoded);
    // The password is an acceptable one, so the name is the only thing left to refuse. The row's
    // name goes into the screenshot's file name, which keeps the rows from overwriting each other.
    const QJsonObject signUp = test::BrowserScript::browse(
        {QStringLiteral("signup"), terms, name, QStringLiteral("long enough 1"),
         test::BrowserScript::screenshot(QStringLiteral("terms-refused-%1.png").arg(QTest::currentDataTag()))});
    // The refusal comes as status 400 and still carries a full page, whose notice has to match
    // word for word.
    QCOMPARE(signUp.value("answerStatus").toInt(), 400);
    QCOMPARE(signUp.value("notice").toString(), notice);
    QCOMPARE(signUp.value("lang").toString(), language);
}

void TestBrowserPages::recipePageLeavesOutEstimatesNeverEntered_data()
{
    QTest::addColumn<int>("servings");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("calories");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("leftOut");
    // The left-out texts are bare labels without a number, so a line such as "Servings: 0" would
    // fail the row as well.
    QTest::newRow("none entered") << 0 << 0 << 0 << QStringList()
                                  << QStringList{"Servings", "Preparation time", "Calories per serving"};
    // The mixed row shows that each estimate is judged separately: 4 servings appear while the two
    // zeros stay away.
    QTest::newRow("servings only") << 4 << 0 << 0 << QStringList{"Servings: 4"}
                                   << QStringList{"Preparation time", "Calories per serving"};
    QTest::newRow("all entered") << 4 << 30 << 250
                                 << QStringList{"Servings: 4", "Preparation time: 30", "Calories per serving: 250"}
                                 << QStringList();
}

// The program keeps 0 for an estimate that was never entered and sends it as it keeps it.
void TestBrowserPages::recipePageLeavesOutEstimatesNeverEntered()
{
    QFETCH(int, servings);
    QFETCH(int, minutes);
    QFETCH(int, calories);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, leftOut);
    // Each row publishes the same recipe id and device, so a new account keeps the rows apart; the
    // third row uses "estimating-cook-3".
    const QString account = QStringLiteral("estimating-cook-%1").arg(++m_accounts);
    const QString password = QStringLiteral("estimates-1");
    QCOMPARE(m_service->addAccount(account, password), 0);
    QTemporaryDir sharer;
    QVERIFY(test::PublishedRecipe::publish(test::SyncCalls(account, password), sharer, {servings, minutes, calories}));

    // The language setting is shared by the whole process, and the sign-up test leaves it at
    // Portuguese, while the labels expected here are English.
    Resource::setLanguage(QStringLiteral("en"));
    const RecipeLinkMail mail(test::PublishedRecipe::name, account, test::PublishedRecipe::device,
                              test::PublishedRecipe::id, QStringLiteral("en"));
    const QJsonObject page = test::BrowserScript::browse(
        {QStringLiteral("show"), mail.webLink().toString(QUrl::FullyEncoded),
         test::BrowserScript::screenshot(QStringLiteral("recipe-page-estimates-%1.png").arg(m_accounts))});
    QCOMPARE(page.value("status").toInt(), 200);
    const QString text = page.value("text").toString();
    // A heading that is there in every row proves that the recipe was rendered; an empty page
    // would otherwise pass the checks for missing labels.
    QVERIFY2(text.contains(QStringLiteral("Ingredients")), qPrintable(text));
    for (const QString &line : shown)
        QVERIFY2(text.contains(line), qPrintable(text));
    for (const QString &label : leftOut)
        QVERIFY2(!text.contains(label), qPrintable(text));
}

void TestBrowserPages::footerLinkOpensTheMakersPage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("version");
    QTest::newRow("English") << "en"
                             << "en"
                             << "About Software Kelvaro"
                             << "The current version of Morvantelo is";
    QTest::newRow("Spanish") << "es"
                             << "es"
                             << "Acerca de Software Kelvaro" << QString::fromUtf8("La versión actual de Morvantelo es");
    QTest::newRow("Portuguese") << "pt"
                                << "pt"
                                << "Sobre a Software Kelvaro" << QString::fromUtf8("A versão atual do Morvantelo é");
    QTest::newRow("another language reads English") << "de"
                                                    << "en"
                                                    << "About Software Kelvaro"
                                                    << "The current version of Morvantelo is";
}

// "Software Kelvaro" in the footer links to the maker's page in the UI language; it names the maker
// and the version that the footer shows beside the link.
void TestBrowserPages::footerLinkOpensTheMakersPage()
{
    QFETCH(QString, language);
    QFETCH(QString, shown);
    QFETCH(QString, heading);
    QFETCH(QString, version);
    const QJsonObject page = test::BrowserScript::browse(
        {QStringLiteral("show"), BottomBar::aboutPageUrl(language),
         test::BrowserScript::screenshot(QStringLiteral("about-page-%1.png").arg(language))});
    QCOMPARE(page.value("status").toInt(), 200);
    QCOMPARE(page.value("lang").toString(), shown);
    QCOMPARE(page.value("heading").toString(), heading);
    QCOMPARE(page.value("title").toString(), heading);
    const QString text = page.value("text").toString();
    QVERIFY2(text.contains(version + QLatin1Char(' ') + QLatin1String(AppDelegate::kAppVersion) + QLatin1Char('.')),
             qPrintable(text));
}

// No widgets are used here, as the pages are drawn by the separate browser process, so an
// application object without a display connection is enough.
QTEST_GUILESS_MAIN(TestBrowserPages)
#include "test_browserpages.moc"
