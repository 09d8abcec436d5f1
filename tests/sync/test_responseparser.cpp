#include "sync/ResponseParser.h"

#include <QtTest>

using namespace mvt;

namespace {

// Absent and empty texts print differently: "-" and "''".
QString show(const std::optional<QString> &text)
{
    return text ? QLatin1Char('\'') + *text + QLatin1Char('\'') : QStringLiteral("-");
}

// Prints a line for each record, grouped as recipes, lists, then history items. The expected texts
// follow this order, whatever the order in the reply.
QString describe(ResponseParser &parser)
{
    QStringList lines;
    for (const RecipeData &r : parser.recipes()) {
        QStringList ingredients;
        for (const IngredientData &i : r.ingredients())
            ingredients << show(i.name()) + QLatin1Char('/') + show(i.quantity());
        // Each arg call fills the lowest markers left: the three single calls take %1 to %3, the
        // next one %4 to %12 and the last one %13 to %15. A new field in the middle shifts all
        // later numbers.
        lines << QStringLiteral("recipe %1,%2 v%3 %4 name=%5 prep=%6 comments=%7 serv=%8 time=%9 cal=%10 lng=%11 "
                                "shared=%12 img=%13 cats=[%14] ings=[%15]")
                     .arg(r.primaryKey())
                     .arg(r.deviceId())
                     .arg(r.syncVersion())
                     .arg(show(r.modifiedSinceSync()), show(r.name()), show(r.prep()), show(r.comments()),
                          show(r.estServ()), show(r.estPrepTime()), show(r.estCalServ()), show(r.language()),
                          show(r.shareDate()))
                     .arg(show(r.recipeImage()), r.categories().join(QLatin1Char(',')),
                          ingredients.join(QLatin1Char(',')));
    }
    for (const ShopListData &l : parser.shoppingLists()) {
        QStringList items;
        for (const ItemData &i : l.itemList())
            items << show(i.name()) + QLatin1Char('/') + show(i.quantity()) + (i.completed() ? "/done" : "/open");
        lines << QStringLiteral("list %1,%2 v%3 %4 name=%5 comments=%6 items=[%7]")
                     .arg(l.primaryKey())
                     .arg(l.deviceId())
                     .arg(l.syncVersion())
                     .arg(show(l.modifiedSinceSync()), show(l.name()), show(l.comments()),
                          items.join(QLatin1Char(',')));
    }
    for (const ItemHistoryData &h : parser.shoppingListHistoryItems()) {
        // The quantity is a plain number here, so a missing one prints as 0 and not as a dash.
        lines << QStringLiteral("history %1 first=%2 last=%3 deleted=%4 created=%5 qty=%6")
                     .arg(show(h.itemName()), show(h.fstPchDate()), show(h.lastPchDate()), show(h.deletedDate()),
                          show(h.creationDate()))
                     .arg(h.qty());
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestResponseParser : public QObject
{
    Q_OBJECT

private slots:
    void replies_data();
    void replies();
    void remainAndSession_data();
    void remainAndSession();
    void categoriesKeepTheirCount();
    void sessionIdKeptAcrossReplies();
    void resetKeepsRecordsAndSession();
    void recordKeys_data();
    void recordKeys();
    void remainCounts_data();
    void remainCounts();
};

void TestResponseParser::replies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("expected");

    // Each status has to arrive unchanged. The Id is split at the comma: 17,a1b2c3d4e5f6 gives the
    // primary key 17 and the device a1b2c3d4e5f6.
    for (const char *status : {"U", "M", "D", "MS", "MM", "DM", "MD"}) {
        QTest::newRow(qPrintable(QStringLiteral("status %1").arg(QLatin1String(status))))
            << QByteArray("<ResponsePhase1><Recipes><Recipe Id='17,a1b2c3d4e5f6' Version='3' Status='") + status +
                   "'/></Recipes></ResponsePhase1>"
            << QStringLiteral("recipe 17,a1b2c3d4e5f6 v3 '%1' name=- prep=- comments=- serv=- time=- cal=- lng=- "
                              "shared=- img=- cats=[] ings=[]")
                   .arg(QLatin1String(status));
    }
    // Empty elements count as given: Comments and the quantity of Salt print as '', and the empty
    // Cat keeps its place between Soups and Winter. The image stays as the text that was sent.
    QTest::newRow("full recipe, fields anywhere inside it")
        << QByteArray("<Recipes><Recipe Id='5,dev' Version='9' Status='MS'><Name>Soup &amp; bread</Name>"
                      "<IngList><Ing><Name>Salt</Name><Qty/></Ing><Ing><Name>Leek</Name><Qty>2 &lt;big&gt;</Qty></Ing>"
                      "</IngList><Prep>Boil\nlong</Prep><Comments/><EstServ>4</EstServ><EstPrepTime>30</EstPrepTime>"
                      "<EstCalServ>250</EstCalServ><Img>iVBORw==</Img><Info><Categories><Cat>Soups</Cat><Cat/>"
                      "<Cat>Winter</Cat></Categories><Lng>es</Lng><SharedDate>20240105</SharedDate></Info>"
                      "</Recipe></Recipes>")
        << QStringLiteral("recipe 5,dev v9 'MS' name='Soup & bread' prep='Boil\nlong' comments='' serv='4' "
                          "time='30' cal='250' lng='es' shared='20240105' img='iVBORw==' cats=[Soups,,Winter] "
                          "ings=['Salt'/'','Leek'/'2 <big>']");
    // A record must keep these two apart: an empty Img is an image field without content, while a
    // missing one says nothing about the image.
    QTest::newRow("empty image versus no image")
        << QByteArray("<Recipes><Recipe Id='1,a' Version='1' Status='MS'><Img/></Recipe>"
                      "<Recipe Id='2,a' Version='1' Status='MS'></Recipe></Recipes>")
        << QStringLiteral("recipe 1,a v1 'MS' name=- prep=- comments=- serv=- time=- cal=- lng=- shared=- img='' "
                          "cats=[] ings=[]\n"
                          "recipe 2,a v1 'MS' name=- prep=- comments=- serv=- time=- cal=- lng=- shared=- img=- "
                          "cats=[] ings=[]");
    // The lower-case version attribute is not found, so the recipe gets version 0. The list spells
    // its key ID instead of Id, so it has no valid key and does not appear at all.
    QTest::newRow("element names in any case, attribute names exact")
        << QByteArray("<r><RECIPE Id='3,x' version='4' Status='MM'><nAmE>Tea</nAmE></RECIPE>"
                      "<shoplist ID='4,x' Version='2' Status='M'/></r>")
        << QStringLiteral("recipe 3,x v0 'MM' name='Tea' prep=- comments=- serv=- time=- cal=- lng=- shared=- "
                          "img=- cats=[] ings=[]");
    // Reading a number stops at the first character that is not a digit, so 4x gives 4.
    QTest::newRow("missing status stays absent")
        << QByteArray("<Recipe Id='3,x' Version='4x'/>")
        << QStringLiteral("recipe 3,x v4 - name=- prep=- comments=- serv=- time=- cal=- lng=- shared=- img=- "
                          "cats=[] ings=[]");
    // The same element name has two meanings. Inside a ShopList, an Item holds its data in child
    // elements; directly below ShopLists, it is a history record with attributes. Completed is
    // compared without regard to case, so TRUE marks Milk as done, while a missing attribute and
    // false both leave the item open.
    QTest::newRow("list items versus history items")
        << QByteArray("<ShopLists Remain='0'><ShopList Id='8,d' Version='2' Status='MS'><Name>Week</Name>"
                      "<ItemList><Item Completed='TRUE'><Name>Milk</Name><Qty>1 l</Qty></Item>"
                      "<Item><Name>Eggs</Name><Qty/></Item><Item Completed='false'><Name>Jam</Name></Item>"
                      "</ItemList><Comments>Sat</Comments></ShopList>"
                      "<Item Name='Milk &amp; co' FirstPchDate='20240101' LastPchDate='' CreationDate='20231201' "
                      "Qty='7'/><Item Name='Old' DeletedDate='20240202'/></ShopLists>")
        << QStringLiteral("list 8,d v2 'MS' name='Week' comments='Sat' items=['Milk'/'1 l'/done,'Eggs'/''/open,"
                          "'Jam'/-/open]\n"
                          "history 'Milk & co' first='20240101' last='' deleted=- created='20231201' qty=7\n"
                          "history 'Old' first=- last=- deleted='20240202' created=- qty=0");
    // A record is added only when its element closes. A reply cut off in the middle of one
    // therefore leaves no half-filled record.
    QTest::newRow("record still open at the end is dropped")
        << QByteArray("<Recipes><Recipe Id='1,a' Version='1' Status='M'/><Recipe Id='2,a' Version='1' "
                      "Status='MS'><Name>Half")
        << QStringLiteral("recipe 1,a v1 'M' name=- prep=- comments=- serv=- time=- cal=- lng=- shared=- img=- "
                          "cats=[] ings=[]");
    // Mixed content gives no value at all, neither A nor ABC. The category is still counted as an
    // empty one, which prints the same as no category; categoriesKeepTheirCount tests the number.
    QTest::newRow("child element inside a field leaves it absent")
        << QByteArray("<Recipe Id='1,a' Version='1' Status='MS'><Name>A<b>B</b>C</Name><Cat>x<i/></Cat></Recipe>")
        << QStringLiteral("recipe 1,a v1 'MS' name=- prep=- comments=- serv=- time=- cal=- lng=- shared=- img=- "
                          "cats=[] ings=[]");
    QTest::newRow("parse error keeps the records finished before it")
        << QByteArray("<Recipes><Recipe Id='1,a' Version='1' Status='D'/><Recipe Id='2,a' <</Recipes>")
        << QStringLiteral("recipe 1,a v1 'D' name=- prep=- comments=- serv=- time=- cal=- lng=- shared=- img=- "
                          "cats=[] ings=[]");
    // The first Item lies in the dropped list and has a Name attribute, yet it must not turn into
    // a history record. The other two keys fail for a missing comma and for a space, which leaves
    // only 7,ok.
    QTest::newRow("record with a malformed key is dropped with all inside it")
        << QByteArray("<ShopLists><ShopList Id='../x,1' Version='1' Status='MS'><Item Name='In'/>"
                      "<Item><Name>In</Name></Item></ShopList><ShopList Id='7' Status='MS'/>"
                      "<ShopList Id='7,a b' Status='MS'/><ShopList Id='7,ok' Version='1' Status='D'/></ShopLists>")
        << QStringLiteral("list 7,ok v1 'D' name=- comments=- items=[]");
}

void TestResponseParser::replies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, expected);
    ResponseParser parser;
    parser.parseResponse(reply);
    QCOMPARE(describe(parser), expected);
}

// Remaining counts are kept as text. An empty one means that the reply did not state it, which
// differs from the "0" in the row for lists.
void TestResponseParser::remainAndSession_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("remainRecipes");
    QTest::addColumn<QString>("remainLists");
    QTest::newRow("session id") << QByteArray("<ResponsePhase1 SessionID='ab12'/>") << "ab12"
                                << ""
                                << "";
    QTest::newRow("recipes in capitals with Remain") << QByteArray("<RECIPES Remain='12'/>") << ""
                                                     << "12"
                                                     << "";
    QTest::newRow("remain spelled in lower case is not read") << QByteArray("<Recipes remain='12'/>") << ""
                                                              << ""
                                                              << "";
    QTest::newRow("lists remain") << QByteArray("<r><ShopLists Remain='0'/></r>") << ""
                                  << ""
                                  << "0";
    QTest::newRow("session attribute in another case is not read")
        << QByteArray("<responsephase1 sessionid='x'/>") << ""
        << ""
        << "";
}

void TestResponseParser::remainAndSession()
{
    QFETCH(QByteArray, reply);
    ResponseParser parser;
    parser.parseResponse(reply);
    QTEST(parser.sessionId(), "session");
    QTEST(parser.remainRecipes(), "remainRecipes");
    QTEST(parser.remainShoppingLists(), "remainLists");
}

void TestResponseParser::categoriesKeepTheirCount()
{
    // The joined text of the table cannot tell one empty category from none.
    ResponseParser parser;
    parser.parseResponse("<Recipes><Recipe Id='1,a' Version='1' Status='MS'><Cat/><Cat>x<i/></Cat></Recipe>"
                         "<Recipe Id='2,a' Version='1' Status='MS'/></Recipes>");
    QCOMPARE(parser.recipes().size(), 2);
    // The second Cat holds the text x and a child element. Its text is lost, but it stays in the
    // list as an empty entry.
    QCOMPARE(parser.recipes()[0].categories(), QStringList({QString(), QString()}));
    QVERIFY(parser.recipes()[1].categories().isEmpty());
}

// A missing attribute does not erase what an earlier reply gave: the second reply has a Recipes
// element without Remain, and the count stays 3. Such an old count lasts until a new value comes
// or resetParser is called.
void TestResponseParser::sessionIdKeptAcrossReplies()
{
    ResponseParser parser;
    parser.parseResponse("<ResponsePhase1 SessionID='first'><Recipes Remain='3'/></ResponsePhase1>");
    parser.parseResponse("<ResponsePhase1><Recipes/></ResponsePhase1>");
    QCOMPARE(parser.sessionId(), QStringLiteral("first"));
    QCOMPARE(parser.remainRecipes(), QStringLiteral("3"));
    parser.parseResponse("<ResponsePhase1 SessionID='second'/>");
    QCOMPARE(parser.sessionId(), QStringLiteral("second"));
}

// Recipes from both replies are still there after the reset, so a caller can clear the counts
// between replies and go on collecting records in the same parser.
void TestResponseParser::resetKeepsRecordsAndSession()
{
    ResponseParser parser;
    parser.parseResponse("<ResponsePhase1 SessionID='s'><Recipes Remain='2'><Recipe Id='1,a' Version='1' "
                         "Status='U'/></Recipes><ShopLists Remain='1'/></ResponsePhase1>");
    parser.parseResponse("<Recipes><Recipe Id='2,a' Version='1' Status='U'/></Recipes>");
    parser.resetParser();
    QCOMPARE(parser.remainRecipes(), QString());
    QCOMPARE(parser.remainShoppingLists(), QString());
    QCOMPARE(parser.sessionId(), QStringLiteral("s"));
    QCOMPARE(parser.recipes().size(), 2);
}

// A valid key is a whole number without a sign, one comma and 1 to 64 ASCII letters or digits.
// Nothing is trimmed, so even a leading space makes it invalid.
void TestResponseParser::recordKeys_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("valid");
    QTest::newRow("id and hex device") << "17,a1b2c3d4e5f6" << true;
    QTest::newRow("64 characters") << QStringLiteral("1,") + QString(64, QLatin1Char('Z')) << true;
    // One character above the limit; the row before it is the longest device part that passes.
    QTest::newRow("65 characters") << QStringLiteral("1,") + QString(65, QLatin1Char('Z')) << false;
    QTest::newRow("no comma") << "17" << false;
    QTest::newRow("empty device") << "17," << false;
    QTest::newRow("second comma") << "17,a,b" << false;
    // Dots and slashes are refused, so a device part cannot form a path such as ../a.
    QTest::newRow("path characters") << "17,../a" << false;
    QTest::newRow("negative id") << "-1,a" << false;
    // A 32-bit int ends at 2147483647, so this id must be refused, not wrapped to another number.
    QTest::newRow("id beyond an int") << "99999999999,a" << false;
    QTest::newRow("non-ASCII letter") << "1,é" << false;
    QTest::newRow("space") << " 1,a" << false;
}

void TestResponseParser::recordKeys()
{
    QFETCH(QString, id);
    QTEST(ResponseParser::isRecordKey(id), "valid");
}

void TestResponseParser::remainCounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    const int none = -1;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("twelve") << "12" << 12;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("the largest int") << "2147483647" << 2147483647;
    QTest::newRow("beyond an int") << "2147483648" << none;
    QTest::newRow("negative") << "-5" << none;
    QTest::newRow("signed") << "+3" << none;
    QTest::newRow("fraction") << "2.5" << none;
    QTest::newRow("exponent") << "1e3" << none;
    QTest::newRow("word") << "many" << none;
    QTest::newRow("blank around") << " 3" << none;
    QTest::newRow("line break after") << "3\n" << none;
}

void TestResponseParser::remainCounts()
{
    QFETCH(QString, text);
    QTEST(ResponseParser::remainCount(text).value_or(-1), "count");
}

QTEST_GUILESS_MAIN(TestResponseParser)
#include "test_responseparser.moc"
