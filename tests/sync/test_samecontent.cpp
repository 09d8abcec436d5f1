#include "store/RecipeData.h"
#include "store/ShopListData.h"
#include "sync/SameContent.h"

#include <QtTest>

#include <functional>

using namespace mvt;

namespace {

RecipeData bread(int version = 4, const QString &status = QStringLiteral("MM"))
{
    RecipeData recipe(1, QStringLiteral("a1b2c3d4e5f6"), version, status);
    recipe.setName(QStringLiteral("Bread"));
    recipe.setPrep(QStringLiteral("Knead"));
    recipe.setComments(QString());
    recipe.setEstServ(QStringLiteral("4"));
    recipe.setEstPrepTime(QStringLiteral("90"));
    recipe.setEstCalServ(QString());
    recipe.setLanguage(QStringLiteral("en"));
    recipe.setShareDate(QString());
    recipe.setRecipeImage(QStringLiteral("iVBORw0KGgo="));
    for (const auto &[name, quantity] : {std::pair{"Flour", "500 g"}, std::pair{"Salt", ""}}) {
        IngredientData ingredient;
        ingredient.setName(QString::fromLatin1(name));
        ingredient.setQuantity(QString::fromLatin1(quantity));
        recipe.ingredients() << ingredient;
    }
    recipe.categories() << QStringLiteral("Baking") << QStringLiteral("Easy");
    return recipe;
}

ShopListData party()
{
    ShopListData list(2, QStringLiteral("a1b2c3d4e5f6"), 4, QStringLiteral("MM"));
    list.setName(QStringLiteral("Party"));
    list.setComments(QStringLiteral("Saturday"));
    for (const auto &[name, done] : {std::pair{"Crisps", false}, std::pair{"Lemonade", true}}) {
        ItemData item;
        item.setName(QString::fromLatin1(name));
        item.setQuantity(QString());
        item.setCompleted(done);
        list.itemList() << item;
    }
    return list;
}

using RecipeChange = std::function<void(RecipeData &)>;
using ListChange = std::function<void(ShopListData &)>;

} // namespace

Q_DECLARE_METATYPE(RecipeChange)
Q_DECLARE_METATYPE(ListChange)

// A copy the service holds is taken as this computer's own only when nothing of its content differs:
// a field the comparison missed would mark a change made here as synchronized, and it would never go out.
class TestSameContent : public QObject
{
    Q_OBJECT

private slots:
    void recipes_data();
    void recipes();
    void lists_data();
    void lists();
};

void TestSameContent::recipes_data()
{
    QTest::addColumn<RecipeChange>("change");
    QTest::addColumn<bool>("same");

    QTest::newRow("another version and status")
        << RecipeChange([](RecipeData &r) { r = bread(0, QStringLiteral("M")); }) << true;
    QTest::newRow("a field left out is an empty one") << RecipeChange([](RecipeData &r) {
        r.setComments(std::nullopt);
        r.setShareDate(std::nullopt);
    }) << true;
    QTest::newRow("photo with line breaks")
        << RecipeChange([](RecipeData &r) { r.setRecipeImage(QStringLiteral("iVBO\nRw0K\nGgo=")); }) << true;
    QTest::newRow("name") << RecipeChange([](RecipeData &r) { r.setName(QStringLiteral("Rye")); }) << false;
    QTest::newRow("preparation") << RecipeChange([](RecipeData &r) { r.setPrep(QStringLiteral("Knead, rest")); })
                                 << false;
    QTest::newRow("comments") << RecipeChange([](RecipeData &r) { r.setComments(QStringLiteral("x")); }) << false;
    QTest::newRow("servings") << RecipeChange([](RecipeData &r) { r.setEstServ(QStringLiteral("5")); }) << false;
    QTest::newRow("time") << RecipeChange([](RecipeData &r) { r.setEstPrepTime(QString()); }) << false;
    QTest::newRow("calories") << RecipeChange([](RecipeData &r) { r.setEstCalServ(QStringLiteral("300")); }) << false;
    QTest::newRow("language") << RecipeChange([](RecipeData &r) { r.setLanguage(QStringLiteral("es")); }) << false;
    QTest::newRow("shared date") << RecipeChange([](RecipeData &r) { r.setShareDate(QStringLiteral("20240501")); })
                                 << false;
    QTest::newRow("photo") << RecipeChange([](RecipeData &r) { r.setRecipeImage(QString()); }) << false;
    QTest::newRow("ingredient name") << RecipeChange([](RecipeData &r) {
        r.ingredients()[1].setName(QStringLiteral("Sea salt"));
    }) << false;
    QTest::newRow("ingredient quantity") << RecipeChange([](RecipeData &r) {
        r.ingredients()[1].setQuantity(QStringLiteral("1 pinch"));
    }) << false;
    QTest::newRow("ingredient order") << RecipeChange([](RecipeData &r) {
        r.ingredients().append(r.ingredients().takeFirst());
    }) << false;
    QTest::newRow("one ingredient more") << RecipeChange([](RecipeData &r) {
        r.ingredients() << r.ingredients().constFirst();
        r.ingredients().last().setName(QStringLiteral("Yeast"));
    }) << false;
    QTest::newRow("category") << RecipeChange([](RecipeData &r) { r.categories().removeLast(); }) << false;
}

void TestSameContent::recipes()
{
    QFETCH(RecipeChange, change);
    QFETCH(bool, same);
    RecipeData changed = bread();
    change(changed);
    QCOMPARE(SameContent::recipes(bread(), changed), same);
    QCOMPARE(SameContent::recipes(changed, bread()), same);
}

void TestSameContent::lists_data()
{
    QTest::addColumn<ListChange>("change");
    QTest::addColumn<bool>("same");

    QTest::newRow("nothing") << ListChange([](ShopListData &) {}) << true;
    QTest::newRow("quantity left out") << ListChange([](ShopListData &l) { l.itemList()[0].setQuantity({}); }) << true;
    QTest::newRow("name") << ListChange([](ShopListData &l) { l.setName(QStringLiteral("Picnic")); }) << false;
    QTest::newRow("comments") << ListChange([](ShopListData &l) { l.setComments(QString()); }) << false;
    QTest::newRow("item name") << ListChange([](ShopListData &l) { l.itemList()[0].setName(QStringLiteral("Nuts")); })
                               << false;
    QTest::newRow("item done") << ListChange([](ShopListData &l) { l.itemList()[0].setCompleted(true); }) << false;
    QTest::newRow("item quantity") << ListChange([](ShopListData &l) {
        l.itemList()[1].setQuantity(QStringLiteral("2 l"));
    }) << false;
    QTest::newRow("item order") << ListChange([](ShopListData &l) { l.itemList().append(l.itemList().takeFirst()); })
                                << false;
    QTest::newRow("item removed") << ListChange([](ShopListData &l) { l.itemList().removeLast(); }) << false;
}

void TestSameContent::lists()
{
    QFETCH(ListChange, change);
    QFETCH(bool, same);
    ShopListData changed = party();
    change(changed);
    QCOMPARE(SameContent::lists(party(), changed), same);
    QCOMPARE(SameContent::lists(changed, party()), same);
}

QTEST_GUILESS_MAIN(TestSameContent)
#include "test_samecontent.moc"
