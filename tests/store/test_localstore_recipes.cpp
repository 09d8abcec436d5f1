/*
 * Drives LocalStore's recipe, category, ingredient, filter and photo calls against a database and
 * compares three views of the result: the lists the store hands out, the signals it sends and the
 * rows left in the tables. Apart from the check of photo file names, each test builds its own
 * test::StoreFixture, so no rows pass from one test to the next. The usual path is raw SQL through
 * the fixture, then an inspect call that loads the rows into a list, then the operation under
 * test. The inspect step matters because the store's lists do not follow SQL run behind its back.
 */
#include "store/Category.h"
#include "store/DatabaseError.h"
#include "store/DatabaseFile.h"
#include "store/Ingredient.h"
#include "store/Recipe.h"
#include "test_localstore_fixture.h"
#include "texts/Resource.h"

#include <QSignalSpy>
#include <QtTest>

using namespace mvt;

namespace {
// An absent name becomes "<absent>", so a comparison can tell it from a name that is present but
// empty.
QStringList names(const RecordList<Recipe> &recipes)
{
    QStringList result;
    for (const auto &recipe : recipes)
        result.append(recipe->recipeName().value_or(QStringLiteral("<absent>")));
    return result;
}

// Returns the very object held by the list, not a copy, which matters because removeRecipe goes by
// object and not by key. The first match wins and nullptr means no match; callers pass the result
// straight to the store, so the name they ask for has to be in the list.
std::shared_ptr<Recipe> recipeNamed(const RecordList<Recipe> &recipes, const QString &name)
{
    for (const auto &recipe : recipes) {
        // The name is optional, and an absent one compares unequal to whatever name is asked for.
        if (recipe->recipeName() == name)
            return recipe;
    }
    return nullptr;
}

// Four recipes of this device: Carbonara {Pasta, Quick}, Lasagne {Pasta}, Salad {Quick, Grandma's},
// Stew {pasta}; Carbonara has two ingredients.
const char *const cookbook = R"(
    INSERT INTO Recipes (RecipeId, DeviceId, RecipeName, SyncVersion, ModifiedSinceSync, SharedDate) VALUES
        (1, 'A1B2C3D4E5F6', 'Carbonara', 0, 0, 0), (2, 'A1B2C3D4E5F6', 'Lasagne', 3, 0, 0),
        (3, 'A1B2C3D4E5F6', 'Salad', 0, 0, 0), (4, 'A1B2C3D4E5F6', 'Stew', 0, 0, 0);
    INSERT INTO RecipeCategories (CategoryId, RecipeId, DeviceId, CategoryName) VALUES
        (10, 1, 'A1B2C3D4E5F6', 'Pasta'), (11, 1, 'A1B2C3D4E5F6', 'Quick'), (12, 2, 'A1B2C3D4E5F6', 'Pasta'),
        (13, 3, 'A1B2C3D4E5F6', 'Quick'), (14, 3, 'A1B2C3D4E5F6', 'Grandma''s'), (15, 4, 'A1B2C3D4E5F6', 'pasta');
    INSERT INTO RecipeIngredients (IngredientId, RecipeId, DeviceId, IngredientName, Quantity) VALUES
        (20, 1, 'A1B2C3D4E5F6', 'Spaghetti', '200 g'), (21, 1, 'A1B2C3D4E5F6', 'Egg', '2');
    UPDATE TableIds SET LastId = 30;
)";
} // namespace

// QtTest runs the private slots as tests; a slot ending in _data is not a test itself but supplies
// the rows for the slot of the same name without that ending.
class TestLocalStoreRecipes : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test function and each data row, so the language set by
    // defaultRecipeNames does not leak into later tests that expect "New recipe".
    void cleanup() { Resource::setLanguage(QStringLiteral("en")); }
    void defaultRecipeNames_data();
    void defaultRecipeNames();
    void recipesSortWithoutRegardToCase();
    void renewingAndInPlaceRefreshes();
    void filterByCategories_data();
    void filterByCategories();
    void categoriesInDatabaseOrder();
    void storedFilterLosesNamesNoRecipeCarries();
    void removeRecipeTombstones_data();
    void removeRecipeTombstones();
    void removeRecipeIgnoresForeignObject();
    void removingLastRecipesOfFilteredNameDropsIt();
    void removeIngredientByKeyAfterRenewal();
    void addIngredientAndCategoryAnnounceAndMark();
    void apostropheNames();
    void shareDateIsToday();
    void failureInsideRemoveRecipeLeavesDatabase();
    void failureInsideFilterUpdateLeavesDatabase();
    void photoFileNames_data();
    void photoFileNames();
    void photoFilesStayInDataFolder();
};

// Each row gives the language, the names already in use and the name the next new recipe must get.
void TestLocalStoreRecipes::defaultRecipeNames_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free base name") << "en" << QStringList() << "New recipe";
    // The number counts up from 2 to the first free one: the base name and "New recipe 2" are in
    // use, so the result is "New recipe 3".
    QTest::newRow("base and 2 taken gives 3")
        << "en" << QStringList{QStringLiteral("New recipe"), QStringLiteral("New recipe 2")} << "New recipe 3";
    // The base name is tried first, so a numbered name in use does not matter while the base is
    // free.
    QTest::newRow("only 2 taken gives the base") << "en" << QStringList{QStringLiteral("New recipe 2")} << "New recipe";
    QTest::newRow("spanish") << "es" << QStringList{QStringLiteral("Nueva receta")} << "Nueva receta 2";
    // Only the base name of the current language counts: the English name is in use, yet the
    // Portuguese one comes without a number.
    QTest::newRow("portuguese") << "pt" << QStringList{QStringLiteral("New recipe")} << "Nova receita";
}

void TestLocalStoreRecipes::defaultRecipeNames()
{
    QFETCH(QString, language);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    test::StoreFixture f;
    Resource::setLanguage(language);
    int id = 100;
    // Names taken by recipes of another device count as well.
    for (const QString &name : taken) {
        Statement insert(f.db->handle(), "INSERT INTO Recipes (RecipeId, DeviceId, RecipeName) VALUES (?, 'OTHER', ?)");
        insert.bind(1, id++);
        insert.bind(2, name);
        QVERIFY(insert.run());
    }
    f.store->inspectRecipesList();
    QSignalSpy spy(f.store.get(), &LocalStore::inserted);
    // No list can have size -1, so this value surviving would show that aboutToInsert was never
    // sent.
    qsizetype sizeAnnouncedBefore = -1;
    // Reads the list size at the moment of the signal. It must still be the old size:
    // aboutToInsert has to come before the list grows, and inserted after it.
    QObject::connect(f.store.get(), &LocalStore::aboutToInsert,
                     [&](const QString &, int) { sizeAnnouncedBefore = f.store->recipes()->size(); });
    f.store->addRecipe();
    QCOMPARE(sizeAnnouncedBefore, taken.size());
    const auto recipes = f.store->recipes();
    QCOMPARE(recipes->size(), taken.size() + 1);
    QCOMPARE(recipes->last()->recipeName(), expected);
    QCOMPARE(recipes->last()->deviceId(), QStringLiteral("A1B2C3D4E5F6"));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("recipes"));
    // The announced index is the old size, since the new recipe goes to the end: with two names
    // taken it is index 2.
    QCOMPARE(spy.at(0).at(1).toInt(), taken.size());
    QCOMPARE(f.text("SELECT Language FROM Recipes WHERE DeviceId = 'A1B2C3D4E5F6'"), language);
    // Checks two columns with one number: SyncVersion 0 and ModifiedSinceSync 1 give 0 * 10 + 1 =
    // 1, while swapped values would give 10. The device condition leaves only the new recipe, as
    // the rows inserted above belong to 'OTHER'.
    QCOMPARE(f.count("SELECT SyncVersion * 10 + ModifiedSinceSync FROM Recipes WHERE DeviceId = 'A1B2C3D4E5F6'"), 1);
}

// The same order must hold for the full list, the filtered list and the list of one category, so
// all three are checked with the same names.
void TestLocalStoreRecipes::recipesSortWithoutRegardToCase()
{
    test::StoreFixture f;
    // The rows are chosen so that neither insertion order nor plain byte order gives the expected
    // result: by bytes, "Apple tart" and "Zucchini" would both come before "apple pie".
    QVERIFY(f.exec(R"(
        INSERT INTO Recipes (RecipeId, DeviceId, RecipeName) VALUES (1, 'A', 'banana'), (2, 'A', 'Apple tart'),
            (3, 'A', 'apple pie'), (4, 'B', 'Éclair'), (5, 'A', 'Zucchini');
        INSERT INTO RecipeCategories (CategoryId, RecipeId, DeviceId, CategoryName) VALUES
            (6, 1, 'A', 'Fruit'), (7, 2, 'A', 'Fruit'), (8, 3, 'A', 'Fruit'), (9, 4, 'B', 'Fruit');
    )"));
    f.store->inspectRecipesList();
    // Folding is not locale-aware: the folded "é" sorts after every ASCII letter.
    const QStringList all{"apple pie", "Apple tart", "banana", "Zucchini", "Éclair"};
    QCOMPARE(names(*f.store->recipes()), all);

    f.store->filterByCategories({QStringLiteral("Fruit")});
    QCOMPARE(names(*f.store->recipesByCategories()), (QStringList{"apple pie", "Apple tart", "banana", "Éclair"}));

    f.store->inspectCategories();
    QCOMPARE(f.store->categories()->size(), 1);
    // inspectCat takes a category object, so the category list has to be loaded first. The list it
    // fills includes the recipe of device 'B' as well.
    f.store->inspectCat(f.store->categories()->first());
    QCOMPARE(names(*f.store->recipesByCategory()), (QStringList{"apple pie", "Apple tart", "banana", "Éclair"}));

    // addRecipe appends without sorting; the next refresh sorts it in.
    f.store->addRecipe();
    QCOMPARE(f.store->recipes()->last()->recipeName(), QStringLiteral("New recipe"));
    f.store->inspectRecipesList();
    QCOMPARE(names(*f.store->recipes()),
             (QStringList{"apple pie", "Apple tart", "banana", "New recipe", "Zucchini", "Éclair"}));
}

// Pins down which refreshes build a new list and which refill the existing one, because code
// holding a list pointer sees new content only in the second case.
void TestLocalStoreRecipes::renewingAndInPlaceRefreshes()
{
    test::StoreFixture f;
    QVERIFY(f.exec(cookbook));
    f.store->inspectRecipesList();
    const auto held = f.store->recipes();
    QVERIFY(f.exec("DELETE FROM Recipes WHERE RecipeId = 4"));
    f.store->inspectRecipesList();
    // The recipe list is replaced on refresh, so the held one still shows all four recipes
    // although one row is gone.
    QCOMPARE(held->size(), 4);
    QCOMPARE(f.store->recipes()->size(), 3);

    f.store->inspectCategories();
    const auto categories = f.store->categories();
    f.store->inspectCategories();
    QCOMPARE(f.store->categories().get(), categories.get());

    f.store->inspectFilter();
    const auto filter = f.store->filterCategories();
    f.store->updateFilterCategories({QStringLiteral("Quick")});
    f.store->inspectFilter();
    // The filter list is refilled in place: the pointer taken before the update is still the
    // current one and shows the new content.
    QCOMPARE(f.store->filterCategories().get(), filter.get());
    QCOMPARE(*filter, QStringList{QStringLiteral("Quick")});

    // An empty list is refilled in place.
    const auto empty = f.store->recipesByCategories();
    f.store->filterByCategories({QStringLiteral("Pasta")});
    QCOMPARE(f.store->recipesByCategories().get(), empty.get());
}

// The expected names follow from the cookbook rows; a recipe matches only if it carries all names
// of the filter, compared exactly.
void TestLocalStoreRecipes::filterByCategories_data()
{
    QTest::addColumn<QStringList>("filter");
    QTest::addColumn<QStringList>("expected");
    // An empty filter means no restriction, not an empty result.
    QTest::newRow("no names: every recipe") << QStringList() << QStringList{"Carbonara", "Lasagne", "Salad", "Stew"};
    QTest::newRow("unknown name: none") << QStringList{"Nothing"} << QStringList();
    QTest::newRow("one name") << QStringList{"Pasta"} << QStringList{"Carbonara", "Lasagne"};
    // Carbonara carries both names; Lasagne lacks "Quick" and Salad lacks "Pasta", so both drop
    // out.
    QTest::newRow("all names must be carried") << QStringList{"Pasta", "Quick"} << QStringList{"Carbonara"};
    QTest::newRow("case matters") << QStringList{"pasta"} << QStringList{"Stew"};
    QTest::newRow("apostrophe") << QStringList{"Grandma's", "Quick"} << QStringList{"Salad"};
    // Pasted into the SQL text, the quote would end the literal and the OR could match every
    // recipe. The empty result shows that the whole string is compared as a name.
    QTest::newRow("SQL text in a name") << QStringList{"x') OR 1=1 --"} << QStringList();
}

void TestLocalStoreRecipes::filterByCategories()
{
    QFETCH(QStringList, filter);
    QFETCH(QStringList, expected);
    test::StoreFixture f;
    QVERIFY(f.exec(cookbook));
    // No inspectRecipesList comes first: filterByCategories fetches its recipes from the database
    // by itself.
    f.store->filterByCategories(filter);
    QCOMPARE(names(*f.store->recipesByCategories()), expected);
}

void TestLocalStoreRecipes::categoriesInDatabaseOrder()
{
    test::StoreFixture f;
    QVERIFY(f.exec(cookbook));
    // Category ids are unique per device only: another device's row with the smallest id of a name
    // must not lend that name its own.
    QVERIFY(f.exec("INSERT INTO RecipeCategories (CategoryId, RecipeId, DeviceId, CategoryName) "
                   "VALUES (10, 9, 'OTHER', 'Soup'), (5, 9, 'OTHER', 'Quick')"));
    f.store->inspectCategories();
    QStringList result;
    for (const auto &category : *f.store->categories())
        result.append(category->categoryName().value_or(QString()));
    // Each name appears once, however many recipes carry it, and capitals sort before small
    // letters, which puts "pasta" after "Soup". Id 10 belongs to "Pasta" on one device and to
    // "Soup" on the other, so a lookup by id alone could confuse them.
    QCOMPARE(result, (QStringList{"Grandma's", "Pasta", "Quick", "Soup", "pasta"}));
}

// A name stays in the stored filter as long as some recipe carries it; removing the category from
// its last recipe also takes it out of the filter.
void TestLocalStoreRecipes::storedFilterLosesNamesNoRecipeCarries()
{
    test::StoreFixture f;
    QVERIFY(f.exec(cookbook));
    f.store->updateFilterCategories({QStringLiteral("Pasta"), QStringLiteral("Quick"), QStringLiteral("Grandma's")});
    f.store->inspectFilter();
    // The filter keeps the order in which the names were given, not alphabetical order.
    QCOMPARE(*f.store->filterCategories(), (QStringList{"Pasta", "Quick", "Grandma's"}));
    f.store->inspectRecipesList();
    const auto recipes = f.store->recipes();

    // Loads the categories of the named recipe, removes the matching one through the store and
    // reads the filter again, so the result reflects what is stored after the removal.
    const auto removeNamed = [&](const QString &recipeName, const QString &categoryName) {
        f.store->inspectRecCategories(recipeNamed(*recipes, recipeName));
        for (const auto &category : *f.store->categoriesByRecipe()) {
            if (category->categoryName() == categoryName)
                f.store->removeCategory(category);
        }
        f.store->inspectFilter();
        return *f.store->filterCategories();
    };
    // Carbonara still carries "Pasta", so the filter does not change yet.
    QCOMPARE(removeNamed(QStringLiteral("Lasagne"), QStringLiteral("Pasta")),
             (QStringList{"Pasta", "Quick", "Grandma's"}));
    // Now the last "Pasta" is gone. Stew's "pasta" differs in case and does not keep the name
    // alive.
    QCOMPARE(removeNamed(QStringLiteral("Carbonara"), QStringLiteral("Pasta")), (QStringList{"Quick", "Grandma's"}));
    QCOMPARE(removeNamed(QStringLiteral("Salad"), QStringLiteral("Grandma's")), QStringList{"Quick"});
    QCOMPARE(f.count("SELECT COUNT(*) FROM RecipeCategories WHERE CategoryName = 'Pasta'"), 0);
    QCOMPARE(f.count("SELECT COUNT(*) FROM RecipeCategories WHERE CategoryName = 'pasta'"), 1);
}

// The cookbook gives Carbonara SyncVersion 0 and Lasagne SyncVersion 3; only a recipe that has
// been synchronized leaves a row in DeletedRecipes, and that row takes over its version.
void TestLocalStoreRecipes::removeRecipeTombstones_data()
{
    QTest::addColumn<QString>("recipe");
    QTest::addColumn<int>("tombstones");
    QTest::addColumn<int>("tombstoneVersion");
    // The -1 is what the fixture's count gives when the query finds no row, as here where
    // DeletedRecipes stays empty.
    QTest::newRow("never synchronized: none") << "Carbonara" << 0 << -1;
    QTest::newRow("synchronized: one with its version") << "Lasagne" << 1 << 3;
}

void TestLocalStoreRecipes::removeRecipeTombstones()
{
    QFETCH(QString, recipe);
    QFETCH(int, tombstones);
    QFETCH(int, tombstoneVersion);
    test::StoreFixture f;
    QVERIFY(f.exec(cookbook));
    f.store->updateFilterCategories({QStringLiteral("Pasta")});
    f.store->inspectRecipesList();
    const auto target = recipeNamed(*f.store->recipes(), recipe);
    // Index and key are read before the removal, because afterwards the recipe is no longer in the
    // list to be looked up.
    const auto index = static_cast<int>(f.store->recipes()->indexOf(target));
    const int id = target->primaryKey();
    QSignalSpy spy(f.store.get(), &LocalStore::removed);
    QSignalSpy before(f.store.get(), &LocalStore::aboutToRemove);
    f.store->removeRecipe(target);
    QCOMPARE(before.size(), 1);
    // Both signals must name the position the recipe had before it was removed: 0 for Carbonara, 1
    // for Lasagne.
    QCOMPARE(before.at(0).at(1).toInt(), index);

    QCOMPARE(f.count("SELECT COUNT(*) FROM DeletedRecipes"), tombstones);
    QCOMPARE(f.count("SELECT SyncVersion FROM DeletedRecipes"), tombstoneVersion);
    QCOMPARE(f.count("SELECT COUNT(*) FROM Recipes"), 3);
    // Adds the ingredient and category rows still pointing to the recipe; neither count can be
    // negative, so a sum of 0 proves that both tables are clear of it.
    const QByteArray children =
        "SELECT (SELECT COUNT(*) FROM RecipeIngredients WHERE RecipeId = " + QByteArray::number(id) +
        ") + (SELECT COUNT(*) FROM RecipeCategories WHERE RecipeId = " + QByteArray::number(id) + ")";
    QCOMPARE(f.count(children.constData()), 0);
    // The other Pasta recipe keeps the name in the filter.
    QCOMPARE(f.count("SELECT COUNT(*) FROM Filters WHERE CategoryName = 'Pasta'"), 1);
    QCOMPARE(f.store->recipes()->size(), 3);
    QVERIFY(!f.store->recipes()->contains(target));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("recipes"));
    QCOMPARE(spy.at(0).at(1).toInt(), index);
}

void TestLocalStoreRecipes::removeRecipeIgnoresForeignObject()
{
    test::StoreFixture f;
    QVERIFY(f.exec(cookbook));
    f.store->inspectRecipesList();
    // Has the key and device of Carbonara but is not the object in the store's list. removeRecipe
    // must then do nothing, neither to the rows nor to the list.
    const auto sameKey = std::make_shared<Recipe>(1, *f.db, QStringLiteral("A1B2C3D4E5F6"));
    f.store->removeRecipe(sameKey);
    QCOMPARE(f.count("SELECT COUNT(*) FROM Recipes"), 4);
    QCOMPARE(f.store->recipes()->size(), 4);
}

// Unlike removeRecipe, removeIngredient finds its target by key: an ingredient taken from an older
// list still removes the matching entry of the current one.
void TestLocalStoreRecipes::removeIngredientByKeyAfterRenewal()
{
    test::StoreFixture f;
    QVERIFY(f.exec(cookbook));
    f.store->inspectRecipesList();
    const auto carbonara = recipeNamed(*f.store->recipes(), QStringLiteral("Carbonara"));
    f.store->inspectRec(carbonara);
    const auto before = f.store->ingredientsByRecipe();
    QCOMPARE(before->size(), 2);
    QCOMPARE(before->at(1)->quantity(), QStringLiteral("2"));
    const auto egg = before->at(1);
    f.store->inspectRec(carbonara);
    // Makes sure the list really was replaced; otherwise the egg would be an object of the current
    // list and the test would prove nothing.
    QVERIFY(f.store->ingredientsByRecipe().get() != before.get());

    QSignalSpy spy(f.store.get(), &LocalStore::removed);
    f.store->removeIngredient(egg);
    QCOMPARE(f.count("SELECT COUNT(*) FROM RecipeIngredients WHERE IngredientName = 'Egg'"), 0);
    QCOMPARE(f.store->ingredientsByRecipe()->size(), 1);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("ingredientsByRecipe"));
    // The index refers to the current list, where the egg is second after the spaghetti.
    QCOMPARE(spy.at(0).at(1).toInt(), 1);
}

// Adding an ingredient or a category must write the row, mark the recipe as modified and announce
// the new entry; addExistingCategories writes and marks but leaves the loaded list alone.
void TestLocalStoreRecipes::addIngredientAndCategoryAnnounceAndMark()
{
    test::StoreFixture f;
    QVERIFY(f.exec(cookbook));
    f.store->inspectRecipesList();
    const auto stew = recipeNamed(*f.store->recipes(), QStringLiteral("Stew"));
    f.store->inspectRec(stew);
    f.store->inspectRecCategories(stew);
    f.store->inspectCategories();
    const auto categoryCount = f.store->categories()->size();
    QSignalSpy spy(f.store.get(), &LocalStore::inserted);

    f.store->addIngredient(stew, QStringLiteral("Beef"), QStringLiteral("1 kg"));
    QCOMPARE(f.count("SELECT ModifiedSinceSync FROM Recipes WHERE RecipeId = 4"), 1);
    QCOMPARE(f.text("SELECT Quantity FROM RecipeIngredients WHERE IngredientName = 'Beef' AND RecipeId = 4"),
             QStringLiteral("1 kg"));
    QCOMPARE(f.store->ingredientsByRecipe()->size(), 1);

    // Clears the mark set by the previous call, so that the next check proves addCategory sets it
    // by itself.
    QVERIFY(f.exec("UPDATE Recipes SET ModifiedSinceSync = 0"));
    f.store->addCategory(stew, QStringLiteral("Winter"));
    QCOMPARE(f.count("SELECT ModifiedSinceSync FROM Recipes WHERE RecipeId = 4"), 1);
    QCOMPARE(f.count("SELECT COUNT(*) FROM RecipeCategories WHERE RecipeId = 4 AND CategoryName = 'Winter'"), 1);
    // The new name also joins the list of all categories without another inspectCategories.
    QCOMPARE(f.store->categories()->size(), categoryCount + 1);
    QCOMPARE(f.store->categoriesByRecipe()->size(), 2);
    QCOMPARE(f.store->categoriesByRecipe()->last()->categoryName(), QStringLiteral("Winter"));

    QVERIFY(f.exec("UPDATE Recipes SET ModifiedSinceSync = 0"));
    f.store->addExistingCategories(stew, QStringLiteral("Pasta"));
    QCOMPARE(f.count("SELECT COUNT(*) FROM RecipeCategories WHERE RecipeId = 4 AND CategoryName = 'Pasta'"), 1);
    QCOMPARE(f.count("SELECT ModifiedSinceSync FROM Recipes WHERE RecipeId = 4"), 1);
    // The sum over all recipes is 1, so only Stew was marked.
    QCOMPARE(f.count("SELECT SUM(ModifiedSinceSync) FROM Recipes"), 1);
    // Still two entries, "pasta" and "Winter": the "Pasta" row is in the database, but this list
    // would show it only after another inspectRecCategories.
    QCOMPARE(f.store->categoriesByRecipe()->size(), 2);

    // Two signals for three calls: addExistingCategories sends none, and neither does the growth
    // of the list of all categories.
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("ingredientsByRecipe"));
    QCOMPARE(spy.at(0).at(1).toInt(), 0);
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("categoriesByRecipe"));
    QCOMPARE(spy.at(1).at(1).toInt(), 1);
}

// Sends names with single and double quotes through each path that writes, filters, looks up or
// removes them; a name that broke the SQL or came back altered would fail here.
void TestLocalStoreRecipes::apostropheNames()
{
    test::StoreFixture f;
    QVERIFY(f.exec(cookbook));
    f.store->inspectRecipesList();
    const auto stew = recipeNamed(*f.store->recipes(), QStringLiteral("Stew"));
    const QString name = QStringLiteral("Mum's \"best\"");
    f.store->addIngredient(stew, QStringLiteral("Baker's flour"), QStringLiteral("1 'cup'"));
    f.store->addCategory(stew, name);
    f.store->updateFilterCategories({name});
    f.store->inspectFilter();
    QCOMPARE(*f.store->filterCategories(), QStringList{name});
    f.store->filterByCategories({name});
    QCOMPARE(names(*f.store->recipesByCategories()), QStringList{"Stew"});
    f.store->inspectCategories();
    std::shared_ptr<Category> found;
    for (const auto &category : *f.store->categories()) {
        if (category->categoryName() == name)
            found = category;
    }
    QVERIFY(found);
    f.store->inspectCat(found);
    QCOMPARE(names(*f.store->recipesByCategory()), QStringList{"Stew"});
    // Reads the ingredients again from the database, so the comparisons below cover what was
    // stored and not just what was passed in.
    f.store->inspectRec(stew);
    QCOMPARE(f.store->ingredientsByRecipe()->first()->ingredientName(), QStringLiteral("Baker's flour"));
    QCOMPARE(f.store->ingredientsByRecipe()->first()->quantity(), QStringLiteral("1 'cup'"));
    f.store->inspectRecCategories(stew);
    // The quoted name was added after "pasta" and is therefore last. Stew is its only recipe, so
    // removing it must empty the stored filter too.
    f.store->removeCategory(f.store->categoriesByRecipe()->last());
    QCOMPARE(f.count("SELECT COUNT(*) FROM Filters"), 0);
}

void TestLocalStoreRecipes::shareDateIsToday()
{
    test::StoreFixture f;
    QVERIFY(f.exec(cookbook));
    f.store->inspectRecipesList();
    f.store->setCurrentShareDateForRecipe(recipeNamed(*f.store->recipes(), QStringLiteral("Salad")));
    // The date is stored as one number, year * 10000 + month * 100 + day: 20240000 + 500 + 15 =
    // 20240515. As the expected value is fixed, the store's idea of today has to be fixed in this
    // test as well.
    QCOMPARE(f.count("SELECT SharedDate FROM Recipes WHERE RecipeId = 3"), 20240515);
    // Sharing a recipe does not count as a change to be synchronized.
    QCOMPARE(f.count("SELECT ModifiedSinceSync FROM Recipes WHERE RecipeId = 3"), 0);
    // The other recipes have SharedDate 0, so the sum equals a single date only if none of them
    // was touched.
    QCOMPARE(f.count("SELECT SUM(SharedDate) FROM Recipes"), 20240515);
}

// The same rule as for removing a category, but reached by deleting whole recipes: one deletion
// can take away the last carrier of a name in the filter.
void TestLocalStoreRecipes::removingLastRecipesOfFilteredNameDropsIt()
{
    test::StoreFixture f;
    QVERIFY(f.exec(cookbook));
    f.store->updateFilterCategories({QStringLiteral("Pasta"), QStringLiteral("Quick")});
    f.store->inspectRecipesList();
    const auto recipes = f.store->recipes();
    const auto filterAfterRemoving = [&](const QString &name) {
        f.store->removeRecipe(recipeNamed(*recipes, name));
        f.store->inspectFilter();
        return *f.store->filterCategories();
    };
    // Carbonara still carries "Pasta" and "Quick".
    QCOMPARE(filterAfterRemoving(QStringLiteral("Lasagne")), (QStringList{"Pasta", "Quick"}));
    // Stew's "pasta" is another name: the last "Pasta" goes with Carbonara, which also held "Quick".
    QCOMPARE(filterAfterRemoving(QStringLiteral("Carbonara")), QStringList{"Quick"});
    QCOMPARE(filterAfterRemoving(QStringLiteral("Salad")), QStringList());
}

void TestLocalStoreRecipes::failureInsideRemoveRecipeLeavesDatabase()
{
    test::StoreFixture f;
    QVERIFY(f.exec(cookbook));
    // The tombstone and the ingredients are written and deleted before the category rows fail.
    QVERIFY(f.exec("CREATE TRIGGER injected BEFORE DELETE ON RecipeCategories "
                   "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    f.store->inspectRecipesList();
    // Lasagne has SyncVersion 3, so its removal does write a tombstone, which the failure must
    // then undo.
    const auto lasagne = recipeNamed(*f.store->recipes(), QStringLiteral("Lasagne"));
    // Taken after the trigger is created, so that the removal is the only thing that could make
    // the two snapshots differ.
    const QString before = f.snapshot();
    QSignalSpy spy(f.store.get(), &LocalStore::removed);
    try {
        f.store->removeRecipe(lasagne);
        // Reached only if removeRecipe returns normally, which would mean the trigger did not stop
        // it.
        QFAIL("the injected failure was not raised");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(),
                 QStringLiteral("Error: failed to delete from database with message 'injected failure'."));
    }
    QCOMPARE(f.snapshot(), before);
    // The list and the signal must agree with the database: a removal that was undone may neither
    // shorten the list nor be announced as done.
    QCOMPARE(f.store->recipes()->size(), 4);
    QCOMPARE(spy.size(), 0);
}

// Replacing the filter is all or nothing. "Bad" stands between two good names, so the failure can
// strike partway through, and the earlier filter "Pasta" must still be there afterwards.
void TestLocalStoreRecipes::failureInsideFilterUpdateLeavesDatabase()
{
    test::StoreFixture f;
    QVERIFY(f.exec(cookbook));
    f.store->updateFilterCategories({QStringLiteral("Pasta")});
    QVERIFY(f.exec("CREATE TRIGGER injected BEFORE INSERT ON Filters WHEN NEW.CategoryName = 'Bad' "
                   "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    const QString before = f.snapshot();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, f.store->updateFilterCategories({"Quick", "Bad", "Salad"}));
    QCOMPARE(f.snapshot(), before);
}

// An empty expected name means the device identifier is refused. Accepted ones give "Recipe-", the
// device, "-", the id and ".png", as in the first row.
void TestLocalStoreRecipes::photoFileNames_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "A1B2C3D4E5F6" << 17 << "Recipe-A1B2C3D4E5F6-17.png";
    QTest::newRow("64 characters") << QString(64, QLatin1Char('a')) << 1
                                   << "Recipe-" + QString(64, QLatin1Char('a')) + "-1.png";
    // One character past the longest accepted identifier, which has 64.
    QTest::newRow("65 characters") << QString(65, QLatin1Char('a')) << 1 << "";
    QTest::newRow("empty") << "" << 1 << "";
    QTest::newRow("parent folder") << "../.." << 1 << "";
    QTest::newRow("slash") << "a/b" << 1 << "";
    // "é" is a letter in Unicode, so a check that accepts every Unicode letter would let this
    // through.
    QTest::newRow("non-ASCII letter") << "Aé" << 1 << "";
}

void TestLocalStoreRecipes::photoFileNames()
{
    QFETCH(QString, device);
    QFETCH(int, id);
    QFETCH(QString, expected);
    // Must be set up before the call that logs. It also works as a check, since QtTest fails the
    // test if the announced warning does not come.
    if (expected.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("device identifier is not")));
    const auto name = LocalStore::photoFileName(id, device);
    // A refused identifier gives no value, which is turned into an empty string here to match the
    // empty expectation.
    QCOMPARE(name.value_or(QString()), expected);
}

// Photos are told apart by device and id, and names that lead out of the data folder are neither
// found nor deleted.
void TestLocalStoreRecipes::photoFilesStayInDataFolder()
{
    test::StoreFixture f;
    QVERIFY(f.exec("INSERT INTO Recipes (RecipeId, DeviceId, RecipeName) VALUES (17, 'A', 'Pie'), (17, 'B', 'Tart'), "
                   "(18, '../x', 'Odd')"));
    const QString folder = DatabaseFile::dataFolder();
    QVERIFY(QDir().mkpath(folder));
    // A short write counts as a failure too. The file closes when the lambda returns, so the bytes
    // can be read by the store calls that follow.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(write(folder + "/Recipe-A-17.png", "photo of A"));
    // Lies in the fixture's folder, next to the data folder, so that "../outside.png" leads to a
    // file that exists; otherwise the refusals below could be explained by a missing file.
    QVERIFY(write(f.dir.filePath("outside.png"), "not ours"));
    QVERIFY(write(folder + "/TemporaryImage.png", "backup"));

    const auto pie = std::make_shared<Recipe>(17, *f.db, QStringLiteral("A"));
    const auto tart = std::make_shared<Recipe>(17, *f.db, QStringLiteral("B"));
    const auto odd = std::make_shared<Recipe>(18, *f.db, QStringLiteral("../x"));
    QCOMPARE(f.store->getRecipeImagePath(pie), folder + "/Recipe-A-17.png");
    QCOMPARE(f.store->getRecipeImage(pie), QByteArray("photo of A"));
    // Tart shares id 17 with Pie but belongs to device 'B', so it must not get Pie's photo: the
    // path falls back to the default image and the bytes are empty.
    QCOMPARE(f.store->getRecipeImagePath(tart), QStringLiteral("DefaultImage.png"));
    QVERIFY(f.store->getRecipeImage(tart).isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("device identifier is not")));
    QCOMPARE(f.store->getRecipeImagePath(odd), QStringLiteral("DefaultImage.png"));

    // Announced twice because each announcement covers one warning, and both imageExists and
    // deleteImageNamed log one.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("leaves the data folder")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("leaves the data folder")));
    QCOMPARE(f.store->imageExists(QStringLiteral("../outside.png")), QStringLiteral("DefaultImage.png"));
    QVERIFY(!f.store->deleteImageNamed(QStringLiteral("../outside.png")));
    QVERIFY(QFile::exists(f.dir.filePath("outside.png")));
    QCOMPARE(f.store->imageExists(QStringLiteral("TemporaryImage.png")), folder + "/TemporaryImage.png");
    QVERIFY(f.store->deleteImageNamed(QStringLiteral("TemporaryImage.png")));
    QVERIFY(!QFile::exists(folder + "/TemporaryImage.png"));
    // The file is already gone, so a second deletion reports false.
    QVERIFY(!f.store->deleteImageNamed(QStringLiteral("TemporaryImage.png")));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include that follows
// is required because a class with Q_OBJECT is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestLocalStoreRecipes)
#include "test_localstore_recipes.moc"
