#include "BrowserScript.h"
#include "PublishedRecipe.h"
#include "service/ServiceProcess.h"
#include "service/SyncCalls.h"
#include "sync/MorvanteloWebServices.h"
#include "sync/ProductSite.h"
#include "sync/RecipeLinkMail.h"
#include "texts/Resource.h"

#include <QtTest>

using namespace mvt;

// The pages a user opens from the program, in Debian's headless Chromium driven over its DevTools
// protocol: the terms of use with the sign-up form, and a mailed recipe's web link.
class TestBrowserPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signUpInTheBrowserThenTheProgramUsesTheAccount();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<test::ServiceProcess> m_service;
};

void TestBrowserPages::initTestCase()
{
    const QString missing = test::BrowserScript::missing();
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
    m_service = std::make_unique<test::ServiceProcess>(m_dir.filePath(QStringLiteral("service.db")));
    QVERIFY(m_service->start());
    qputenv("MORVANTELO_SITE_URL", m_service->baseUrl().toUtf8());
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
    QCOMPARE(signUp.value("answerStatus").toInt(), 200);
    QVERIFY2(!signUp.value("notice").toString().isEmpty(), qPrintable(QJsonDocument(signUp).toJson()));

    // The account made in the browser carries the program's keyed calls: the recipe goes up.
    QVERIFY(
        !test::SyncCalls(account, QStringLiteral("not it")).call(MorvanteloWebServices::shareService, "").success());
    QVERIFY(test::PublishedRecipe::publish(test::SyncCalls(account, password), m_dir));

    Resource::setLanguage(QStringLiteral("pt"));
    const RecipeLinkMail mail(test::PublishedRecipe::name, account, test::PublishedRecipe::device,
                              test::PublishedRecipe::id, QStringLiteral("pt"));
    const QJsonObject recipe =
        test::BrowserScript::browse({QStringLiteral("show"), mail.webLink().toString(QUrl::FullyEncoded),
                                     test::BrowserScript::screenshot(QStringLiteral("recipe-page.png"))});
    QCOMPARE(recipe.value("status").toInt(), 200);
    QCOMPARE(recipe.value("heading").toString(), test::PublishedRecipe::name);
    QCOMPARE(recipe.value("title").toString(), test::PublishedRecipe::name);
    QCOMPARE(recipe.value("lang").toString(), QStringLiteral("pt"));
}

QTEST_GUILESS_MAIN(TestBrowserPages)
#include "test_browserpages.moc"
