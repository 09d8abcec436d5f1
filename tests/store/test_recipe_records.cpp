/*
 * Tests how recipe, ingredient and category records read from and write to their SQLite tables.
 * Each test, and each data row of a test, gets a fresh seeded database in its own temporary
 * directory. A typical test inserts rows with plain SQL, works on them through a record object,
 * then checks both the getters and the stored columns. The records follow one cycle: the
 * constructor reads a few short fields, loadData() fetches the long ones, setters mark changes,
 * and unloadData() writes back and drops most of what was held.
 */
#include "SqlRows.h"
#include "StoreFixture.h"
#include "store/Category.h"
#include "store/DatabaseError.h"
#include "store/HtmlText.h"
#include "store/Ingredient.h"
#include "store/Recipe.h"
#include "texts/Resource.h"

#include <QtTest>

#include <memory>

using namespace mvt;

namespace {
// Two owners for rows that may share an id. kDevice is the database's own identifier, and rows
// under kOtherDevice show which queries filter on the device and which look at all of them.
const QString kDevice = QStringLiteral("a1b2c3d4e5f6");
const QString kOtherDevice = QStringLiteral("0099aabbccdd");
} // namespace

class TestRecipeRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recipeDefaultName_data();
    void recipeDefaultName();
    void categoryDefaultName_data();
    void categoryDefaultName();
    void newRecipeRow();
    void newChildRows();
    void placeholdersForMissingRows();
    void flagLifecycle();
    void setterRule_data();
    void setterRule();
    void htmlForm_data();
    void htmlForm();
    void loadedRecipeWritesEveryField();
    void unloadWithoutLoadKeepsStoredFields();
    void deleteRemovesOnlyItsRow();
    void apostrophesAreBound();
    void failuresCarryTheirText();
    void failedPreparationIsRetried();

private:
    // Declared before m_db so that on destruction the database goes first, while its directory
    // still exists.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
};

// Runs before each test function and each data row. When the QVERIFY here fails, Qt Test skips the
// test itself, so the tests use m_db without checking it.
void TestRecipeRecords::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Set before the database is opened, so that code which looks up the data directory through
    // this variable finds the temporary one and not the user's own.
    qputenv("XDG_DATA_HOME", m_dir->path().toUtf8());
    m_db = test::seededDatabase(*m_dir);
    QVERIFY(m_db);
    // New recipes take this identifier as their DeviceId, so the tests look for them under the key
    // (id, kDevice).
    m_db->setDeviceIdentifier(kDevice);
    Resource::setLanguage(QStringLiteral("en"));
}

void TestRecipeRecords::cleanup()
{
    // The database is released before the directory is deleted, because on some platforms an open
    // file cannot be removed.
    m_db.reset();
    m_dir.reset();
    // The language is shared by the whole process, so a Spanish or Portuguese row must not leave
    // it behind, not even when it fails halfway.
    Resource::setLanguage(QStringLiteral("en"));
}

// Qt Test calls this before init(), when m_db is not open, so the rows can hold plain values but
// no database results. The rule they pin down is the bare text if it is free, else the lowest free
// number from 2 up.
void TestRecipeRecords::recipeDefaultName_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing taken") << "en" << QStringList() << "New recipe";
    QTest::newRow("text and 2 taken") << "en" << QStringList{"New recipe", "New recipe 2"} << "New recipe 3";
    QTest::newRow("only 2 taken gives the bare text") << "en" << QStringList{"New recipe 2"} << "New recipe";
    // A gap is filled: the bare text and 3 are taken, so the result is 2 and not 4.
    QTest::newRow("numbers go on the base text") << "en" << QStringList{"New recipe", "New recipe 3"} << "New recipe 2";
    QTest::newRow("other letter case is free") << "en" << QStringList{"new recipe"} << "New recipe";
    QTest::newRow("spanish") << "es" << QStringList{"Nueva receta"} << "Nueva receta 2";
    QTest::newRow("portuguese") << "pt" << QStringList{"Nova receita", "Nova receita 2"} << "Nova receita 3";
}

// Half of the taken names belong to recipes of another device: the test looks at every device.
void TestRecipeRecords::recipeDefaultName()
{
    QFETCH(QString, language);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    Resource::setLanguage(language);
    for (int i = 0; i < taken.size(); ++i) {
        // With two names, i = 0 stores the first as recipe 100 of kOtherDevice and i = 1 the
        // second as recipe 101 of kDevice. A single taken name therefore belongs to the other
        // device.
        QVERIFY(test::run(*m_db, "INSERT INTO Recipes (RecipeId, DeviceId, RecipeName) VALUES (?, ?, ?)",
                          {100 + i, i % 2 ? kDevice : kOtherDevice, taken[i]}));
    }
    QCOMPARE(Recipe::nameForRecipe(*m_db), expected);
    // Asking for a name reserves nothing, so the insertion works out the same name again and
    // stores it.
    const int id = Recipe::insertNewRecipeIntoDatabase(*m_db, Resource::language());
    QCOMPARE(test::value(*m_db, "SELECT RecipeName FROM Recipes WHERE RecipeId = ? AND DeviceId = ?", {id, kDevice}),
             QVariant(expected));
}

// Default category names are numbered within one recipe, unlike recipe names. The onOtherRecipe
// names must therefore leave the expected name unchanged.
void TestRecipeRecords::categoryDefaultName_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("onThisRecipe");
    QTest::addColumn<QStringList>("onOtherRecipe");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << "en" << QStringList() << QStringList{"New category"} << "New category";
    QTest::newRow("taken here") << "en" << QStringList{"New category"} << QStringList() << "New category 2";
    QTest::newRow("spanish accent taken")
        << "es" << QStringList{"Nueva categoría"} << QStringList() << "Nueva categoría 2";
    // Accents count in the comparison: the two spellings are different names, so the accented text
    // is still free.
    QTest::newRow("spanish without accent is another name")
        << "es" << QStringList{"Nueva categoria"} << QStringList() << "Nueva categoría";
    QTest::newRow("spanish taken on other recipe only")
        << "es" << QStringList() << QStringList{"Nueva categoría", "Nueva categoría 2"} << "Nueva categoría";
}

// The other recipe has the same id on another device, so the test must filter on both key columns.
void TestRecipeRecords::categoryDefaultName()
{
    QFETCH(QString, language);
    QFETCH(QStringList, onThisRecipe);
    QFETCH(QStringList, onOtherRecipe);
    QFETCH(QString, expected);
    Resource::setLanguage(language);
    // Recipe 5 has no row in Recipes. The record serves here as the key (5, kDevice) under which
    // categories are looked up and stored.
    const Recipe recipe(5, *m_db, kDevice);
    // One counter runs through both loops, so the inserted categories do not share an id.
    int id = 200;
    for (const QString &name : onThisRecipe)
        QVERIFY(test::run(*m_db, "INSERT INTO RecipeCategories VALUES (?, 5, ?, ?)", {id++, kDevice, name}));
    for (const QString &name : onOtherRecipe)
        QVERIFY(test::run(*m_db, "INSERT INTO RecipeCategories VALUES (?, 5, ?, ?)", {id++, kOtherDevice, name}));
    QCOMPARE(Category::nameForCategory(*m_db, recipe), expected);
    const int newId = Category::insertNewCategoryIntoDatabase(*m_db, recipe);
    const Category category(newId, recipe, *m_db);
    QCOMPARE(category.categoryName(), std::optional<QString>(expected));
}

// Pins down the state of a fresh recipe: name and language follow the interface language, the sync
// version is 0, the modified flag is 1, and the optional fields are NULL, not 0 or empty.
void TestRecipeRecords::newRecipeRow()
{
    Resource::setLanguage(QStringLiteral("pt"));
    // The next id is LastId + 1 and LastId moves along with it: 41 gives recipe 42 and leaves 42
    // in TableIds.
    QVERIFY(test::run(*m_db, "UPDATE TableIds SET LastId = 41"));
    const int id = Recipe::insertNewRecipeIntoDatabase(*m_db, Resource::language());
    QCOMPARE(id, 42);
    QCOMPARE(test::queryInt(*m_db, "SELECT LastId FROM TableIds"), 42);
    const QVariantList key{id, kDevice};
    QCOMPARE(test::value(*m_db, "SELECT Language FROM Recipes WHERE RecipeId = ? AND DeviceId = ?", key),
             QVariant("pt"));
    QCOMPARE(test::value(*m_db, "SELECT RecipeName FROM Recipes WHERE RecipeId = ? AND DeviceId = ?", key),
             QVariant("Nova receita"));
    QCOMPARE(test::value(*m_db, "SELECT SyncVersion FROM Recipes WHERE RecipeId = ? AND DeviceId = ?", key),
             QVariant(0));
    QCOMPARE(test::value(*m_db, "SELECT ModifiedSinceSync FROM Recipes WHERE RecipeId = ? AND DeviceId = ?", key),
             QVariant(1));
    QCOMPARE(test::value(*m_db, "SELECT SharedDate FROM Recipes WHERE RecipeId = ? AND DeviceId = ?", key),
             QVariant(0));
    // One COUNT checks five columns together: the row is counted only if each of them is NULL.
    QCOMPARE(test::value(*m_db,
                         "SELECT COUNT(*) FROM Recipes WHERE RecipeId = ? AND DeviceId = ? AND Comments IS NULL AND "
                         "Preparation IS NULL AND EstimatedServing IS NULL AND EstimatedPreparationTime IS NULL "
                         "AND EstimatedCaloriesServing IS NULL",
                         key),
             QVariant(1));

    const Recipe recipe(id, *m_db, kDevice);
    QCOMPARE(recipe.recipeName(), std::optional<QString>("Nova receita"));
    QCOMPARE(recipe.syncVersion(), std::optional<int>(0));
    QCOMPARE(recipe.sharedDate(), std::optional<int>(0));
    // Reading the short fields in the constructor is no change, so a record that was just opened
    // is clean.
    QVERIFY(!recipe.dirty());
}

// Child rows take their device from the recipe they are given, not from the database: this recipe
// belongs to kOtherDevice while m_db is set to kDevice.
void TestRecipeRecords::newChildRows()
{
    const Recipe recipe(7, *m_db, kOtherDevice);
    const int first =
        Ingredient::insertNewIngredientIntoDatabase(*m_db, recipe, QStringLiteral("Flour"), QStringLiteral("200 g"));
    // The same ingredient name may occur twice in a recipe. The id keeps the two rows apart.
    const int second =
        Ingredient::insertNewIngredientIntoDatabase(*m_db, recipe, QStringLiteral("Flour"), QStringLiteral("1 kg"));
    QCOMPARE(second, first + 1);
    Ingredient ingredient(second, recipe, *m_db);
    QCOMPARE(ingredient.ingredientName(), std::optional<QString>("Flour"));
    QCOMPARE(ingredient.recipeId(), 7);
    QCOMPARE(ingredient.deviceId(), kOtherDevice);
    // The constructor reads the name, but the quantity stays absent until loadData().
    QCOMPARE(ingredient.quantity(), std::nullopt);
    ingredient.loadData();
    QCOMPARE(ingredient.quantity(), std::optional<QString>("1 kg"));

    const Category category(Category::insertNewCategoryIntoDatabase(*m_db, recipe), recipe, *m_db);
    QCOMPARE(category.deviceId(), std::optional<QString>(kOtherDevice));
    QCOMPARE(category.recipeId(), 7);
    // Ingredients and categories draw on one id sequence: if the ingredients get n and n + 1, the
    // category gets n + 2.
    QCOMPARE(category.primaryKey(), second + 1);
}

// A record whose row does not exist is no error. Text getters then give a readable placeholder
// while numbers stay absent, so a missing number can be told from a stored 0.
void TestRecipeRecords::placeholdersForMissingRows()
{
    Recipe recipe(99, *m_db, kDevice);
    QCOMPARE(recipe.recipeName(), std::optional<QString>("No recipe name"));
    QCOMPARE(recipe.syncVersion(), std::nullopt);
    QCOMPARE(recipe.sharedDate(), std::nullopt);
    QVERIFY(!recipe.dirty());
    recipe.loadData();
    QCOMPARE(recipe.recipeComments(), std::optional<QString>("No comments"));
    QCOMPARE(recipe.preparation(), std::optional<QString>("No preparation details"));
    QCOMPARE(recipe.language(), std::optional<QString>("No language set"));
    // The HTML forms are not built from the placeholders, so a caller can still see that there is
    // no real text to show.
    QCOMPARE(recipe.recipeCommentsHTML(), std::nullopt);
    QCOMPARE(recipe.preparationHTML(), std::nullopt);
    QCOMPARE(recipe.estimatedServing(), std::nullopt);
    QCOMPARE(recipe.estimatedPreparationTime(), std::nullopt);
    QCOMPARE(recipe.estimatedCaloriesServing(), std::nullopt);
    QCOMPARE(recipe.sharedDate(), std::nullopt);
    QCOMPARE(recipe.syncVersion(), std::nullopt);
    QCOMPARE(recipe.modifiedSinceSync(), std::nullopt);
    // Storing and deleting a missing row is no failure and creates nothing.
    recipe.unloadData();
    recipe.deleteFromDatabase();
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM Recipes"), 0);

    Ingredient ingredient(98, recipe, *m_db);
    QCOMPARE(ingredient.ingredientName(), std::optional<QString>("No ingredient name"));
    ingredient.loadData();
    QCOMPARE(ingredient.quantity(), std::optional<QString>("--"));

    const Category category(97, recipe, *m_db);
    QCOMPARE(category.categoryName(), std::optional<QString>("No category name"));
    // Opened by id without a recipe, the record has a name but no owner: the device is absent and
    // the recipe id is 0.
    const auto nameOnly = Category::initializeWithPrimaryKey(97, *m_db);
    QCOMPARE(nameOnly->categoryName(), std::optional<QString>("No category name"));
    QCOMPARE(nameOnly->deviceId(), std::nullopt);
    QCOMPARE(nameOnly->recipeId(), 0);
}

// Follows one record through construction, load, unload and a second load, checking after the
// steps which fields are held and how loaded() and dirty() stand.
void TestRecipeRecords::flagLifecycle()
{
    // The values follow the table's column order: id, device, name, comments, preparation,
    // language, serving, preparation time, calories, shared date, sync version, modified flag. The
    // other tests that insert full recipe rows rely on the same order.
    QVERIFY(test::run(*m_db,
                      "INSERT INTO Recipes VALUES (3, ?, 'Soup', 'Hot', 'Boil', 'es', 4, 30, 250, 20240305, 7, 0)",
                      {kDevice}));
    Recipe recipe(3, *m_db, kDevice);
    QVERIFY(!recipe.dirty());
    QVERIFY(!recipe.loaded());
    QCOMPARE(recipe.recipeComments(), std::nullopt);
    QCOMPARE(recipe.syncVersion(), std::optional<int>(7));
    QCOMPARE(recipe.sharedDate(), std::optional<int>(20240305));

    recipe.loadData();
    QVERIFY(recipe.loaded());
    // Loading alone sets dirty, so the next unloadData() writes even if no setter was called in
    // between.
    QVERIFY(recipe.dirty());
    QCOMPARE(recipe.recipeComments(), std::optional<QString>("Hot"));
    QCOMPARE(recipe.language(), std::optional<QString>("es"));
    QCOMPARE(recipe.estimatedServing(), std::optional<int>(4));
    QCOMPARE(recipe.estimatedPreparationTime(), std::optional<int>(30));
    QCOMPARE(recipe.estimatedCaloriesServing(), std::optional<int>(250));
    QCOMPARE(recipe.modifiedSinceSync(), std::optional<int>(0));

    // A loaded record reads nothing anew until it has been unloaded.
    QVERIFY(test::run(*m_db, "UPDATE Recipes SET Comments = 'Cold'"));
    recipe.loadData();
    QCOMPARE(recipe.recipeComments(), std::optional<QString>("Hot"));

    recipe.unloadData();
    QVERIFY(!recipe.dirty());
    QVERIFY(!recipe.loaded());
    QCOMPARE(recipe.recipeComments(), std::nullopt);
    QCOMPARE(recipe.preparation(), std::nullopt);
    QCOMPARE(recipe.language(), std::nullopt);
    QCOMPARE(recipe.estimatedServing(), std::nullopt);
    // The constructor had already read the shared date and the sync version, yet unloading drops
    // them too. After an unload they are absent until the next loadData().
    QCOMPARE(recipe.sharedDate(), std::nullopt);
    QCOMPARE(recipe.syncVersion(), std::nullopt);
    QCOMPARE(recipe.modifiedSinceSync(), std::nullopt);
    QCOMPARE(recipe.recipeName(), std::optional<QString>("Soup"));
    // The HTML forms stay available although the plain texts they were made from have been
    // dropped.
    QCOMPARE(recipe.recipeCommentsHTML(), std::optional<QString>("Hot"));
    QCOMPARE(recipe.preparationHTML(), std::optional<QString>("Boil"));

    // The unload wrote the loaded fields back, so the change made meanwhile is gone; the sync columns stay.
    QCOMPARE(test::value(*m_db, "SELECT Comments FROM Recipes"), QVariant("Hot"));
    QCOMPARE(test::queryInt(*m_db, "SELECT SyncVersion FROM Recipes"), 7);
    // Unloading cleared the sync version from the record, not from the table, so loading again
    // brings back the 7.
    recipe.loadData();
    QCOMPARE(recipe.syncVersion(), std::optional<int>(7));
}

// A setter compares the new value with the one the record holds and marks the record dirty only if
// they differ. The last column says whether that should happen.
void TestRecipeRecords::setterRule_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("dirty");
    // Field 0 is the name ("Soup"), 1 the comments (absent before loading), 2 the sync version (7).
    QTest::newRow("same name stays clean") << 0 << QVariant("Soup") << false;
    // Letter case counts as a difference.
    QTest::newRow("other name") << 0 << QVariant("soup") << true;
    QTest::newRow("name to absent") << 0 << QVariant() << true;
    QTest::newRow("absent comments stay absent") << 1 << QVariant() << false;
    // Absent and empty are two values. QVariant("") is not null, so the test passes on an empty
    // string and not nullopt.
    QTest::newRow("absent comments to empty text") << 1 << QVariant("") << true;
    QTest::newRow("same number stays clean") << 2 << QVariant(7) << false;
    // Zero is not the same as absent either: from 7, both are changes, and each has its own row.
    QTest::newRow("number to zero") << 2 << QVariant(0) << true;
    QTest::newRow("number to absent") << 2 << QVariant() << true;
}

void TestRecipeRecords::setterRule()
{
    QFETCH(int, field);
    QFETCH(QVariant, value);
    QFETCH(bool, dirty);
    QVERIFY(test::run(*m_db,
                      "INSERT INTO Recipes (RecipeId, DeviceId, RecipeName, SyncVersion) VALUES (3, ?, 'Soup', 7)",
                      {kDevice}));
    // loadData() is left out on purpose: it sets dirty by itself and would hide what the setter
    // does.
    Recipe recipe(3, *m_db, kDevice);
    // A null QVariant stands for an absent value. Both conversions run for each row, but only the
    // one that fits the field is used.
    const std::optional<QString> text = value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
    const std::optional<int> number = value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
    if (field == 0)
        recipe.setRecipeName(text);
    else if (field == 1)
        recipe.setRecipeComments(text);
    else
        recipe.setSyncVersion(number);
    QCOMPARE(recipe.dirty(), dirty);
}

void TestRecipeRecords::htmlForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("plain") << "Mix well"
                           << "Mix well";
    // The order of replacement matters. If the ampersand were escaped last, the entity made from
    // the less-than sign would be escaped again, and if break tags were put in first, their own
    // brackets would be escaped.
    QTest::newRow("markup and lines") << "a < b & c\nd > e"
                                      << "a &lt; b &amp; c<br>d &gt; e";
    // Text that looks like an entity is still plain text: its ampersand is escaped, so a reader
    // sees the four characters that were typed.
    QTest::newRow("entity is escaped once") << "&lt;"
                                            << "&amp;lt;";
    // Four newlines give four breaks. Those at the start and the end are not trimmed and the
    // double one is not merged.
    QTest::newRow("every line break") << "\n1\n\n2\n"
                                      << "<br>1<br><br>2<br>";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRecipeRecords::htmlForm()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(HtmlText::fromPlainText(text), html);
    QVERIFY(test::run(*m_db, "INSERT INTO Recipes (RecipeId, DeviceId, Comments, Preparation) VALUES (3, ?, ?, ?)",
                      {kDevice, text, text}));
    Recipe recipe(3, *m_db, kDevice);
    recipe.loadData();
    // For the empty row the HTML form is present but empty, unlike the absent one of a missing
    // recipe.
    QCOMPARE(recipe.preparationHTML(), std::optional<QString>(html));
    QCOMPARE(recipe.recipeCommentsHTML(), std::optional<QString>(html));
}

// After a load, unloadData() stores the descriptive fields as the record holds them, whether a
// setter changed them or not. The modified flag is an exception, as the last check shows.
void TestRecipeRecords::loadedRecipeWritesEveryField()
{
    QVERIFY(test::run(*m_db, "INSERT INTO Recipes VALUES (3, ?, 'Soup', 'Hot', 'Boil', 'es', 4, 30, 250, 0, 0, 0)",
                      {kDevice}));
    Recipe recipe(3, *m_db, kDevice);
    recipe.loadData();
    recipe.setRecipeName(QStringLiteral("Cold soup"));
    recipe.setRecipeComments(std::nullopt);
    recipe.setPreparation(QStringLiteral("Chill\novernight"));
    recipe.setLanguage(QStringLiteral("fr"));
    recipe.setEstimatedServing(std::nullopt);
    recipe.setEstimatedPreparationTime(45);
    recipe.setModifiedSinceSync(1);
    recipe.unloadData();
    QCOMPARE(test::value(*m_db, "SELECT RecipeName FROM Recipes"), QVariant("Cold soup"));
    QCOMPARE(test::value(*m_db, "SELECT Comments FROM Recipes"), QVariant());
    QCOMPARE(test::value(*m_db, "SELECT Preparation FROM Recipes"), QVariant("Chill\novernight"));
    QCOMPARE(test::value(*m_db, "SELECT Language FROM Recipes"), QVariant("fr"));
    // An absent number is stored as 0, whereas the absent comments above became NULL.
    QCOMPARE(test::value(*m_db, "SELECT EstimatedServing FROM Recipes"), QVariant(0));
    QCOMPARE(test::value(*m_db, "SELECT EstimatedPreparationTime FROM Recipes"), QVariant(45));
    // No setter touched the calories, so the 250 written here is the value that loadData() had
    // read.
    QCOMPARE(test::value(*m_db, "SELECT EstimatedCaloriesServing FROM Recipes"), QVariant(250));
    // The setter put 1 into the record, but unloadData() does not write this column, so the stored
    // 0 remains.
    QCOMPARE(test::value(*m_db, "SELECT ModifiedSinceSync FROM Recipes"), QVariant(0));
}

// Storing a rename without loading first (or after an earlier save dropped the long fields) must not
// overwrite the comments, preparation, language or estimates with NULL or 0.
void TestRecipeRecords::unloadWithoutLoadKeepsStoredFields()
{
    QVERIFY(test::run(*m_db, "INSERT INTO Recipes VALUES (3, ?, 'Soup', 'Hot', 'Boil', 'es', 4, 30, 250, 0, 0, 0)",
                      {kDevice}));
    QVERIFY(test::run(*m_db, "INSERT INTO RecipeIngredients VALUES (8, 3, ?, 'Leek', '2')", {kDevice}));
    Recipe recipe(3, *m_db, kDevice);
    // The long fields are absent in this record because it was never loaded, so the update has to
    // leave their columns alone.
    recipe.setRecipeName(QStringLiteral("Leek soup"));
    recipe.unloadData();
    QCOMPARE(test::value(*m_db, "SELECT RecipeName FROM Recipes"), QVariant("Leek soup"));
    const char *longFields = "SELECT COUNT(*) FROM Recipes WHERE Comments = 'Hot' AND Preparation = 'Boil' AND "
                             "Language = 'es' AND EstimatedServing = 4 AND EstimatedPreparationTime = 30 AND "
                             "EstimatedCaloriesServing = 250";
    QCOMPARE(test::queryInt(*m_db, longFields), 1);

    // Brings the record into the other state named above: the long fields have been held once and
    // dropped again.
    recipe.loadData();
    recipe.unloadData();
    recipe.setRecipeName(QStringLiteral("Potato soup"));
    // A long field set without a load is written, but by itself: the serving becomes 6 while
    // comments and calories keep 'Hot' and 250.
    recipe.setEstimatedServing(6);
    recipe.unloadData();
    QCOMPARE(test::value(*m_db, "SELECT RecipeName FROM Recipes"), QVariant("Potato soup"));
    QCOMPARE(test::value(*m_db, "SELECT EstimatedServing FROM Recipes"), QVariant(6));
    QCOMPARE(test::value(*m_db, "SELECT Comments FROM Recipes"), QVariant("Hot"));
    QCOMPARE(test::value(*m_db, "SELECT EstimatedCaloriesServing FROM Recipes"), QVariant(250));

    Ingredient ingredient(8, recipe, *m_db);
    ingredient.setIngredientName(QStringLiteral("Leeks"));
    // The quantity was never loaded, so storing the new name must not blank the '2' in the table.
    ingredient.unloadData();
    QCOMPARE(test::value(*m_db, "SELECT IngredientName FROM RecipeIngredients"), QVariant("Leeks"));
    QCOMPARE(test::value(*m_db, "SELECT Quantity FROM RecipeIngredients"), QVariant("2"));
    ingredient.setQuantity(QStringLiteral("3"));
    ingredient.unloadData();
    QCOMPARE(test::value(*m_db, "SELECT Quantity FROM RecipeIngredients"), QVariant("3"));
}

// Deleting goes by the full key, since the two recipes share id 3 and differ in their device. It
// does not cascade: the ingredient and category rows remain until they are deleted themselves.
void TestRecipeRecords::deleteRemovesOnlyItsRow()
{
    QVERIFY(test::run(*m_db, "INSERT INTO Recipes (RecipeId, DeviceId, RecipeName) VALUES (3, ?, 'Mine')", {kDevice}));
    QVERIFY(test::run(*m_db, "INSERT INTO Recipes (RecipeId, DeviceId, RecipeName) VALUES (3, ?, 'Theirs')",
                      {kOtherDevice}));
    QVERIFY(test::run(*m_db, "INSERT INTO RecipeIngredients VALUES (8, 3, ?, 'Leek', '2')", {kDevice}));
    QVERIFY(test::run(*m_db, "INSERT INTO RecipeIngredients VALUES (9, 3, ?, 'Salt', '')", {kDevice}));
    QVERIFY(test::run(*m_db, "INSERT INTO RecipeCategories VALUES (10, 3, ?, 'Soups')", {kDevice}));
    QVERIFY(test::run(*m_db, "INSERT INTO RecipeCategories VALUES (11, 3, ?, 'Starters')", {kDevice}));
    // Same category and recipe id as a row above but under the other device, to catch a deletion
    // that leaves the device out of its filter.
    QVERIFY(test::run(*m_db, "INSERT INTO RecipeCategories VALUES (10, 3, ?, 'Soups')", {kOtherDevice}));

    Recipe recipe(3, *m_db, kDevice);
    recipe.deleteFromDatabase();
    QCOMPARE(test::value(*m_db, "SELECT group_concat(RecipeName) FROM Recipes"), QVariant("Theirs"));
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM RecipeIngredients"), 2);
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM RecipeCategories"), 3);
    // The record keeps what it holds after its row is gone.
    QCOMPARE(recipe.recipeName(), std::optional<QString>("Mine"));

    Ingredient(8, recipe, *m_db).deleteFromDatabase();
    QCOMPARE(test::value(*m_db, "SELECT group_concat(IngredientId) FROM RecipeIngredients"), QVariant("9"));
    Category(10, recipe, *m_db).deleteFromDatabase();
    // Id and device are joined because the id alone would not show whose category 10 is left. It
    // is the one of kOtherDevice, next to 11 of kDevice.
    QCOMPARE(test::value(*m_db, "SELECT group_concat(CategoryId || DeviceId) FROM RecipeCategories ORDER BY 1"),
             QVariant(QStringLiteral("11%1,10%2").arg(kDevice, kOtherDevice)));
}

void TestRecipeRecords::apostrophesAreBound()
{
    // Pasted into the SQL text, the apostrophes would end the string literal and the rest would be
    // read as SQL. Bound as a value, the name is stored character for character.
    const QString name = QStringLiteral("Grandma's \"best\" pie'); DROP TABLE Recipes; --");
    QVERIFY(!Recipe::nameExistInDatabase(name, *m_db));
    Recipe recipe(Recipe::insertNewRecipeIntoDatabase(*m_db, QStringLiteral("EN")), *m_db, kDevice);
    recipe.loadData();
    recipe.setRecipeName(name);
    recipe.setRecipeComments(name);
    recipe.unloadData();
    QVERIFY(Recipe::nameExistInDatabase(name, *m_db));
    // A second record reads the name from the table, whereas the first would just return what its
    // setter was given.
    QCOMPARE(Recipe(recipe.primaryKey(), *m_db, kDevice).recipeName(), std::optional<QString>(name));

    Ingredient ingredient(Ingredient::insertNewIngredientIntoDatabase(*m_db, recipe, name, name), recipe, *m_db);
    QCOMPARE(ingredient.ingredientName(), std::optional<QString>(name));

    Category category(Category::insertNewCategoryIntoDatabase(*m_db, recipe), recipe, *m_db);
    QVERIFY(!Category::nameExistInDatabase(name, *m_db, recipe));
    category.setCategoryName(name);
    category.unloadData();
    QVERIFY(Category::nameExistInDatabase(name, *m_db, recipe));
    QCOMPARE(Category::initializeWithPrimaryKey(category.primaryKey(), *m_db)->categoryName(),
             std::optional<QString>(name));
    // One row shows both that the table still exists and that nothing was added beside the one
    // recipe.
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM Recipes"), 1);
}

// A failed write throws a DatabaseError whose text names the operation and quotes the message from
// SQLite. Triggers that raise an abort force the failures, one for each kind of statement.
void TestRecipeRecords::failuresCarryTheirText()
{
    QVERIFY(test::run(*m_db,
                      "INSERT INTO Recipes (RecipeId, DeviceId, RecipeName, Comments) VALUES (3, ?, 'Soup', "
                      "'Hot')",
                      {kDevice}));
    // The triggers are created after the row above is inserted, or this one would refuse it.
    QVERIFY(test::run(*m_db, "CREATE TRIGGER NoInsert BEFORE INSERT ON Recipes BEGIN SELECT RAISE(ABORT, 'no "
                             "insert'); END"));
    QVERIFY(test::run(*m_db, "CREATE TRIGGER NoUpdate BEFORE UPDATE ON Recipes BEGIN SELECT RAISE(ABORT, 'no "
                             "update'); END"));
    QVERIFY(test::run(*m_db, "CREATE TRIGGER NoDelete BEFORE DELETE ON Recipes BEGIN SELECT RAISE(ABORT, 'no "
                             "delete'); END"));
    const int lastId = test::queryInt(*m_db, "SELECT LastId FROM TableIds");
    try {
        Recipe::insertNewRecipeIntoDatabase(*m_db, QStringLiteral("EN"));
        // Reached only if nothing was thrown. QFAIL records the failure and returns from the test
        // function.
        QFAIL("the insertion should have failed");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(), QStringLiteral("Error: failed to insert into the database with message 'no insert'."));
    }
    // The id is used up before the row is written and is not given back: a failed insertion leaves
    // a gap in the ids but no row.
    QCOMPARE(test::queryInt(*m_db, "SELECT LastId FROM TableIds"), lastId + 1);
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM Recipes"), 1);

    Recipe recipe(3, *m_db, kDevice);
    recipe.loadData();
    recipe.setRecipeComments(QStringLiteral("Cold"));
    try {
        recipe.unloadData();
        QFAIL("the update should have failed");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(), QStringLiteral("Error: failed to unload with message 'no update'."));
    }
    // A failed write must not drop the fields, or the edit would be lost. The record stays loaded
    // and dirty, so unloadData() can be called again.
    QVERIFY(recipe.loaded());
    QVERIFY(recipe.dirty());
    QCOMPARE(recipe.recipeComments(), std::optional<QString>("Cold"));

    try {
        recipe.deleteFromDatabase();
        QFAIL("the deletion should have failed");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(), QStringLiteral("Error: failed to delete from database with message 'no delete'."));
    }
    QCOMPARE(test::queryInt(*m_db, "SELECT COUNT(*) FROM Recipes"), 1);

    // Once the database accepts it again, the same record stores what it kept.
    QVERIFY(test::run(*m_db, "DROP TRIGGER NoUpdate"));
    recipe.unloadData();
    QCOMPARE(test::value(*m_db, "SELECT Comments FROM Recipes"), QVariant("Cold"));
}

// A statement that could not be prepared must not be kept as if it were ready: the same
// constructor throws while the table is missing and works once it is back.
void TestRecipeRecords::failedPreparationIsRetried()
{
    // The renamed table makes the preparation itself fail, whereas the triggers in the test above
    // strike when a statement runs.
    QVERIFY(test::run(*m_db, "ALTER TABLE RecipeIngredients RENAME TO Elsewhere"));
    const Recipe recipe(3, *m_db, kDevice);
    try {
        Ingredient ingredient(1, recipe, *m_db);
        QFAIL("the preparation should have failed");
    } catch (const DatabaseError &error) {
        // The rest of the message is SQLite's own wording, so just the fixed start and the table
        // name are checked.
        QVERIFY2(error.text().startsWith(QStringLiteral("Error: failed to prepare statement with message '")),
                 qPrintable(error.text()));
        QVERIFY2(error.text().contains(QStringLiteral("RecipeIngredients")), qPrintable(error.text()));
    }
    QVERIFY(test::run(*m_db, "ALTER TABLE Elsewhere RENAME TO RecipeIngredients"));
    QVERIFY(test::run(*m_db, "INSERT INTO RecipeIngredients VALUES (1, 3, ?, 'Leek', '2')", {kDevice}));
    QCOMPARE(Ingredient(1, recipe, *m_db).ingredientName(), std::optional<QString>("Leek"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRecipeRecords)
#include "test_recipe_records.moc"
