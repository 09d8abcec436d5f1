/*
 * Tests the recipe link keys, the links and pages built from them, the update panel and the
 * reading of a shared recipe page. A key is made from user, device and recipe id, put into an app
 * link or web link, and taken out again only if it passes the checks on its form. The panel and
 * page tests feed reply texts straight in and compare the fields that result. Site address and
 * language are process-wide, so init resets them before each row.
 */
#include "sync/ProductSite.h"
#include "sync/RecipeLinkMail.h"
#include "sync/RecipeLinks.h"
#include "sync/SharedRecipeParser.h"
#include "sync/Updater.h"
#include "sync/cEncoder.h"
#include "texts/Resource.h"

#include <QUrlQuery>
#include <QtTest>

using namespace mvt;

namespace {

// Turns a refused key into a visible marker, so that a failed decoding shows up as a plain text
// difference in QCOMPARE instead of reading an empty optional.
QString decoded(const QString &key)
{
    const std::optional<DecodedKey> text = decodeKey(key.toStdString());
    return text ? QString::fromStdString(text->text) : QStringLiteral("<refused>");
}

} // namespace

// Qt Test runs the private slots in the order declared here. It treats init and the _data slots as
// helpers, not as tests of their own.
class TestRecipeLinks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keysCarryRecipeAndLanguage();
    void onlyKeysTheProgramCouldMakeAreTaken_data();
    void onlyKeysTheProgramCouldMakeAreTaken();
    void sitePagesFollowTheSetting_data();
    void sitePagesFollowTheSetting();
    void updatePanelByReplyCode_data();
    void updatePanelByReplyCode();
    void sharedRecipePage_data();
    void sharedRecipePage();
};

// The first row of sitePagesFollowTheSetting depends on this: it sets nothing itself and expects
// the variable to be missing, whatever ran before.
void TestRecipeLinks::init()
{
    qunsetenv("MORVANTELO_SITE_URL");
    Resource::setLanguage(QStringLiteral("en"));
}

// The parts are joined with hyphens, and the user name may hold one too: ana-maria-a1b2c3d4e5f6-42
// has three hyphens for three parts. Counting hyphens from the left therefore does not find the
// device or the id. The long key adds the language as a last part.
void TestRecipeLinks::keysCarryRecipeAndLanguage()
{
    const QString key = getKey(QStringLiteral("ana-maria"), QStringLiteral("a1b2c3d4e5f6"), QStringLiteral("42"));
    QCOMPARE(decoded(key), QStringLiteral("ana-maria-a1b2c3d4e5f6-42"));
    const QString longKey =
        getLongKey(QStringLiteral("ana-maria"), QStringLiteral("a1b2c3d4e5f6"), QStringLiteral("42"), "pt");
    QCOMPARE(decoded(longKey), QStringLiteral("ana-maria-a1b2c3d4e5f6-42-pt"));
    QVERIFY(isRecipeLinkKey(key));
    // Making a link and reading it back must give the same key.
    QCOMPARE(recipeKeyFromLink(recipeAppLink(key)), std::optional<QString>(key));
    QCOMPARE(recipeAppLink(key), QStringLiteral("morvantelo:////morvantelo/recipes;recipe?key=") + key);

    const RecipeLinkMail mail(QStringLiteral("Soup"), QStringLiteral("ana"), QStringLiteral("a1b2"), 7, "es");
    // The two links of one mail carry different keys: the app link has the short one, the web link
    // the long one ending in the language, here es.
    QCOMPARE(decoded(*recipeKeyFromLink(mail.appLink())), QStringLiteral("ana-a1b2-7"));
    QCOMPARE(decoded(QUrlQuery(mail.webLink()).queryItemValue(QStringLiteral("key"))), QStringLiteral("ana-a1b2-7-es"));
    QCOMPARE(mail.webLink().path(), QStringLiteral("/RecipeView.aspx"));
}

void TestRecipeLinks::onlyKeysTheProgramCouldMakeAreTaken_data()
{
    // The refused rows are built from a key that is valid, so that each differs from it in the one
    // point named.
    const QString valid = getKey(QStringLiteral("cook"), QStringLiteral("a1b2"), QStringLiteral("3"));
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("key");
    QTest::newRow("app link") << recipeAppLink(valid) << valid;
    // The key is what stands between the first and the second equals sign, so =tail is cut off and
    // does not spoil it.
    QTest::newRow("only up to the second =") << recipeAppLink(valid) + "=tail" << valid;
    QTest::newRow("no =") << "morvantelo:////morvantelo/recipes;recipe" << QString();
    QTest::newRow("empty key") << "morvantelo:////morvantelo/recipes;recipe?key=" << QString();
    // Eight characters of the valid key and these eight make 16, a multiple of 8. The length rule
    // is met, which leaves the ampersand as the reason for refusal. The slash row works the same
    // way.
    QTest::newRow("ampersand") << recipeAppLink(valid.left(8) + "&abcdefg") << QString();
    QTest::newRow("slash") << recipeAppLink(valid.left(8) + "/abcdefg") << QString();
    QTest::newRow("upper case") << recipeAppLink(valid.toUpper()) << QString();
    // The first eight characters are exchanged for eight others, so the length stays that of the
    // valid key and only the letter l is wrong.
    QTest::newRow("not in the alphabet (l, o, 0, 1)") << recipeAppLink("abcdefgl" + valid.mid(8)) << QString();
    QTest::newRow("length not a multiple of 8") << recipeAppLink(valid.chopped(1)) << QString();
    // Eight letters of the alphabet meet both the character rule and the multiple-of-8 rule, so a
    // separate minimum length must refuse this key.
    QTest::newRow("too short") << recipeAppLink("abcdefgh") << QString();
    // 1024 is 128 times 8 and is the upper limit. The next row takes 1032, or 129 times 8, so that
    // the limit refuses it and not the multiple-of-8 rule.
    QTest::newRow("longest") << recipeAppLink(QString(1024, 'a')) << QString(1024, 'a');
    QTest::newRow("too long") << recipeAppLink(QString(1032, 'a')) << QString();
}

void TestRecipeLinks::onlyKeysTheProgramCouldMakeAreTaken()
{
    QFETCH(QString, link);
    QFETCH(QString, key);
    // A refused link becomes a null string, which equals the QString() in the table.
    QCOMPARE(recipeKeyFromLink(link).value_or(QString()), key);
}

void TestRecipeLinks::sitePagesFollowTheSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("terms");
    QTest::newRow("unset: this computer's service") << QString() << "http://127.0.0.1:8733/TermsOfUse.aspx?Language=pt";
    QTest::newRow("blank") << "  "
                           << "http://127.0.0.1:8733/TermsOfUse.aspx?Language=pt";
    QTest::newRow("trailing slashes") << "https://site.example//"
                                      << "https://site.example/TermsOfUse.aspx?Language=pt";
}

void TestRecipeLinks::sitePagesFollowTheSetting()
{
    QFETCH(QString, setting);
    QFETCH(QString, terms);
    // A null setting means that the variable stays unset. The blank row is not null, so it does
    // reach the environment as two spaces.
    if (!setting.isNull())
        qputenv("MORVANTELO_SITE_URL", setting.toUtf8());
    QCOMPARE(ProductSite::termsOfUse(QStringLiteral("pt")).toString(QUrl::FullyEncoded), terms);
    const QString base = terms.section(QStringLiteral("/TermsOfUse"), 0, 0);
    QCOMPARE(ProductSite::downloads(QStringLiteral("es")).toString(QUrl::FullyEncoded),
             base + QStringLiteral("/Downloads.aspx?Language=es"));
    // Whatever a value holds, it stays one query value.
    const QUrl odd = ProductSite::recipeDownload(QStringLiteral("a&b=c#d e+é"));
    QCOMPARE(odd.path(), QStringLiteral("/DownloadsIphone.aspx"));
    // Unescaped, the & in the value would start a second query item.
    QCOMPARE(QUrlQuery(odd).queryItems(QUrl::FullyDecoded).size(), 1);
    QCOMPARE(QUrlQuery(odd).queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded), QStringLiteral("a&b=c#d e+é"));
    // An unescaped # would end the query and move the rest of the key into the fragment.
    QVERIFY(!odd.hasFragment());
}

// A reply is a code and a version with a bar between them. The code picks the title and the
// buttons, and the version goes into the text. An empty alternateButton means that the panel
// offers no second choice.
void TestRecipeLinks::updatePanelByReplyCode_data()
{
    const QString latest = Resource::Form_LatestVersion() + QStringLiteral(": ");
    const QString failure =
        Resource::Form_UnableToProcessServerResponse1() + Resource::Form_UnableToProcessServerResponse2();
    QTest::addColumn<QString>("response");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<QString>("alternateButton");
    QTest::newRow("OK") << "OK|1.2.2"
                        << "" << Resource::Form_NoNewVersions() << latest + "1.2.2" << Resource::Form_Close() << "";
    // Without a bar the version is empty, and the text ends after the colon and space.
    QTest::newRow("OK without version") << "OK"
                                        << "" << Resource::Form_NoNewVersions() << latest << Resource::Form_Close()
                                        << "";
    QTest::newRow("MAJOR-FORCE") << "MAJOR-FORCE|2.0.0"
                                 << "" << Resource::Form_NewVersion()
                                 << latest + "2.0.0. " + Resource::Form_UpdateRequired() << Resource::Form_Close()
                                 << Resource::Form_Download();
    for (const char *code : {"EDIT-LEVEL", "MINOR", "MAJOR-SUGGEST"})
        QTest::newRow(code) << QString::fromLatin1(code) + "|1.3.0"
                            << "" << Resource::Form_NewVersion() << latest + "1.3.0" << Resource::Form_Close()
                            << Resource::Form_Download();
    // The version comes from the server, so %1 and %s in it must appear unchanged. Using the text
    // as a pattern for arg or printf would alter it.
    QTest::newRow("version with %") << "MINOR|1.3 %1 %s"
                                    << "" << Resource::Form_NewVersion() << latest + "1.3 %1 %s"
                                    << Resource::Form_Close() << Resource::Form_Download();
    // Codes are compared letter for letter. Minor is therefore not MINOR and is handled like the
    // unknown code LATER below: the code itself becomes the title, the text stays empty, and there
    // is no download button.
    QTest::newRow("other letter case") << "Minor|1.3.0"
                                       << ""
                                       << "Minor"
                                       << ""
                                       << "Close"
                                       << "";
    QTest::newRow("unknown code") << "LATER|9"
                                  << ""
                                  << "LATER"
                                  << ""
                                  << "Close"
                                  << "";
    // When there is no response, the message of the service becomes the title as it stands. Only
    // if that is empty too, as in the next row, does the general failure text take its place.
    QTest::newRow("service's failure") << ""
                                       << "Nope %1"
                                       << "Nope %1"
                                       << "" << Resource::Form_Close() << "";
    QTest::newRow("no reply") << ""
                              << "" << failure << "" << Resource::Form_Close() << "";
}

void TestRecipeLinks::updatePanelByReplyCode()
{
    QFETCH(QString, response);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, defaultButton);
    QFETCH(QString, alternateButton);
    // The success flag is derived from the response, so the two rows with an empty response stand
    // for failed calls.
    const UpdatePanel panel = Updater::panelFor(WSResponse(!response.isEmpty(), QString(), message, response));
    QCOMPARE(panel.title, title);
    QCOMPARE(panel.text, text);
    QCOMPARE(panel.defaultButton, defaultButton);
    QCOMPARE(panel.alternateButton, alternateButton);
}

// The described column lists name, prep, comments, servings, time, calories, language, shared
// date, image, ingredients and categories, divided by bars. A dash is an absent field, and nothing
// between two bars is an empty one. The word none means that the page could not be parsed and a
// warning is expected; absent means that it was read but held no recipe.
void TestRecipeLinks::sharedRecipePage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("described");
    QTest::addColumn<int>("recipeId");
    const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    // EstCalServ is there but empty, so it shows as nothing between 30 and pt, not as a dash.
    QTest::newRow("every field")
        << head + "<Recipe><Name>Soup &amp; co</Name><IngList><Ing><Name>Salt</Name><Qty/></Ing><Ing><Name>Leek</Name>"
                  "<Qty>2</Qty></Ing></IngList><Prep>Boil</Prep><Comments>Hot</Comments><EstServ>4</EstServ>"
                  "<EstPrepTime>30</EstPrepTime><EstCalServ/><Img>iVBORw0K</Img><Info><Categories><Cat>Soups</Cat>"
                  "<Cat>Winter</Cat></Categories><Lng>pt</Lng><SharedDate>20240105</SharedDate></Info></Recipe>"
        << "Soup & co|Boil|Hot|4|30||pt|20240105|iVBORw0K|Salt=,Leek=2|Soups,Winter" << 1;
    QTest::newRow("names in any letter case")
        << "<RECIPE><NAME>Tea</NAME><ingList><ING><name>Leaf</name><QTY>1</QTY></ING></ingList><prep>Pour</prep>"
           "</RECIPE>"
        << "Tea|Pour|-|-|-|-|-|-|-|Leaf=1|" << 1;
    // The id is 2 because the parser asks for a new number for each recipe, including the first
    // one, which is then given up.
    QTest::newRow("two recipes: the second counts")
        << "<List><Recipe><Name>First</Name></Recipe><Recipe><Name>Second</Name></Recipe></List>"
        << "Second|-|-|-|-|-|-|-|-||" << 2;
    // Empty names are dropped and repeats are compared with case: x, x, y, x, X gives x,y,X in the
    // order of first appearance.
    QTest::newRow("empty and repeated categories kept once")
        << "<Recipe><Name>Tea</Name><Cat></Cat><Cat>x</Cat><Cat>x</Cat><Cat/><Cat>y</Cat><Cat>x</Cat><Cat>X</Cat>"
           "</Recipe>"
        << "Tea|-|-|-|-|-|-|-|-||x,y,X" << 1;
    // 32767 is the last value kept and 32768 the first one dropped. The 20-digit time does not fit
    // 64 bits either, and must come out as absent rather than as a wrapped number.
    QTest::newRow("estimates past the editor's range not given")
        << "<Recipe><Name>Tea</Name><EstServ>32767</EstServ><EstPrepTime>99999999999999999999</EstPrepTime>"
           "<EstCalServ>32768</EstCalServ></Recipe>"
        << "Tea|-|-|32767|-|-|-|-|-||" << 1;
    // The whole text has to be a number: 12a is not read as 12, nor 3.5 as 3.
    QTest::newRow("estimates that are no whole number not given")
        << "<Recipe><Name>Tea</Name><EstServ>-5</EstServ><EstPrepTime>3.5</EstPrepTime><EstCalServ>12a</EstCalServ>"
           "</Recipe>"
        << "Tea|-|-|-|-|-|-|-|-||" << 1;
    // The number is written anew, so 007 becomes 7 and the line breaks around 4 vanish. Zero is a
    // given value, not an absent one.
    QTest::newRow("estimates with blanks and leading zeros")
        << "<Recipe><Name>Tea</Name><EstServ>\n 4 \n</EstServ><EstPrepTime>007</EstPrepTime><EstCalServ>0</EstCalServ>"
           "</Recipe>"
        << "Tea|-|-|4|7|0|-|-|-||" << 1;
    QTest::newRow("malformed") << "<Recipe><Name>Broken</Recipe>"
                               << "none" << 0;
    QTest::newRow("no recipe") << "<html><body>Not found</body></html>"
                               << "absent" << 0;
    // The document type makes the parser give up with a warning, so the declared text never gets
    // into a name.
    QTest::newRow("entity declaration") << "<!DOCTYPE r [<!ENTITY x \"boom\">]><Recipe><Name>&x;</Name></Recipe>"
                                        << "none" << 0;
}

void TestRecipeLinks::sharedRecipePage()
{
    QFETCH(QString, page);
    QFETCH(QString, described);
    QFETCH(int, recipeId);
    // Declared before the parser because the lambda keeps a reference to it. Starting at 0 makes
    // the first recipe number 1.
    int lastId = 0;
    SharedRecipeParser parser([&lastId] { return ++lastId; }, QStringLiteral("c0ffee000001"));
    // This must come before the parse, since it announces the warning in advance. Qt Test fails
    // the row if the warning does not appear, so none also proves that it was given.
    if (described == QLatin1String("none"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unable to download story feed")));
    const std::optional<RecipeData> recipe = parser.parse(page);
    if (described == QLatin1String("none") || described == QLatin1String("absent")) {
        QVERIFY(!recipe);
        // The recipeId column is not compared for these rows; its 0 only fills the place.
        return;
    }
    QVERIFY(recipe);
    const auto text = [](const std::optional<QString> &value) { return value.value_or(QStringLiteral("-")); };
    QStringList ingredients;
    // Unlike the other fields, a missing quantity prints the same as an empty one.
    for (const IngredientData &ingredient : recipe->ingredients())
        ingredients << text(ingredient.name()) + '=' + ingredient.quantity().value_or(QString());
    const QStringList fields{text(recipe->name()),     text(recipe->prep()),          text(recipe->comments()),
                             text(recipe->estServ()),  text(recipe->estPrepTime()),   text(recipe->estCalServ()),
                             text(recipe->language()), text(recipe->shareDate()),     text(recipe->recipeImage()),
                             ingredients.join(','),    recipe->categories().join(',')};
    QCOMPARE(fields.join('|'), described);
    QCOMPARE(recipe->primaryKey(), recipeId);
    // A recipe from a page counts as a new local one: it gets the device id passed to the parser,
    // sync version 0 and the state M.
    QCOMPARE(recipe->deviceId(), QStringLiteral("c0ffee000001"));
    QCOMPARE(recipe->syncVersion(), 0);
    QCOMPARE(recipe->modifiedSinceSync(), std::optional<QString>(QStringLiteral("M")));
}

QTEST_GUILESS_MAIN(TestRecipeLinks)
#include "test_recipelinks.moc"
