/*
 * Checks that the store keeps records apart when two devices use the same id. Each test loads the
 * same rows into a new fixture, lets the store fill its lists, picks one twin by device and acts
 * on it through the store. The stored rows are then read back with SQL to show that the chosen
 * twin changed and the other did not. The last test compares the recipe lists themselves, reached
 * in three ways, with the rows they come from.
 */
#include "store/Category.h"
#include "store/Recipe.h"
#include "store/ShoppingList.h"
#include "test_localstore_fixture.h"

#include <QtTest>

using namespace mvt;

namespace {
// The SQL below spells out both ids again, so they have to stay in step.
const QString here = QStringLiteral("A1B2C3D4E5F6");
const QString other = QStringLiteral("B0B0B0B0B0B0");

// Recipe 7 and list 7 exist on this computer and on another one, as a synchronization brings them:
// same ids, other device, other versions and share dates. Recipe 8 of the other device is a third.
const char *const twins = R"(
    INSERT INTO Recipes (RecipeId, DeviceId, RecipeName, SyncVersion, ModifiedSinceSync, SharedDate) VALUES
        (7, 'A1B2C3D4E5F6', 'Soup here', 4, 0, 20240101), (7, 'B0B0B0B0B0B0', 'Soup there', 6, 0, 20240202),
        (8, 'B0B0B0B0B0B0', 'Bread there', 9, 0, 0);
    INSERT INTO RecipeCategories (CategoryId, RecipeId, DeviceId, CategoryName) VALUES
        (10, 7, 'A1B2C3D4E5F6', 'Winter'), (10, 7, 'B0B0B0B0B0B0', 'Winter'), (11, 8, 'B0B0B0B0B0B0', 'Winter');
    INSERT INTO RecipeIngredients (IngredientId, RecipeId, DeviceId, IngredientName, Quantity) VALUES
        (12, 7, 'A1B2C3D4E5F6', 'Leek', '1'), (12, 7, 'B0B0B0B0B0B0', 'Leek', '2');
    INSERT INTO ShoppingLists (ShoppingListId, DeviceId, ShoppingListName, Comments, SyncVersion, ModifiedSinceSync)
        VALUES (7, 'A1B2C3D4E5F6', 'Weekly here', '', 3, 0), (7, 'B0B0B0B0B0B0', 'Weekly there', '', 5, 0);
    INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId, ItemName, Quantity, Completed) VALUES
        (13, 7, 'A1B2C3D4E5F6', 'Milk', NULL, 0), (13, 7, 'B0B0B0B0B0B0', 'Milk', NULL, 0);
    UPDATE TableIds SET LastId = 100;
)";

// Finds record 7 of the given device and returns null if there is none. Recipes name their device
// through deviceId() and lists through devId(); if constexpr discards the unused branch, so a type
// needs only the accessor it has.
template <typename T> std::shared_ptr<T> withDevice(const RecordList<T> &records, const QString &device)
{
    for (const auto &record : records) {
        if constexpr (std::is_same_v<T, Recipe>) {
            if (record->deviceId() == device && record->primaryKey() == 7)
                return record;
        } else {
            if (record->devId() == device && record->primaryKey() == 7)
                return record;
        }
    }
    return nullptr;
}

// Everything stored about one twin: its row and the number of its children.
QString recipeState(test::StoreFixture &f, const QString &device)
{
    // Joins modified flag, share date, version, ingredient count and category count: the twin of
    // this computer starts as "0:20240101:4:1:1". ?1 appears three times but is bound once. A NULL
    // in any column would make the whole text NULL, so the rows set them all.
    Statement query(f.db->handle(),
                    "SELECT ModifiedSinceSync || ':' || SharedDate || ':' || SyncVersion || ':' || "
                    "(SELECT COUNT(*) FROM RecipeIngredients i WHERE i.RecipeId = 7 AND i.DeviceId = ?1) "
                    "|| ':' || (SELECT COUNT(*) FROM RecipeCategories c WHERE c.RecipeId = 7 AND "
                    "c.DeviceId = ?1) FROM Recipes WHERE RecipeId = 7 AND DeviceId = ?1");
    query.bind(1, device);
    return query.next() ? query.columnText(0) : QStringLiteral("<no row>");
}
} // namespace

// Ids are unique per device only: every operation on one record names both its id and its device.
class TestLocalStoreDevices : public QObject
{
    Q_OBJECT

private slots:
    void deletionTombstoneKeepsDevice_data();
    void deletionTombstoneKeepsDevice();
    void changesTouchOneTwin_data();
    void changesTouchOneTwin();
    void listRecordsCarryTheirOwnRow();
};

void TestLocalStoreDevices::deletionTombstoneKeepsDevice_data()
{
    QTest::addColumn<bool>("recipe");
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("version");
    // The versions 4, 6, 3 and 5 are all different, so a tombstone that took its version from the
    // wrong twin shows up.
    QTest::newRow("recipe of this computer") << true << here << 4;
    QTest::newRow("recipe of another computer") << true << other << 6;
    QTest::newRow("list of this computer") << false << here << 3;
    QTest::newRow("list of another computer") << false << other << 5;
}

void TestLocalStoreDevices::deletionTombstoneKeepsDevice()
{
    QFETCH(bool, recipe);
    QFETCH(QString, device);
    QFETCH(int, version);
    test::StoreFixture f;
    QVERIFY(f.exec(twins));
    const QString twin = device == here ? other : here;
    const char *tombstones = nullptr;
    const char *children = nullptr;
    if (recipe) {
        // Fills the list that recipes() returns, so it has to come before the lookup by device.
        f.store->inspectRecipesList();
        f.store->removeRecipe(withDevice(*f.store->recipes(), device));
        tombstones = "SELECT DeviceId || ':' || RecipeId || ':' || SyncVersion FROM DeletedRecipes";
        // UNION ALL keeps duplicates, so the surviving twin appears twice, once for its child row
        // and once for its own. A child left behind by the deleted twin would add a third entry,
        // and a child wrongly deleted would leave one.
        children = "SELECT group_concat(DeviceId) FROM (SELECT DeviceId FROM RecipeIngredients WHERE RecipeId = 7 "
                   "UNION ALL SELECT DeviceId FROM Recipes WHERE RecipeId = 7)";
    } else {
        f.store->inspectShoppingLists();
        f.store->removeShoppingList(withDevice(*f.store->shoppingLists(), device));
        tombstones = "SELECT DeviceId || ':' || ShoppingListId || ':' || SyncVersion FROM DeletedShoppingLists";
        children = "SELECT group_concat(DeviceId) FROM (SELECT DeviceId FROM ShoppingListItems WHERE "
                   "ShoppingListId = 7 UNION ALL SELECT DeviceId FROM ShoppingLists WHERE ShoppingListId = 7)";
    }
    // For the recipe of this computer this expects "A1B2C3D4E5F6:7:4": device, id and the version
    // the row had when it was deleted.
    QCOMPARE(f.text(tombstones), QStringLiteral("%1:7:%2").arg(device).arg(version));
    QCOMPARE(f.text(children), twin + QLatin1Char(',') + twin);
}

void TestLocalStoreDevices::changesTouchOneTwin_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("changed"); // the twin's state afterwards; the other twin stays as it was
    for (const QString &device : {here, other}) {
        const QString where = device == here ? QStringLiteral(" here") : QStringLiteral(" there");
        const bool mine = device == here;
        // Every expected text keeps the twin's own share date and version, except where the date
        // is the thing changed. Editing sets the modified flag, and an added ingredient or
        // category raises its count from 1 to 2.
        QTest::newRow(qPrintable("modified" + where))
            << "modified" << device << (mine ? "1:20240101:4:1:1" : "1:20240202:6:1:1");
        QTest::newRow(qPrintable("ingredient" + where))
            << "ingredient" << device << (mine ? "1:20240101:4:2:1" : "1:20240202:6:2:1");
        QTest::newRow(qPrintable("category" + where))
            << "category" << device << (mine ? "1:20240101:4:1:2" : "1:20240202:6:1:2");
        QTest::newRow(qPrintable("existing category" + where))
            << "existing category" << device << (mine ? "1:20240101:4:1:2" : "1:20240202:6:1:2");
        // Sharing replaces the date but leaves the modified flag at 0, so it does not count as an
        // edit. Both twins get the same new date in place of their different old ones.
        QTest::newRow(qPrintable("share date" + where))
            << "share date" << device << (mine ? "0:20240515:4:1:1" : "0:20240515:6:1:1");
    }
}

void TestLocalStoreDevices::changesTouchOneTwin()
{
    QFETCH(QString, operation);
    QFETCH(QString, device);
    QFETCH(QString, changed);
    test::StoreFixture f;
    QVERIFY(f.exec(twins));
    const QString twin = device == here ? other : here;
    // Taken before anything runs, so the comparison at the end covers all five parts of the
    // untouched twin's state.
    const QString twinBefore = recipeState(f, twin);
    f.store->inspectRecipesList();
    const auto target = withDevice(*f.store->recipes(), device);
    // Stops here if the twin is not in the list, before a null record reaches the store.
    QVERIFY(target);
    if (operation == QLatin1String("modified")) {
        f.store->recipeHasBeenModified(target);
    } else if (operation == QLatin1String("ingredient")) {
        // Loads the recipe's details before the ingredient is added to it.
        f.store->inspectRec(target);
        f.store->addIngredient(target, QStringLiteral("Salt"), QStringLiteral("1 pinch"));
    } else if (operation == QLatin1String("category")) {
        // The recipe's categories and the overall list are both loaded before the new category is
        // added.
        f.store->inspectRecCategories(target);
        f.store->inspectCategories();
        f.store->addCategory(target, QStringLiteral("Quick"));
    } else if (operation == QLatin1String("existing category")) {
        // Runs without loading any categories first. No recipe has "Quick" yet, so the category
        // count still rises to 2.
        f.store->addExistingCategories(target, QStringLiteral("Quick"));
    } else {
        f.store->setCurrentShareDateForRecipe(target);
    }
    QCOMPARE(recipeState(f, device), changed);
    QCOMPARE(recipeState(f, twin), twinBefore);
    // Recipe 8 shares its device with one of the twins but not its id, so an update that names
    // only the device would change it.
    QCOMPARE(f.text("SELECT ModifiedSinceSync || ':' || SharedDate FROM Recipes WHERE RecipeId = 8"),
             QStringLiteral("0:0"));
}

void TestLocalStoreDevices::listRecordsCarryTheirOwnRow()
{
    test::StoreFixture f;
    QVERIFY(f.exec(twins));
    // Writes each recipe as id, device, name, version and share date. A missing number becomes -1,
    // which keeps it apart from the stored share date 0 of recipe 8.
    const auto describe = [](const RecordList<Recipe> &recipes) {
        QStringList rows;
        for (const auto &recipe : recipes)
            rows << QStringLiteral("%1,%2:%3:%4:%5")
                        .arg(recipe->primaryKey())
                        .arg(recipe->deviceId(), recipe->recipeName().value_or(QString()))
                        .arg(recipe->syncVersion().value_or(-1))
                        .arg(recipe->sharedDate().value_or(-1));
        return rows;
    };
    // All three lists have to come in this order, by name and not by id: "Bread there", "Soup
    // here", "Soup there".
    const QStringList expected{QStringLiteral("8,B0B0B0B0B0B0:Bread there:9:0"),
                               QStringLiteral("7,A1B2C3D4E5F6:Soup here:4:20240101"),
                               QStringLiteral("7,B0B0B0B0B0B0:Soup there:6:20240202")};

    f.store->inspectRecipesList();
    QCOMPARE(describe(*f.store->recipes()), expected);

    f.store->inspectCategories();
    // Three category rows named "Winter", with ids 10 and 11 on two devices, show up as one
    // category.
    QCOMPARE(f.store->categories()->size(), 1);
    // Opening that single category has to bring back the recipes of both devices, whichever
    // category id they carry.
    f.store->inspectCat(f.store->categories()->first());
    QCOMPARE(describe(*f.store->recipesByCategory()), expected);

    // The filter takes category names instead of a category record and must still give each recipe
    // its own row's values.
    f.store->filterByCategories({QStringLiteral("Winter")});
    QCOMPARE(describe(*f.store->recipesByCategories()), expected);
}

// Builds a main function that needs no GUI.
QTEST_GUILESS_MAIN(TestLocalStoreDevices)
#include "test_localstore_devices.moc"
