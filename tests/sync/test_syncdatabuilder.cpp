#include "StoreFixture.h"
#include "store/DatabaseError.h"
#include "store/DatabaseFile.h"
#include "store/RecipeData.h"
#include "store/ShopListData.h"
#include "sync/SyncDataBuilderV2.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace mvt;

namespace {

const char *const localState = R"sql(
INSERT INTO Recipes VALUES (5, 'a1b2c3d4e5f6', 'Soup & <b>' || char(10), '', 'Boil' || char(10) || 'long', '',
                            4, 30, NULL, 20240105, 3, 1);
INSERT INTO Recipes VALUES (6, 'a1b2c3d4e5f6', 'Plain', NULL, NULL, 'en', NULL, NULL, NULL, 0, 4, 0);
INSERT INTO Recipes VALUES (7, 'f00d', '', NULL, NULL, 'en', NULL, NULL, NULL, 0, 0, 2);
INSERT INTO RecipeIngredients VALUES (10, 5, 'a1b2c3d4e5f6', 'Salt', NULL);
INSERT INTO RecipeIngredients VALUES (11, 5, 'a1b2c3d4e5f6', 'Leek', '2 <big>');
INSERT INTO RecipeIngredients VALUES (12, 5, 'other', 'Not mine', '1');
INSERT INTO RecipeIngredients VALUES (13, 5, 'a1b2c3d4e5f6', 'Oil & vinegar', '');
INSERT INTO RecipeCategories VALUES (14, 5, 'a1b2c3d4e5f6', 'Soups');
INSERT INTO RecipeCategories VALUES (15, 5, 'a1b2c3d4e5f6', 'Winter & co');
INSERT INTO DeletedRecipes VALUES (9, 'a1b2c3d4e5f6', 4);
INSERT INTO ShoppingLists VALUES (20, 'a1b2c3d4e5f6', 'Week', 'Sat' || char(10), 2, 1);
INSERT INTO ShoppingLists VALUES (25, 'a1b2c3d4e5f6', 'Empty', '', 0, 1);
INSERT INTO ShoppingListItems VALUES (21, 20, 'a1b2c3d4e5f6', 'Milk', '1 l', 1, 2);
INSERT INTO ShoppingListItems VALUES (22, 20, 'a1b2c3d4e5f6', 'Eggs', NULL, 0, 1);
INSERT INTO ShoppingListItems VALUES (23, 20, 'a1b2c3d4e5f6', 'Jam & co', '', NULL, 3);
INSERT INTO ShoppingListItems VALUES (24, 20, 'other', 'Not mine', NULL, 0, 0);
INSERT INTO DeletedShoppingLists VALUES (30, 'b0b0', 7);
INSERT INTO ShoppingListItemHistory (ItemName, FirstPurchaseDate, LastPurchaseDate, TotalPurchases,
    PurchasesSinceSync, CreationDate) VALUES ('Milk', 20240101, 0, 9, 2, 20231201);
INSERT INTO ShoppingListItemHistory (ItemName, FirstPurchaseDate, LastPurchaseDate, TotalPurchases,
    PurchasesSinceSync, CreationDate) VALUES ('O''Neil "x" 100%1 %6', 0, 0, 0, 0, NULL);
INSERT INTO DeletedHistoryItems (ItemName, DeletedDate) VALUES ('Old', 20240202);
)sql";

// The line break at the end of the name is gone while the one inside Prep stays. Salt has a NULL
// quantity and the oil an empty one, and both give the same empty Qty. The language pt comes from
// the callback, as the row holds none.
const QString fullRecipe = QStringLiteral(
    "<Recipe Id='5,a1b2c3d4e5f6' Version='3' Status='M'><Name>Soup &amp; &lt;b&gt;</Name><IngList>"
    "<Ing><Name>Salt</Name><Qty/></Ing><Ing><Name>Leek</Name><Qty>2 &lt;big&gt;</Qty></Ing>"
    "<Ing><Name>Oil &amp; vinegar</Name><Qty/></Ing></IngList><Prep>Boil\nlong</Prep><Comments/>"
    "<EstServ>4</EstServ><EstPrepTime>30</EstPrepTime><EstCalServ/><Img>iVBORw0K</Img><Info><Categories>"
    "<Cat>Soups</Cat><Cat>Winter &amp; co</Cat></Categories><Lng>pt</Lng><SharedDate>20240105</SharedDate>"
    "</Info></Recipe>");

// The items follow their positions 1, 2, 3 and not the order of insertion, which began with Milk.
// Jam has NULL as its done mark, which counts as not done.
const QString fullList =
    QStringLiteral("<ShopList Id='20,a1b2c3d4e5f6' Version='2' Status='M'><Name>Week</Name><ItemList>"
                   "<Item Completed='false'><Name>Eggs</Name><Qty/></Item><Item Completed='true'><Name>Milk</Name>"
                   "<Qty>1 l</Qty></Item><Item Completed='false'><Name>Jam &amp; co</Name><Qty/></Item></ItemList>"
                   "<Comments>Sat</Comments></ShopList>");

// A date stored as 0 or NULL becomes an empty attribute. Old comes from the table of deleted items
// and follows the live ones, with only its deletion date filled and a quantity of 0. The name
// holding %1 and %6 looks like QString::arg placeholders and must come through unchanged; its
// quotes are escaped because it sits inside an attribute.
const QString history = QStringLiteral(
    "<ShopListItemHistory><Item Name='Milk' FirstPchDate='20240101' LastPchDate='' DeletedDate='' "
    "CreationDate='20231201' Qty='2'/><Item Name='O&apos;Neil &quot;x&quot; 100%1 %6' FirstPchDate='' "
    "LastPchDate='' DeletedDate='' CreationDate='' Qty='0'/><Item Name='Old' FirstPchDate='' LastPchDate='' "
    "DeletedDate='20240202' CreationDate='' Qty='0'/></ShopListItemHistory>");

} // namespace

class TestSyncDataBuilder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void basicNodes();
    void completeRecipes_data();
    void completeRecipes();
    void completeLists_data();
    void completeLists();
    void historyMessage();
    void numberedHistoryWithVersions();
    void emptyHistory();
    void sameStateSameBytes();
    void missingTable();
    void readFailingMidway();

private:
    void execute(const char *sql);
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
    // Made from the database, which lives in the folder, so the three members are declared in that
    // order and destroyed in reverse.
    std::unique_ptr<SyncDataBuilderV2> m_builder;
    // Counts the callback's runs, to tell a language taken from the row from one taken from the
    // options.
    int m_languageReads = 0;
};

// Runs one or more statements separated by semicolons, stopping at the first that fails. A failed
// check returns from this helper only: the caller carries on, with the test already marked as
// failed.
void TestSyncDataBuilder::execute(const char *sql)
{
    char *error = nullptr;
    const int result = sqlite3_exec(m_db->handle(), sql, nullptr, nullptr, &error);
    QVERIFY2(result == SQLITE_OK, error);
}

void TestSyncDataBuilder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", m_dir->path().toUtf8());
    QVERIFY(QDir().mkpath(DatabaseFile::dataFolder()));
    // The name is spelled out as device and then id, so this also pins the naming that the builder
    // has to look for.
    QFile photo(DatabaseFile::dataFolder() + QStringLiteral("/Recipe-a1b2c3d4e5f6-5.png"));
    QVERIFY(photo.open(QIODevice::WriteOnly));
    // The P is not a hexadecimal digit, so the \x89 escape ends before it. The six bytes are the
    // source of iVBORw0K in the expected recipe.
    photo.write("\x89PNG\r\n");
    photo.close();
    m_db = test::seededDatabase(*m_dir);
    QVERIFY(m_db);
    execute(localState);
    m_languageReads = 0;
    // The lambda captures this, so the counter it raises is the one the test reads. Every test
    // starts from 0 because init() runs before each data row too.
    m_builder = std::make_unique<SyncDataBuilderV2>(*m_db, [this] {
        ++m_languageReads;
        return QStringLiteral("pt");
    });
}

// Lets go in the reverse order of creation: the builder, then the database it was given, then the
// folder with the file.
void TestSyncDataBuilder::cleanup()
{
    m_builder.reset();
    m_db.reset();
    m_dir.reset();
}

// Live rows and recorded deletions share one list. Unchanged rows are listed as well, and so is
// recipe 7 with its empty name, although a complete message for it is refused. Recipe 9 exists
// only in DeletedRecipes and still gets a node with its version 4.
void TestSyncDataBuilder::basicNodes()
{
    QCOMPARE(m_builder->buildBasicData(QStringLiteral("Recipe")),
             QStringList({"<Recipe Id='5,a1b2c3d4e5f6' Version='3' Status='M'/>",
                          "<Recipe Id='6,a1b2c3d4e5f6' Version='4' Status='U'/>",
                          "<Recipe Id='7,f00d' Version='0' Status='D'/>",
                          "<Recipe Id='9,a1b2c3d4e5f6' Version='4' Status='D'/>"}));
    QCOMPARE(m_builder->buildBasicData(QStringLiteral("ShoppingList")),
             QStringList({"<ShopList Id='20,a1b2c3d4e5f6' Version='2' Status='M'/>",
                          "<ShopList Id='25,a1b2c3d4e5f6' Version='0' Status='M'/>",
                          "<ShopList Id='30,b0b0' Version='7' Status='D'/>"}));
    // State 7 is none of the known values and falls back to U.
    QCOMPARE(SyncDataBuilderV2::basicNode(1, QStringLiteral("d"), 0, 7, QStringLiteral("Recipe")),
             QStringLiteral("<Recipe Id='1,d' Version='0' Status='U'/>"));
}

void TestSyncDataBuilder::completeRecipes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("languageReads");
    QTest::newRow("every field, escaped, options language") << 5 << "a1b2c3d4e5f6" << 3 << "M" << fullRecipe << 1;
    // The row is stored as unchanged, but the message says M: the status comes from the record
    // passed in and not from the table.
    QTest::newRow("nothing attached, own language")
        << 6 << "a1b2c3d4e5f6" << 4 << "M"
        << "<Recipe Id='6,a1b2c3d4e5f6' Version='4' Status='M'><Name>Plain</Name><IngList/><Prep/><Comments/>"
           "<EstServ/><EstPrepTime/><EstCalServ/><Img/><Info><Categories/><Lng>en</Lng><SharedDate/></Info>"
           "</Recipe>"
        << 0;
    // Recipe 9 has no row in Recipes, so a deletion has to be written from the id, device, version
    // and status alone.
    QTest::newRow("tombstone needs no row") << 9 << "a1b2c3d4e5f6" << 4 << "D"
                                            << "<Recipe Id='9,a1b2c3d4e5f6' Version='4' Status='D'/>" << 0;
    QTest::newRow("empty name is left out") << 7 << "f00d" << 0 << "M" << QString() << 0;
    QTest::newRow("missing row is left out") << 99 << "a1b2c3d4e5f6" << 0 << "M" << QString() << 0;
    // Recipe 5 does exist for the first device, so a lookup by id alone would wrongly find it.
    QTest::newRow("same id on another device is another recipe") << 5 << "other" << 0 << "M" << QString() << 0;
}

void TestSyncDataBuilder::completeRecipes()
{
    QFETCH(int, id);
    QFETCH(QString, device);
    QFETCH(int, version);
    QFETCH(QString, status);
    // A null QString equals an empty one here, so the rows expecting QString() accept either.
    QTEST(m_builder->buildCompleteRecipeData(RecipeData(id, device, version, status)), "expected");
    // Recipe 5 must ask for the language exactly once. The others must not ask at all, whether
    // they have their own language or end up without a message.
    QTEST(m_languageReads, "languageReads");
}

void TestSyncDataBuilder::completeLists_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("expected");
    QTest::newRow("items in position order, done and not done") << 20 << "M" << fullList;
    // The row has version 0 but the record passed in has 2, and the message carries the 2.
    QTest::newRow("no items, empty comments")
        << 25 << "M"
        << "<ShopList Id='25,a1b2c3d4e5f6' Version='2' Status='M'><Name>Empty</Name><ItemList/><Comments/>"
           "</ShopList>";
    // List 20 still has its row and items in the database, yet the status D alone reduces the
    // message to a bare node.
    QTest::newRow("deleted") << 20 << "D"
                             << "<ShopList Id='20,a1b2c3d4e5f6' Version='2' Status='D'/>";
    // 21 is the id of an item and not of a list, so a query confusing the two keys would be
    // caught.
    QTest::newRow("missing") << 21 << "M" << QString();
}

void TestSyncDataBuilder::completeLists()
{
    QFETCH(int, id);
    QFETCH(QString, status);
    QTEST(m_builder->buildCompleteShopListData(ShopListData(id, QStringLiteral("a1b2c3d4e5f6"), 2, status)),
          "expected");
}

void TestSyncDataBuilder::historyMessage()
{
    QCOMPARE(m_builder->buildShopListHistoryData(), history);
}

// The message under way carries its number and this computer's identifier; names and tombstones the
// version that is known of them (none for the second name).
void TestSyncDataBuilder::numberedHistoryWithVersions()
{
    execute("INSERT INTO HistoryMessage (Serial) VALUES ('4711');"
            "UPDATE ShoppingListItemHistory SET SyncVersion = 3 WHERE ItemName = 'Milk';"
            "UPDATE DeletedHistoryItems SET SyncVersion = 0;");
    m_db->setDeviceIdentifier(QStringLiteral("a1b2c3d4e5f6"));
    QCOMPARE(m_builder->buildShopListHistoryData(),
             QStringLiteral("<ShopListItemHistory Device='a1b2c3d4e5f6' Serial='4711'><Item Name='Milk' "
                            "FirstPchDate='20240101' LastPchDate='' DeletedDate='' CreationDate='20231201' Qty='2' "
                            "Version='3'/><Item Name='O&apos;Neil &quot;x&quot; 100%1 %6' FirstPchDate='' "
                            "LastPchDate='' DeletedDate='' CreationDate='' Qty='0'/><Item Name='Old' FirstPchDate='' "
                            "LastPchDate='' DeletedDate='20240202' CreationDate='' Qty='0' Version='0'/>"
                            "</ShopListItemHistory>"));
    execute("DELETE FROM ShoppingListItemHistory; DELETE FROM DeletedHistoryItems;");
    QCOMPARE(m_builder->buildShopListHistoryData(),
             QStringLiteral("<ShopListItemHistory Device='a1b2c3d4e5f6' Serial='4711'/>"));
}

void TestSyncDataBuilder::emptyHistory()
{
    // Both tables must be emptied, since an entry in either one, such as Old among the deletions,
    // would put an Item into the message.
    execute("DELETE FROM ShoppingListItemHistory; DELETE FROM DeletedHistoryItems;");
    QCOMPARE(m_builder->buildShopListHistoryData(), QStringLiteral("<ShopListItemHistory/>"));
}

void TestSyncDataBuilder::sameStateSameBytes()
{
    // A second database given the same state in the same order writes the same messages.
    QTemporaryDir otherDir;
    auto other = test::seededDatabase(otherDir);
    QVERIFY(other);
    QCOMPARE(sqlite3_exec(other->handle(), localState, nullptr, nullptr, nullptr), SQLITE_OK);
    // Its callback is not counted; it returns the same language as the one in init(). Both
    // builders find the same photo, because the data folder still follows the environment variable
    // set there.
    SyncDataBuilderV2 otherBuilder(*other, [] { return QStringLiteral("pt"); });
    // The second round uses the same two builders again, so state left behind by a first build
    // would change the result.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(otherBuilder.buildBasicData(QStringLiteral("Recipe")),
                 m_builder->buildBasicData(QStringLiteral("Recipe")));
        QCOMPARE(otherBuilder.buildBasicData(QStringLiteral("ShoppingList")),
                 m_builder->buildBasicData(QStringLiteral("ShoppingList")));
        QCOMPARE(otherBuilder.buildCompleteRecipeData(RecipeData(5, "a1b2c3d4e5f6", 3, QStringLiteral("M"))),
                 fullRecipe);
        QCOMPARE(otherBuilder.buildCompleteShopListData(ShopListData(20, "a1b2c3d4e5f6", 2, QStringLiteral("M"))),
                 fullList);
        QCOMPARE(otherBuilder.buildShopListHistoryData(), history);
    }
}

void TestSyncDataBuilder::missingTable()
{
    // The first dropped table breaks the short nodes, which also list deletions. The second breaks
    // the complete recipe, which reads the categories. One test thus shows both kinds of failure.
    execute("DROP TABLE DeletedRecipes; DROP TABLE RecipeCategories;");
    try {
        m_builder->buildBasicData(QStringLiteral("Recipe"));
        // Reached only when the call returned normally, which would mean that a list without its
        // deletions had been accepted.
        QFAIL("a statement that cannot be prepared must stop the message");
    } catch (const DatabaseError &error) {
        // Only the fixed beginning is compared; what follows the quote is left open.
        QVERIFY2(error.text().startsWith(QStringLiteral("Error: failed to prepare statement with message '")),
                 qPrintable(error.text()));
    }
    QCOMPARE(m_builder->buildCompleteRecipeData(RecipeData(5, "a1b2c3d4e5f6", 3, QStringLiteral("M"))), QString());
}

// The smallest 64-bit integer has no positive counterpart, as the largest is 9223372036854775807,
// so SQLite's abs() reports an overflow when the row is evaluated. Renaming keeps the data and
// lets a view take over the old name. Recipe 5, Eggs and the history's Milk read well; recipe 6,
// the item Milk and the next history entry fail. Each view offers only the columns it names, so a
// query using a further column would fail at preparation, before the case under test, until the
// view gains that column.
void TestSyncDataBuilder::readFailingMidway()
{
    // Each table becomes a view whose second row cannot be read (an integer overflow at the step),
    // after the first row has come back.
    execute("ALTER TABLE Recipes RENAME TO StoredRecipes;"
            "CREATE VIEW Recipes AS SELECT RecipeId, DeviceId, SyncVersion, CASE WHEN RecipeId = 6 "
            "THEN abs(-9223372036854775808) ELSE ModifiedSinceSync END AS ModifiedSinceSync FROM StoredRecipes;"
            "ALTER TABLE ShoppingListItems RENAME TO StoredItems;"
            "CREATE VIEW ShoppingListItems AS SELECT ShoppingListId, DeviceId, ItemName, Quantity, Ordering, "
            "CASE WHEN ItemName = 'Milk' THEN abs(-9223372036854775808) ELSE Completed END AS Completed "
            "FROM StoredItems;"
            "ALTER TABLE ShoppingListItemHistory RENAME TO StoredHistory;"
            "CREATE VIEW ShoppingListItemHistory AS SELECT ItemName, FirstPurchaseDate, LastPurchaseDate, "
            "CreationDate, CASE WHEN ItemName = 'Milk' THEN PurchasesSinceSync "
            "ELSE abs(-9223372036854775808) END AS PurchasesSinceSync FROM StoredHistory;");
    // Recipe 5 had already been read, but the caller gets an exception and not a list holding just
    // that node.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_builder->buildBasicData(QStringLiteral("Recipe")));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_builder->buildShopListHistoryData());
    // A list whose items cannot all be read is not sent with the rest of them.
    QCOMPARE(m_builder->buildCompleteShopListData(ShopListData(20, "a1b2c3d4e5f6", 2, QStringLiteral("M"))), QString());
}

QTEST_GUILESS_MAIN(TestSyncDataBuilder)
#include "test_syncdatabuilder.moc"
