#include "FileModes.h"
#include "store/DatabaseError.h"
#include "store/DatabaseFile.h"
#include "store/Item.h"
#include "store/ItemHistoryData.h"
#include "store/NSDataBase64.h"
#include "store/Recipe.h"
#include "store/RecipeData.h"
#include "store/ShopListData.h"
#include "store/ShoppingList.h"
#include "test_localstore_fixture.h"

#include <QFile>
#include <QtTest>

#include <limits>

using namespace mvt;

namespace {
// Copies under this device share the counter with newly made rows and can lift it. Copies under
// the other device leave it alone, whatever their own id is.
const QString here = QStringLiteral("A1B2C3D4E5F6");
const QString other = QStringLiteral("B0B0B0B0B0B0");

// Recipe 7 of the other computer as this one holds it: version 3, a photo, an ingredient and the
// categories Soup and Winter (both in the stored filter); recipe 9 also carries Soup.
const char *const received = R"(
    INSERT INTO Recipes (RecipeId, DeviceId, RecipeName, Comments, Preparation, Language, EstimatedServing,
        SharedDate, SyncVersion, ModifiedSinceSync) VALUES
        (7, 'B0B0B0B0B0B0', 'Leek soup', 'old', 'Boil', 'en', 2, 0, 3, 0),
        (9, 'B0B0B0B0B0B0', 'Pea soup', '', '', 'en', 1, 0, 4, 0);
    INSERT INTO RecipeIngredients (IngredientId, RecipeId, DeviceId, IngredientName, Quantity) VALUES
        (20, 7, 'B0B0B0B0B0B0', 'Leek', '2');
    INSERT INTO RecipeCategories (CategoryId, RecipeId, DeviceId, CategoryName) VALUES
        (21, 7, 'B0B0B0B0B0B0', 'Soup'), (22, 7, 'B0B0B0B0B0B0', 'Winter'), (23, 9, 'B0B0B0B0B0B0', 'Soup');
    INSERT INTO DeletedRecipes (RecipeId, DeviceId, SyncVersion) VALUES (7, 'B0B0B0B0B0B0', 3);
    INSERT INTO Filters (CategoryName) VALUES ('Soup'), ('Winter');
    UPDATE TableIds SET LastId = 30;
)";

// Builds a complete recipe copy whose values differ from the seeded recipe 7, so a column left
// unwritten shows up. Its two ingredients and two categories cost four ids from the counter each
// time a copy is stored, and the expected ids in the tests below count on that number.
RecipeData serverCopy(int id, const QString &device, int version, const QString &photo)
{
    RecipeData copy(id, device, version, QStringLiteral("MS"));
    copy.setName(QStringLiteral("Leek & potato soup"));
    copy.setPrep(QStringLiteral("Boil\nBlend"));
    copy.setComments(QStringLiteral("line one\nline two"));
    copy.setEstServ(QStringLiteral("4"));
    copy.setEstPrepTime(QStringLiteral("40"));
    // A null text has to be read back as empty text. In SQL a NULL operand makes a whole || chain
    // NULL, so a NULL column here would wipe out the complete result of recipe7().
    copy.setEstCalServ(QString());
    copy.setLanguage(QStringLiteral("es"));
    copy.setShareDate(QStringLiteral("20240401"));
    // The photo travels as Base64 text; a null text stands for a recipe without a photo.
    copy.setRecipeImage(photo);
    IngredientData leek;
    leek.setName(QStringLiteral("Leek"));
    leek.setQuantity(QStringLiteral("3"));
    IngredientData salt;
    salt.setName(QStringLiteral("Salt"));
    // If this quantity were stored as NULL, group_concat would skip the row and "Salt:" would be
    // missing from the comparison.
    salt.setQuantity(QString());
    // The order counts: recipe7() lists the children by rowid, that is, in the order they were
    // inserted.
    copy.ingredients() << leek << salt;
    copy.categories() << QStringLiteral("Soup") << QStringLiteral("Quick");
    return copy;
}

// The file name comes from the store's own naming function and takes both halves of the key, so
// the tests look at the same file the store works on.
QString photoPath(int id, const QString &device)
{
    return DatabaseFile::dataFolder() + QLatin1Char('/') + LocalStore::photoFileName(id, device).value();
}

// The folder is made first because QFile does not create missing directories; mkpath also succeeds
// when the folder is already there. A short write counts as failure. The file closes as the
// function returns, so the bytes are flushed before the store looks at them.
bool writePhoto(int id, const QString &device, const QByteArray &bytes)
{
    QDir().mkpath(DatabaseFile::dataFolder());
    QFile file(photoPath(id, device));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The marker for a file that cannot be opened keeps a missing photo apart from an empty one.
QByteArray photoBytes(int id, const QString &device)
{
    QFile file(photoPath(id, device));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// The rows of recipe 7 of the other device, for comparison.
QString recipe7(test::StoreFixture &f)
{
    // The inner selects order by rowid before group_concat joins them, so the text shows the
    // children in insertion order. They filter on RecipeId alone, which is enough while only one
    // device has a recipe 7.
    return f.text("SELECT RecipeName || '|' || Comments || '|' || Preparation || '|' || Language || '|' || "
                  "EstimatedServing || '|' || EstimatedPreparationTime || '|' || EstimatedCaloriesServing || '|' || "
                  "SharedDate || '|' || SyncVersion || '|' || ModifiedSinceSync || '|' || "
                  "(SELECT group_concat(IngredientName || ':' || Quantity, ',') FROM (SELECT * FROM RecipeIngredients "
                  "WHERE RecipeId = 7 ORDER BY rowid)) || '|' || (SELECT group_concat(CategoryName, ',') FROM "
                  "(SELECT * FROM RecipeCategories WHERE RecipeId = 7 ORDER BY rowid)) "
                  "FROM Recipes WHERE RecipeId = 7 AND DeviceId = 'B0B0B0B0B0B0'");
}

// The fifth constructor argument stays null in the replies built here. Days are passed as digit
// text, and a null or empty day means there is none.
ItemHistoryData historyItem(const QString &name, const QString &first, const QString &last, const QString &deleted,
                            int qty)
{
    return ItemHistoryData(name, first, last, deleted, QString(), qty);
}
} // namespace

// What a synchronization writes into the store, record by record.
class TestLocalStoreServerData : public QObject
{
    Q_OBJECT

private slots:
    void serverCopyReplacesRecipe();
    void serverCopyWithoutPhotoDropsTheFile();
    void deletionRemovesRowsTombstoneAndPhoto();
    void filterKeepsNamesTheCopyCarries();
    void failedCopyLeavesRecipeAndPhoto();
    void receivedPhotoIsTheOwnersAlone_data();
    void receivedPhotoIsTheOwnersAlone();
    void copiesOfThisComputerKeepIdsUnique_data();
    void copiesOfThisComputerKeepIdsUnique();
    void ownCopiesLeaveIdsForNewRows_data();
    void ownCopiesLeaveIdsForNewRows();
    void counterStopsAtTheHighestId();
    void linkRecipeIsMarkedModified();
    void commitAndNames();
    void refillsInStoredOrder();
    void shoppingListCopy();
    void historyReply_data();
    void historyReply();
    void serviceVersionsDecideDeletions();
};

// An update is a full replacement under the same key: version 3 becomes 8, and the old children
// 20, 21 and 22 go instead of being merged with the new ones. The counter stands at 30 and is not
// lifted by the foreign id 7, so ingredients and then categories take 31 to 34.
void TestLocalStoreServerData::serverCopyReplacesRecipe()
{
    test::StoreFixture f;
    QVERIFY(f.exec(received));
    QVERIFY(writePhoto(7, other, "old photo"));
    // The store decodes the Base64 text, so the file checked below holds the raw bytes again.
    f.store->updateRecipe(serverCopy(7, other, 8, NSDataBase64::getBase64String("new photo")));
    QCOMPARE(recipe7(f), QStringLiteral("Leek & potato soup|line one\nline two|Boil\nBlend|es|4|40||20240401|8|0|"
                                        "Leek:3,Salt:|Soup,Quick"));
    // The children take fresh ids from the counter; the tombstone of the key is gone.
    QCOMPARE(f.text("SELECT group_concat(IngredientId) FROM RecipeIngredients WHERE RecipeId = 7"),
             QStringLiteral("31,32"));
    QCOMPARE(f.text("SELECT group_concat(CategoryId) FROM RecipeCategories WHERE RecipeId = 7"),
             QStringLiteral("33,34"));
    QCOMPARE(f.count("SELECT COUNT(*) FROM DeletedRecipes"), 0);
    QCOMPARE(photoBytes(7, other), QByteArray("new photo"));
    // Recipe 9 has the same device as recipe 7, so this catches a delete that matches on the
    // device alone.
    QCOMPARE(f.count("SELECT COUNT(*) FROM Recipes WHERE RecipeId = 9"), 1);
}

void TestLocalStoreServerData::serverCopyWithoutPhotoDropsTheFile()
{
    // Covers both ways a copy can lack a photo: an optional that holds a null text, and an empty
    // optional. Either one has to remove the old file. The fixture and photo are set up again for
    // each case because the first update has already deleted the file.
    for (const std::optional<QString> &photo : {std::optional<QString>(QString()), std::optional<QString>()}) {
        test::StoreFixture f;
        QVERIFY(f.exec(received));
        QVERIFY(writePhoto(7, other, "old photo"));
        RecipeData copy = serverCopy(7, other, 8, QString());
        // serverCopy() takes a plain text and cannot express an absent photo, so the optional is
        // set afterwards.
        copy.setRecipeImage(photo);
        f.store->updateRecipe(copy);
        QVERIFY(!QFile::exists(photoPath(7, other)));
    }
}

// Recipe 9 shares the device and the category Soup with the deleted recipe and has to keep its
// row, its category and its photo. The seed holds two recipes, one ingredient, three categories
// and one tombstone; one, none, one and none are left.
void TestLocalStoreServerData::deletionRemovesRowsTombstoneAndPhoto()
{
    test::StoreFixture f;
    QVERIFY(f.exec(received));
    QVERIFY(writePhoto(7, other, "photo"));
    QVERIFY(writePhoto(9, other, "other photo"));
    // The deletion record carries no name, ingredients or categories; the key is enough to find
    // what has to go.
    f.store->deleteRecipe(RecipeData(7, other, 3, QStringLiteral("D")));
    QCOMPARE(f.count("SELECT COUNT(*) FROM Recipes"), 1);
    QCOMPARE(f.count("SELECT COUNT(*) FROM RecipeIngredients"), 0);
    QCOMPARE(f.count("SELECT COUNT(*) FROM RecipeCategories"), 1);
    QCOMPARE(f.count("SELECT COUNT(*) FROM DeletedRecipes"), 0);
    QVERIFY(!QFile::exists(photoPath(7, other)));
    QCOMPARE(photoBytes(9, other), QByteArray("other photo"));
    // Winter was carried by recipe 7 alone; Soup stays with recipe 9.
    f.store->inspectFilter();
    QCOMPARE(*f.store->filterCategories(), QStringList{QStringLiteral("Soup")});
}

// With the category of recipe 9 removed, Soup hangs on recipe 7 alone. While the old rows are
// being replaced there may be no recipe carrying it, yet it has to stay in the filter because the
// copy brings it back. Winter is not in the copy and goes. Quick is new and is not added to the
// filter.
void TestLocalStoreServerData::filterKeepsNamesTheCopyCarries()
{
    test::StoreFixture f;
    QVERIFY(f.exec(received));
    QVERIFY(f.exec("DELETE FROM RecipeCategories WHERE RecipeId = 9"));
    f.store->updateRecipe(serverCopy(7, other, 8, QString()));
    f.store->inspectFilter();
    QCOMPARE(*f.store->filterCategories(), QStringList{QStringLiteral("Soup")});
}

void TestLocalStoreServerData::failedCopyLeavesRecipeAndPhoto()
{
    test::StoreFixture f;
    QVERIFY(f.exec(received));
    QVERIFY(writePhoto(7, other, "old photo"));
    // The old rows are deleted and the new row written before the second ingredient fails.
    QVERIFY(f.exec("CREATE TRIGGER injected BEFORE INSERT ON RecipeIngredients WHEN NEW.IngredientName = 'Salt' "
                   "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    // Taken after the trigger exists, so a difference later on can only come from the failed
    // update.
    const QString before = f.snapshot();
    // The exception is caught by hand because its text is compared too: the message raised by the
    // trigger has to come through inside the store's own wording.
    try {
        f.store->updateRecipe(serverCopy(7, other, 8, NSDataBase64::getBase64String("new photo")));
        QFAIL("the injected failure was not raised");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(),
                 QStringLiteral("Error: failed to insert into the database with message 'injected failure'."));
    }
    QCOMPARE(f.snapshot(), before);
    // The old bytes are still in place, so a new photo must not have replaced them for good when a
    // later insert fails.
    QCOMPARE(photoBytes(7, other), QByteArray("old photo"));
    // No temporary file of the new photo is left behind.
    QCOMPARE(QDir(DatabaseFile::dataFolder()).entryList(QDir::Files).size(), 1);
}

void TestLocalStoreServerData::receivedPhotoIsTheOwnersAlone_data()
{
    QTest::addColumn<bool>("fromLink");
    QTest::addColumn<int>("earlierPhotoMode");
    QTest::newRow("synchronized, first photo") << false << -1;
    QTest::newRow("synchronized over a photo readable by all") << false << 0644;
    QTest::newRow("shared recipe from a link") << true << -1;
}

// A photo that a synchronization or a link import stores is readable by its owner only, as the database is.
void TestLocalStoreServerData::receivedPhotoIsTheOwnersAlone()
{
    QFETCH(bool, fromLink);
    QFETCH(int, earlierPhotoMode);
    const test::UsualUmask umask;
    test::StoreFixture f;
    QVERIFY(f.exec(received));
    if (earlierPhotoMode >= 0) {
        QVERIFY(writePhoto(7, other, "old photo"));
        QVERIFY(::chmod(QFile::encodeName(photoPath(7, other)).constData(), mode_t(earlierPhotoMode)) == 0);
    }
    const RecipeData copy = serverCopy(fromLink ? 50 : 7, other, 8, NSDataBase64::getBase64String("new photo"));
    if (fromLink)
        f.store->addRecipe(copy, true);
    else
        f.store->updateRecipe(copy);
    QCOMPARE(photoBytes(copy.primaryKey(), other), QByteArray("new photo"));
    QCOMPARE(test::fileMode(photoPath(copy.primaryKey(), other)), QStringLiteral("600"));
}

void TestLocalStoreServerData::copiesOfThisComputerKeepIdsUnique_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("recipeId"); // 0: no recipe copy
    QTest::addColumn<int>("listId");
    QTest::addColumn<int>("nextId");
    // The recipe lifts the counter from 30 to 500 before its children are numbered, so they take
    // 501 to 504. The list's 501 is below 504 and changes nothing, which makes 505 the next id.
    // Numbering the children first would give 31 to 34 and leave the next id at 502.
    QTest::newRow("own record above the counter") << here << 30 << 500 << 501 << 505;
    // Recipe 10 and list 11 are below 30 and do not pull the counter back: the children take 31 to
    // 34 and 35 follows.
    QTest::newRow("own record below the counter") << here << 30 << 10 << 11 << 35;
    // The same ids as in the first row, but from another device: the counter ignores 500 and 501
    // and only moves by the four children.
    QTest::newRow("another computer's record") << other << 30 << 500 << 501 << 35;
    // A list without items takes no ids for children, so its own id 5 lifts the counter from 0 and
    // 6 follows.
    QTest::newRow("own list alone") << here << 0 << 0 << 5 << 6;
}

// The copy's four children take ids first; the next new record comes after all of them.
void TestLocalStoreServerData::copiesOfThisComputerKeepIdsUnique()
{
    QFETCH(QString, device);
    QFETCH(int, counter);
    QFETCH(int, recipeId);
    QFETCH(int, listId);
    QFETCH(int, nextId);
    test::StoreFixture f;
    QVERIFY(f.exec(QStringLiteral("UPDATE TableIds SET LastId = %1").arg(counter).toUtf8().constData()));
    // The recipe goes in before the list; the expected ids depend on this order.
    if (recipeId != 0)
        f.store->addRecipe(serverCopy(recipeId, device, 2, QString()));
    f.store->addShoppingList(ShopListData(listId, device, 2, QStringLiteral("MS")));
    // updateLastId() moves the counter on by one and returns the new value, which is the id the
    // next new row would get.
    QCOMPARE(f.db->updateLastId(), nextId);
}

void TestLocalStoreServerData::ownCopiesLeaveIdsForNewRows_data()
{
    // The limit is the largest int, 2147483647, because ids are held as int.
    constexpr int highest = std::numeric_limits<int>::max();
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("leavesRoom");
    // A foreign id does not move the local counter, so even the highest one takes no room away.
    QTest::newRow("another computer's highest id") << other << 30 << highest << true;
    QTest::newRow("own highest id") << here << 30 << highest << false;
    // This id would leave kIdsKeptFree - 1 ids above it, one too few. The next row sits exactly on
    // the limit and is accepted.
    QTest::newRow("own id leaving fewer than kept free")
        << here << 30 << highest - LocalStore::kIdsKeptFree + 1 << false;
    QTest::newRow("own id leaving as many as kept free") << here << 30 << highest - LocalStore::kIdsKeptFree << true;
    // Records this computer made after its counter had gone that far come back from the service.
    QTest::newRow("own id the counter has passed") << here << 2000000000 << 1999999999 << true;
    // An id equal to the counter does not lift it, so nothing is used up; only ids above the
    // counter are measured against the limit.
    QTest::newRow("own id at the counter") << here << 2000000000 << 2000000000 << true;
    // Accepting this id would leave 2147483647 - 2000000001 = 147483646 ids. The row expects a
    // refusal, so it holds only while kIdsKeptFree is larger than that; lowering the constant
    // means choosing new numbers here.
    QTest::newRow("own id above a high counter") << here << 2000000000 << 2000000001 << false;
}

// Asks the question only; no copy is stored, so the counter set below is what the answer is
// measured against.
void TestLocalStoreServerData::ownCopiesLeaveIdsForNewRows()
{
    QFETCH(QString, device);
    QFETCH(int, counter);
    QFETCH(int, id);
    QFETCH(bool, leavesRoom);
    test::StoreFixture f;
    QVERIFY(f.exec(QStringLiteral("UPDATE TableIds SET LastId = %1").arg(counter).toUtf8().constData()));
    QCOMPARE(f.store->leavesRoomForNewIds(id, device), leavesRoom);
}

// Past the highest id a row may hold the counter would go round to negative ids: it stops there, and
// a copy that would take it there is not stored.
void TestLocalStoreServerData::counterStopsAtTheHighestId()
{
    constexpr int highest = std::numeric_limits<int>::max();
    test::StoreFixture f;
    QVERIFY(f.exec("UPDATE TableIds SET LastId = 30"));
    const QString before = f.snapshot();
    // The recipe's own id would use up the last number and leave none for its four children. The
    // unchanged snapshot shows that the recipe row and the counter are put back as well.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, f.store->addRecipe(serverCopy(highest, here, 2, QString())));
    QCOMPARE(f.snapshot(), before);
    // One below the limit: the last id is still handed out, the call after it throws, and the
    // counter stays at the limit.
    QVERIFY(f.exec("UPDATE TableIds SET LastId = 2147483646"));
    QCOMPARE(f.db->updateLastId(), highest);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, f.db->updateLastId());
    QCOMPARE(f.count("SELECT LastId FROM TableIds"), highest);
}

// The second argument of addRecipe() decides the modified flag. With true the recipe counts as a
// local change still to be sent; left out, the recipe is stored as already in step.
void TestLocalStoreServerData::linkRecipeIsMarkedModified()
{
    test::StoreFixture f;
    f.store->addRecipe(serverCopy(40, here, 0, QString()), true);
    f.store->addRecipe(serverCopy(41, here, 0, QString()));
    QCOMPARE(f.text("SELECT group_concat(RecipeId || ':' || ModifiedSinceSync) FROM Recipes"),
             QStringLiteral("40:1,41:0"));
}

void TestLocalStoreServerData::commitAndNames()
{
    test::StoreFixture f;
    QVERIFY(f.exec(received));
    QVERIFY(f.exec("UPDATE Recipes SET ModifiedSinceSync = 1"));
    // A commit takes over the version and clears the modified flag for this key only: recipe 7
    // goes from version 3 to 5, while recipe 9 keeps version 4 and its flag.
    f.store->commitRecipeSync(RecipeData(7, other, 5, QStringLiteral("M")));
    QCOMPARE(f.text("SELECT group_concat(RecipeId || ':' || SyncVersion || ':' || ModifiedSinceSync) FROM Recipes"),
             QStringLiteral("7:5:0,9:4:1"));
    QCOMPARE(f.store->getRecipeNameFromDatabase(RecipeData(9, other, 0, std::nullopt)), QStringLiteral("Pea soup"));
    // Id 9 exists, but under the other device. The lookup needs both halves of the key and gives
    // an empty name when they do not match.
    QCOMPARE(f.store->getRecipeNameFromDatabase(RecipeData(9, here, 0, std::nullopt)), QString());
    f.store->addShoppingList(ShopListData(3, other, 2, QStringLiteral("MS")));
    QVERIFY(f.exec("UPDATE ShoppingLists SET ShoppingListName = 'Party', ModifiedSinceSync = 1"));
    f.store->commitShopListSync(ShopListData(3, other, 6, QStringLiteral("M")));
    QCOMPARE(f.text("SELECT SyncVersion || ':' || ModifiedSinceSync FROM ShoppingLists"), QStringLiteral("6:0"));
    // The committed record carried no name, so Party also shows that the commit leaves the stored
    // name alone.
    QCOMPARE(f.store->getShopListNameFromDatabase(ShopListData(3, other, 0, std::nullopt)), QStringLiteral("Party"));
    QCOMPARE(f.store->getShopListNameFromDatabase(ShopListData(4, other, 0, std::nullopt)), QString());
}

void TestLocalStoreServerData::refillsInStoredOrder()
{
    test::StoreFixture f;
    QVERIFY(f.exec(received));
    // This recipe is inserted last although it comes first by name and by id, so the expected
    // order below can only be the stored one.
    QVERIFY(f.exec("INSERT INTO Recipes (RecipeId, DeviceId, RecipeName, SyncVersion, SharedDate) "
                   "VALUES (2, 'A1B2C3D4E5F6', 'Apple pie', 1, 20240101)"));
    f.store->inspectRecipesList();
    // Keeps the pointer to the list that is already loaded; the refill has to fill that same
    // object, since its holders would otherwise go on showing the old one.
    const auto sorted = f.store->recipes();
    // The spy starts after the first load, so it counts only signals from the refills and from the
    // list copies added below.
    QSignalSpy inserted(f.store.get(), &LocalStore::inserted);
    f.store->updateRecipes();
    // The same list object, refilled unsorted, without announcements.
    QCOMPARE(f.store->recipes(), sorted);
    QStringList names;
    for (const auto &recipe : *f.store->recipes())
        names << recipe->recipeName().value_or(QString()) + QLatin1Char(':') +
                     QString::number(recipe->syncVersion().value_or(-1));
    QCOMPARE(names, (QStringList{"Leek soup:3", "Pea soup:4", "Apple pie:1"}));
    // List 3 is stored before list 1, so finding 3 in front afterwards rules out an order by key.
    f.store->addShoppingList(ShopListData(3, other, 2, QStringLiteral("MS")));
    f.store->addShoppingList(ShopListData(1, other, 2, QStringLiteral("MS")));
    f.store->updateShoppingLists();
    QCOMPARE(f.store->shoppingLists()->size(), 2);
    QCOMPARE(f.store->shoppingLists()->first()->primaryKey(), 3);
    QCOMPARE(inserted.size(), 0);
}

void TestLocalStoreServerData::shoppingListCopy()
{
    test::StoreFixture f;
    // The seed gives the list one old item and marks Eggs as deleted from the history. The copy
    // then brings Eggs back, which has to lift that mark.
    QVERIFY(f.exec("INSERT INTO ShoppingLists (ShoppingListId, DeviceId, ShoppingListName, Comments, SyncVersion, "
                   "ModifiedSinceSync) VALUES (3, 'B0B0B0B0B0B0', 'Old', '', 1, 0);"
                   "INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId, ItemName, Completed, Ordering) "
                   "VALUES (5, 3, 'B0B0B0B0B0B0', 'Old item', 0, 1);"
                   "INSERT INTO DeletedHistoryItems (ItemName, DeletedDate) VALUES ('Eggs', 20240501);"
                   "UPDATE TableIds SET LastId = 50"));
    ShopListData copy(3, other, 6, QStringLiteral("MS"));
    copy.setName(QStringLiteral("Weekly"));
    copy.setComments(QStringLiteral("for\nSaturday"));
    // The names are not in alphabetical order, so the comparison of the items shows that their
    // place in the copy is kept.
    for (const auto &[name, quantity, done] :
         {std::tuple{"Milk", "1 l", true}, std::tuple{"Eggs", "", false}, std::tuple{"Bread", "2", true}}) {
        ItemData item;
        item.setName(QString::fromLatin1(name));
        item.setQuantity(QString::fromLatin1(quantity));
        item.setCompleted(done);
        copy.itemList() << item;
    }
    f.store->updateShoppingList(copy);
    QCOMPARE(f.text("SELECT ShoppingListName || '|' || Comments || '|' || SyncVersion || '|' || ModifiedSinceSync "
                    "FROM ShoppingLists"),
             QStringLiteral("Weekly|for\nSaturday|6|0"));
    // The lists are loaded first because inspectShoppingList() takes one of the loaded list
    // objects, not a key.
    f.store->inspectShoppingLists();
    f.store->inspectShoppingList(f.store->shoppingLists()->first());
    QStringList items;
    for (const auto &item : *f.store->itemsByShoppingList())
        items << QStringLiteral("%1:%2").arg(item->itemName().value_or(QString())).arg(item->completed().value_or(-1));
    QCOMPARE(items, (QStringList{"Milk:1", "Eggs:0", "Bread:1"}));
    // Every item name is in the history afterwards; a name that comes back is no longer deleted.
    QCOMPARE(f.text("SELECT group_concat(ItemName) FROM (SELECT ItemName FROM ShoppingListItemHistory ORDER BY "
                    "ItemName)"),
             QStringLiteral("Bread,Eggs,Milk"));
    QCOMPARE(f.count("SELECT COUNT(*) FROM DeletedHistoryItems"), 0);
    // The copy just stored also serves as the deletion record; its items have to go along with the
    // list.
    f.store->deleteShoppingList(copy);
    QCOMPARE(f.count("SELECT COUNT(*) FROM ShoppingListItems"), 0);
}

void TestLocalStoreServerData::historyReply_data()
{
    // History here: Milk bought 3 times since the last synchronization (2 of them carried by the
    // message), Salt never bought, Eggs and Rice deleted here (only Eggs carried by the message).
    QTest::addColumn<QList<ItemHistoryData>>("items");
    QTest::addColumn<QString>("expected"); // name:first:last:total:sinceSync:creation, by name
    QTest::addColumn<QString>("tombstones");
    // Milk is at 3 purchases when the reply arrives and 2 of them were sent, so 1 remains open.
    // This happens even if the reply does not mention Milk, and the total of 5 stays.
    const QString untouched = QStringLiteral("Milk:20240301:20240510:5:1:20240101 Salt:0:0:0:0:20240101");
    QTest::newRow("empty answer: carried purchases settled")
        << QList<ItemHistoryData>() << QStringLiteral("Milk:20240301:20240510:5:1:20240101 Salt:0:0:0:0:20240101")
        << "Rice";
    // The total is the service's 9 plus the 1 purchase it has not heard of yet, which gives 10.
    // That purchase stays counted as unsent.
    QTest::newRow("known name takes the service's days and total")
        << QList<ItemHistoryData>{historyItem("Milk", "20240201", "20240512", QString(), 9)}
        << QStringLiteral("Milk:20240201:20240512:10:1:20240101 Salt:0:0:0:0:20240101") << "Rice";
    // The days and the total of 7 in the reply are not taken over for a name that is new here;
    // only the name enters the history.
    QTest::newRow("unknown name added with zero counts and today")
        << QList<ItemHistoryData>{historyItem("Flour", "20240101", "20240102", QString(), 7)}
        << untouched + QStringLiteral(" Flour:0:0:0:0:20240515") << "Rice";
    // A deletion day in the reply removes the row without leaving a tombstone for Salt, since the
    // service already knows of it. Rice, deleted here after the message was built, still has to be
    // sent.
    QTest::newRow("deleted name removed")
        << QList<ItemHistoryData>{historyItem("Salt", QString(), QString(), "20240514", 0)}
        << QStringLiteral("Milk:20240301:20240510:5:1:20240101") << "Rice";
    QTest::newRow("empty days read as no day")
        << QList<ItemHistoryData>{historyItem("Salt", QString(), QString(), QString(), 0)} << untouched << "Rice";
}

void TestLocalStoreServerData::historyReply()
{
    QFETCH(QList<ItemHistoryData>, items);
    QFETCH(QString, expected);
    QFETCH(QString, tombstones);
    test::StoreFixture f;
    QVERIFY(f.exec("INSERT INTO ShoppingListItemHistory (ItemName, FirstPurchaseDate, LastPurchaseDate, "
                   "TotalPurchases, PurchasesSinceSync, CreationDate) VALUES "
                   "('Milk', 20240301, 20240510, 5, 2, 20240101), ('Salt', 0, 0, 0, 0, 20240101);"
                   "INSERT INTO DeletedHistoryItems (ItemName, DeletedDate) VALUES ('Eggs', 20240510)"));
    // Records what the message carries before anything else changes. The reply is settled against
    // this record and not against the table, so later purchases and deletions are not lost.
    const LocalStore::SentHistory sent = f.store->historySinceSync();
    QCOMPARE(sent.purchases.value(QStringLiteral("Milk")), 2);
    QCOMPARE(sent.deletions.size(), 1);
    // Bought and deleted while the message was under way.
    QVERIFY(f.exec("UPDATE ShoppingListItemHistory SET PurchasesSinceSync = 3 WHERE ItemName = 'Milk';"
                   "INSERT INTO DeletedHistoryItems (ItemName, DeletedDate) VALUES ('Rice', 20240515)"));
    f.store->applyHistoryReply(items, sent);
    // The rows are joined in insertion order, which is why the added Flour comes after Salt.
    QCOMPARE(f.text("SELECT group_concat(ItemName || ':' || FirstPurchaseDate || ':' || LastPurchaseDate || ':' || "
                    "TotalPurchases || ':' || PurchasesSinceSync || ':' || CreationDate, ' ') FROM "
                    "(SELECT * FROM ShoppingListItemHistory ORDER BY rowid)"),
             expected);
    QCOMPARE(f.text("SELECT group_concat(ItemName) FROM DeletedHistoryItems"), tombstones);
}

// The service's deletion of its version 5 of each name: what this computer received at that version
// (Sugar) or before goes, and so does a name of unknown version (Jam, which a received list brought); a name
// made here since, or made again at a later version, stays. Names take the version of the answer,
// none when it gives none; a deletion here keeps the version of the name it deletes.
void TestLocalStoreServerData::serviceVersionsDecideDeletions()
{
    test::StoreFixture f;
    QVERIFY(f.exec("INSERT INTO ShoppingListItemHistory (ItemName, FirstPurchaseDate, LastPurchaseDate, "
                   "TotalPurchases, PurchasesSinceSync, CreationDate, SyncVersion) VALUES "
                   "('Milk', 0, 0, 0, 0, 20240101, 4), ('Salt', 0, 0, 0, 0, 20240101, 0), "
                   "('Tea', 0, 0, 0, 0, 20240101, NULL), ('Rice', 0, 0, 0, 0, 20240101, 9), "
                   "('Sugar', 0, 0, 0, 0, 20240101, 5), ('Flour', 0, 0, 0, 0, 20240101, 2)"));
    ShopListData list(3, other, 6, QStringLiteral("MS"));
    list.setName(QStringLiteral("Weekly"));
    ItemData jam;
    jam.setName(QStringLiteral("Jam"));
    list.itemList() << jam;
    f.store->updateShoppingList(list);
    QList<ItemHistoryData> items;
    for (const char *name : {"Milk", "Salt", "Tea", "Rice", "Sugar", "Jam"})
        items << ItemHistoryData(QString::fromLatin1(name), QString(), QString(), QStringLiteral("20240514"), QString(),
                                 0, 5);
    items << ItemHistoryData(QStringLiteral("Flour"), QString(), QString(), QString(), QString(), 1, 7)
          << ItemHistoryData(QStringLiteral("Oats"), QString(), QString(), QString(), QString(), 0, 8)
          << ItemHistoryData(QStringLiteral("Bread"), QString(), QString(), QString(), QString(), 0);
    f.store->applyHistoryReply(items, LocalStore::SentHistory());
    QCOMPARE(f.text("SELECT group_concat(ItemName || ':' || IFNULL(SyncVersion, '-'), ' ') FROM "
                    "(SELECT * FROM ShoppingListItemHistory ORDER BY rowid)"),
             QStringLiteral("Salt:0 Rice:9 Flour:7 Bread:- Oats:8"));

    f.store->removeHistoryItem(QStringLiteral("Flour"));
    f.store->removeHistoryItem(QStringLiteral("Salt"));
    f.store->removeHistoryItem(QStringLiteral("Nothing"));
    QCOMPARE(f.text("SELECT group_concat(ItemName || ':' || IFNULL(SyncVersion, '-'), ' ') FROM "
                    "(SELECT * FROM DeletedHistoryItems ORDER BY rowid)"),
             QStringLiteral("Flour:7 Salt:0 Nothing:-"));
}

// The test class has its Q_OBJECT in this .cpp, so the moc output is included right after the main
// function.
QTEST_GUILESS_MAIN(TestLocalStoreServerData)
#include "test_localstore_serverdata.moc"
