/*
 * Compares the XML written for a shared recipe, and for the update check, with complete expected
 * strings. Before each test a fresh temporary database receives the recipe rows and a photo goes
 * into the data folder, because the recipe message draws on both. The recipe tests build the
 * message first and read the result code afterwards, since the code describes the builder's latest
 * build; the code is then turned into the text naming what the recipe lacks. The update-check rows
 * use none of the stored state.
 */
#include "StoreFixture.h"
#include "store/DatabaseFile.h"
#include "store/LocalStore.h"
#include "sync/RecipeXmlDataBuilder.h"
#include "sync/UpdaterDataBuilder.h"
#include "texts/Resource.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace mvt;

namespace {

// Recipe 5 is the full case, and its ingredient 12 shares the recipe id but belongs to device
// 'other', so it must stay out of the message: parts are matched on id and device together.
// Recipes 6, 7 and 8 lack both parts, the ingredients and the preparation in turn. The breaks come
// from char(10), so the script itself stays free of escapes.
const char *const recipes = R"sql(
INSERT INTO Recipes VALUES (5, 'a1b2c3d4e5f6', 'Soup & <b>', char(10) || 'Hot' || char(10), 'Boil' || char(10) || 'long',
                            'pt', 4, 30, NULL, 20240105, 3, 1);
INSERT INTO RecipeIngredients VALUES (10, 5, 'a1b2c3d4e5f6', 'Salt', NULL);
INSERT INTO RecipeIngredients VALUES (11, 5, 'a1b2c3d4e5f6', 'Leek & <co>', '2 <big>');
INSERT INTO RecipeIngredients VALUES (12, 5, 'other', 'Not mine', '1');
INSERT INTO RecipeCategories VALUES (14, 5, 'a1b2c3d4e5f6', 'Soups');
INSERT INTO RecipeCategories VALUES (15, 5, 'a1b2c3d4e5f6', 'Winter & co');
INSERT INTO Recipes VALUES (6, 'a1b2c3d4e5f6', 'Bare', NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 1);
INSERT INTO Recipes VALUES (7, 'a1b2c3d4e5f6', 'Prepared', NULL, 'Stir', 'en', NULL, NULL, NULL, 0, 0, 1);
INSERT INTO Recipes VALUES (8, 'a1b2c3d4e5f6', 'Listed', NULL, '', 'en', NULL, NULL, NULL, 0, 0, 1);
INSERT INTO RecipeIngredients VALUES (16, 8, 'a1b2c3d4e5f6', 'Egg', '');
)sql";

// Every part in its place: escaped texts, line breaks at both ends of the comments gone, the
// quantity-less ingredient's empty Qty, the photo in Base64, the categories and the language.
const QString completeMessage = QStringLiteral(
    "<Recipe><Name>Soup &amp; &lt;b&gt;</Name><IngList><Ing><Name>Salt</Name><Qty/></Ing><Ing><Name>Leek &amp; "
    "&lt;co&gt;</Name><Qty>2 &lt;big&gt;</Qty></Ing></IngList><Prep>Boil\nlong</Prep><Comments>Hot</Comments>"
    "<EstServ>4</EstServ><EstPrepTime>30</EstPrepTime><EstCalServ/><Img>iVBORw0K</Img><Info><Categories>"
    "<Cat>Soups</Cat><Cat>Winter &amp; co</Cat></Categories><Lng>pt</Lng></Info></Recipe>");

} // namespace

class TestShareMessages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void completeRecipeIsWrittenWhole();
    void buildResultNamesWhatIsMissing_data();
    void buildResultNamesWhatIsMissing();
    void updateCheckMessage_data();
    void updateCheckMessage();

private:
    // Declared before the database, so destruction in reverse order releases the database before
    // its folder is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
};

// The environment variable has to be set before dataFolder() is asked for, so that the photo lands
// under the temporary folder and not in the user's own data.
void TestShareMessages::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", m_dir->path().toUtf8());
    Resource::setLanguage(QStringLiteral("en"));
    m_db = test::seededDatabase(*m_dir);
    QVERIFY(m_db);
    QCOMPARE(sqlite3_exec(m_db->handle(), recipes, nullptr, nullptr, nullptr), SQLITE_OK);
    QVERIFY(QDir().mkpath(DatabaseFile::dataFolder()));
    // The name depends on the recipe id and the device, so only recipe 5 has a photo and the
    // others give an empty Img. Its six bytes become exactly eight Base64 characters, iVBORw0K,
    // without padding. The file is closed when init() returns, so the bytes are on disk before a
    // test reads them.
    QFile photo(DatabaseFile::dataFolder() + QLatin1Char('/') + *LocalStore::photoFileName(5, "a1b2c3d4e5f6"));
    QVERIFY(photo.open(QIODevice::WriteOnly));
    photo.write(QByteArray::fromHex("89504e470d0a"));
}

void TestShareMessages::completeRecipeIsWrittenWhole()
{
    RecipeXmlDataBuilder builder(*m_db);
    QCOMPARE(builder.buildData(5, QStringLiteral("a1b2c3d4e5f6")), completeMessage);
    QCOMPARE(builder.buildResult(), int(RecipeXmlDataBuilder::Complete));
    // A complete recipe has nothing to report, so its code maps to an empty text.
    QVERIFY(RecipeXmlDataBuilder::incompleteMessage(builder.buildResult()).isEmpty());
}

void TestShareMessages::buildResultNamesWhatIsMissing_data()
{
    QTest::addColumn<int>("recipeId");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("no preparation, no ingredient")
        << 6 << int(RecipeXmlDataBuilder::NoIngredientNoPreparation)
        << "<Recipe><Name>Bare</Name><IngList/><Prep/><Comments/><EstServ/><EstPrepTime/><EstCalServ/><Img/><Info>"
           "<Categories/><Lng/></Info></Recipe>"
        << Resource::Form_IntroduceIngredientPreparation();
    QTest::newRow("preparation, no ingredient")
        << 7 << int(RecipeXmlDataBuilder::NoIngredient)
        << "<Recipe><Name>Prepared</Name><IngList/><Prep>Stir</Prep><Comments/><EstServ/><EstPrepTime/><EstCalServ/>"
           "<Img/><Info><Categories/><Lng>en</Lng></Info></Recipe>"
        << Resource::Form_IntroduceIngredient();
    // The preparation is stored as '' and not as NULL, yet it counts as missing and is written as
    // an empty Prep just the same.
    QTest::newRow("ingredient, empty preparation")
        << 8 << int(RecipeXmlDataBuilder::NoPreparation)
        << "<Recipe><Name>Listed</Name><IngList><Ing><Name>Egg</Name><Qty/></Ing></IngList><Prep/><Comments/>"
           "<EstServ/><EstPrepTime/><EstCalServ/><Img/><Info><Categories/><Lng>en</Lng></Info></Recipe>"
        << Resource::Form_IntroducePreparation();
    // An unknown id still yields the whole skeleton and the same code as recipe 6, not an empty
    // string.
    QTest::newRow("no such recipe: seven empty values")
        << 99 << int(RecipeXmlDataBuilder::NoIngredientNoPreparation)
        << "<Recipe><Name/><IngList/><Prep/><Comments/><EstServ/><EstPrepTime/><EstCalServ/><Img/><Info>"
           "<Categories/><Lng/></Info></Recipe>"
        << Resource::Form_IntroduceIngredientPreparation();
}

void TestShareMessages::buildResultNamesWhatIsMissing()
{
    QFETCH(int, recipeId);
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(QString, sheet);
    RecipeXmlDataBuilder builder(*m_db);
    // Recipe 5 is built first so that the builder has a full message and the code Complete behind
    // it. Anything carried over, such as the ingredient Salt or the old code, would show up in the
    // second build.
    builder.buildData(5, QStringLiteral("a1b2c3d4e5f6"));
    QCOMPARE(builder.buildData(recipeId, QStringLiteral("a1b2c3d4e5f6")), message);
    QCOMPARE(builder.buildResult(), result);
    QCOMPARE(RecipeXmlDataBuilder::incompleteMessage(result), sheet);
}

void TestShareMessages::updateCheckMessage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("portuguese") << "pt"
                                << "<OSVersion>Mac-Intel-10.5</OSVersion><Language>pt</Language><ProcessorType/>"
                                   "<AditionalInfo/>";
    QTest::newRow("no language") << ""
                                 << "<OSVersion>Mac-Intel-10.5</OSVersion><Language/><ProcessorType/>"
                                    "<AditionalInfo/>";
    // The language is escaped like any other text: a&<b> must come out as a&amp;&lt;b&gt;.
    QTest::newRow("escaped") << "a&<b>"
                             << "<OSVersion>Mac-Intel-10.5</OSVersion><Language>a&amp;&lt;b&gt;</Language>"
                                "<ProcessorType/><AditionalInfo/>";
}

void TestShareMessages::updateCheckMessage()
{
    QFETCH(QString, language);
    QFETCH(QString, message);
    // The two null strings must still produce their elements, in the empty form. The comparison is
    // exact, so the element order and the spelling AditionalInfo belong to the expected format.
    QCOMPARE(UpdaterDataBuilder().buildData(QStringLiteral("Mac-Intel-10.5"), language, QString(), QString()), message);
}

QTEST_GUILESS_MAIN(TestShareMessages)
#include "test_sharemessages.moc"
