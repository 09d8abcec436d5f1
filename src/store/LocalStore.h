#pragma once

#include "store/DatabaseError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace mvt {

class Database;
class Statement;
class Recipe;
class Ingredient;
class Category;
class ShoppingList;
class Item;
class RecipeData;
class ShopListData;
class ItemHistoryData;

// A shared list is a list object held through a shared pointer. A renewing refresh installs a new
// list object, so whoever kept the previous pointer goes on seeing its old contents; an in-place
// refresh empties and refills the same object. Readers get a pointer to const: only the store
// changes the lists.
template <typename T> using RecordList = QList<std::shared_ptr<T>>;
template <typename T> using SharedRecords = std::shared_ptr<const RecordList<T>>;

// The application's data: the connection, the shared lists the screens read and every data
// operation on recipes, categories, the stored filter, photo files, shopping lists, items and the
// purchase history. Single insertions and removals are announced through aboutToInsert()/inserted()
// and aboutToRemove()/removed() with the key of the list ("recipes", "ingredientsByRecipe", "categoriesByRecipe",
// "shoppingLists", "itemsByShoppingList"); refreshes announce nothing.
//
// Operations that write several statements run them in one transaction: a failure rolls all of them
// back and raises the DatabaseError with its text.
class LocalStore : public QObject
{
    Q_OBJECT

public:
    // The local moment "now"; "today" is its calendar date.
    using Clock = std::function<QDateTime()>;

    explicit LocalStore(Database &database, Clock clock = {}, QObject *parent = nullptr);
    ~LocalStore() override;

    Database &database() const { return m_db; }
    QDateTime now() const;
    QDate today() const;
    int todayAsInteger() const;

    SharedRecords<Recipe> recipes() const { return m_recipes; }
    SharedRecords<ShoppingList> shoppingLists() const { return m_shoppingLists; }
    SharedRecords<Category> categories() const { return m_categories; }
    SharedRecords<Recipe> recipesByCategory() const { return m_recipesByCategory; }
    SharedRecords<Ingredient> ingredientsByRecipe() const { return m_ingredientsByRecipe; }
    SharedRecords<Recipe> recipesByCategories() const { return m_recipesByCategories; }
    SharedRecords<Category> categoriesByRecipe() const { return m_categoriesByRecipe; }
    SharedRecords<Item> itemsByShoppingList() const { return m_itemsByShoppingList; }
    std::shared_ptr<const QStringList> filterCategories() const { return m_filterCategories; }
    std::shared_ptr<const QStringList> historyItems() const { return m_historyItems; }
    // Each suggestion has the keys "item", "LastPurchaseDate", "FirstPurchaseDate", "TotalPurchases"
    // and "DaysDifference".
    std::shared_ptr<const QList<QVariantMap>> suggestionItems() const { return m_suggestionItems; }

    // Recipes and categories.
    void inspectRecipesList();
    void inspectCat(const std::shared_ptr<Category> &category);
    void filterByCategories(const QStringList &names);
    void inspectCategories();
    void inspectFilter();
    void inspectRec(const std::shared_ptr<Recipe> &recipe);
    void inspectRecByCategories(const std::shared_ptr<Recipe> &recipe);
    void inspectRecCategories(const std::shared_ptr<Recipe> &recipe);
    void addRecipe();
    void addIngredient(const std::shared_ptr<Recipe> &recipe, const QString &name, const QString &quantity);
    void removeIngredient(const std::shared_ptr<Ingredient> &ingredient);
    void addCategory(const std::shared_ptr<Recipe> &recipe, const QString &categoryName);
    void addExistingCategories(const std::shared_ptr<Recipe> &recipe, const QString &categoryName);
    void removeCategory(const std::shared_ptr<Category> &category);
    void removeRecipe(const std::shared_ptr<Recipe> &recipe);
    void updateFilterCategories(const QStringList &names);
    void recipeHasBeenModified(const std::shared_ptr<Recipe> &recipe);
    void setCurrentShareDateForRecipe(const std::shared_ptr<Recipe> &recipe);

    // Photo files in the data folder. A recipe's photo is "Recipe-<DeviceId>-<RecipeId>.png"; a
    // device identifier that is not 1 to 64 ASCII letters and digits names no file at all.
    static std::optional<QString> photoFileName(int recipeId, const QString &deviceId);
    // The bytes of the recipe's photo file; empty when there is none (the screen then shows
    // "DefaultImage.png").
    QByteArray getRecipeImage(const std::shared_ptr<Recipe> &recipe) const;
    // The photo file's full path, or "DefaultImage.png" when the recipe has none.
    QString getRecipeImagePath(const std::shared_ptr<Recipe> &recipe) const;
    // The full path of that file of the data folder, or "DefaultImage.png" when it does not exist.
    QString imageExists(const QString &fileName) const;
    bool deleteImageNamed(const QString &fileName) const;

    // Shopping lists and items.
    void inspectShoppingLists();
    void inspectShoppingList(const std::shared_ptr<ShoppingList> &list);
    void addShoppingList();
    void removeShoppingList(const std::shared_ptr<ShoppingList> &list);
    void addItem(const std::shared_ptr<ShoppingList> &list);
    void removeItem(const std::shared_ptr<Item> &item);
    void removeAllItems(const std::shared_ptr<ShoppingList> &list);
    void reportShoppListModified(int shoppingListId, const QString &devId);
    void shoppListHasBeenModified(const std::shared_ptr<ShoppingList> &list);
    int isCompleted(int itemId, int shoppingListId, const QString &deviceId);
    int getItemOrder(int itemId, int shoppingListId, const QString &deviceId);
    void updateItem(const QString &itemName, int itemId, int shoppingListId, const QString &deviceId, int done);
    // Each row has the keys "itemId", "shoppingListId", "deviceId" and "order".
    void updateItemsOrder(const std::shared_ptr<ShoppingList> &list, const QList<QVariantMap> &items);
    bool ItemExistInDatabase(const std::shared_ptr<ShoppingList> &list, const QString &itemName);
    void addFromHistory(const std::shared_ptr<ShoppingList> &list, const QString &itemName);

    // Where the list detail screen opens after a transfer: the list's index in shoppingLists and the
    // index in recipes of the recipe with the sent recipe's key, -1 for either when there is none.
    struct TransferTarget
    {
        int listIndex = -1;
        int recipeIndex = -1;
    };
    // Merges the recipe's ingredients into the list, then announces ingredientsSent().
    TransferTarget sendIngredients2ShoppingList(const std::shared_ptr<Recipe> &recipe,
                                                const std::shared_ptr<ShoppingList> &list);

    // Purchase history and suggestions.
    void addToHistoryFromString(const QString &itemName);
    void addToHistory(const std::shared_ptr<Item> &item);
    void searchItemsFromHistory();
    void removeHistoryItem(const QString &itemName);
    void deleteFromHistory(const QString &itemName);
    void deleteHistoryItemDel(const QString &itemName);
    // Whole days from a to b, truncated toward zero.
    static int daysBetween(const QDateTime &a, const QDateTime &b);
    void searchItemsFromSuggestions();

    // Server data, as a synchronization writes it. Each record's row and children are rewritten in one
    // transaction: a failure rolls that record back and raises. Photo files follow once the rows are
    // stored; a record received with this computer's device identifier keeps the id counter past its id.
    void deleteRecipe(const RecipeData &recipe);
    // False for a record of this computer above the id counter that would take the counter so near the
    // highest id a row may hold that fewer than kIdsKeptFree ids would be left for the rows made after it.
    bool leavesRoomForNewIds(int id, const QString &deviceId);
    static constexpr int kIdsKeptFree = 1 << 30;
    // markModified: a recipe added from a shared link counts as changed here.
    void addRecipe(const RecipeData &recipe, bool markModified = false);
    void updateRecipe(const RecipeData &recipe);
    void commitRecipeSync(const RecipeData &recipe);
    // Refills recipes in place, in stored order, announcing nothing.
    void updateRecipes();
    QString getRecipeNameFromDatabase(const RecipeData &recipe);
    void deleteShoppingList(const ShopListData &list);
    void addShoppingList(const ShopListData &list);
    void updateShoppingList(const ShopListData &list);
    void commitShopListSync(const ShopListData &list);
    void updateShoppingLists();
    QString getShopListNameFromDatabase(const ShopListData &list);

    // Gives the next history message its number, unless a message whose answer was never read has one:
    // that number is kept, so that the service knows the message when it comes again.
    void numberHistoryMessage();
    // What a history message carries besides the names' days: its number, each name's purchases since
    // the last synchronization and the deleted names with their day. Read together with the message text.
    struct SentHistory
    {
        QString serial;
        QMap<QString, int> purchases;
        QList<std::pair<QString, std::optional<int>>> deletions;
    };
    SentHistory historySinceSync();
    // The service's answer to a history message, in one transaction: the purchases the message carried
    // are taken off the since-sync counts, each item is applied, then the deleted names it carried and
    // its number are forgotten. A purchase made after the message was built stays counted.
    void applyHistoryReply(const QList<ItemHistoryData> &items, const SentHistory &sent);
    void updateHistoryItem(const ItemHistoryData &item);
    void deleteHistoryItemsDel(const SentHistory &sent);
    void updateHistoryPurchases(const SentHistory &sent);

signals:
    // A single change of the list named by key, announced before and after it is made.
    void aboutToInsert(const QString &key, int index);
    void inserted(const QString &key, int index);
    void aboutToRemove(const QString &key, int index);
    void removed(const QString &key, int index);
    // The list detail screen of listIndex is to be shown with the recipe at viewOrigin as its origin
    // (-1: reached from no recipe).
    void ingredientsSent(int viewOrigin, int listIndex);

private:
    using Failure = DatabaseError (*)(const DatabaseMessage &);
    // Prepares, binds and runs one statement; a step that does not finish raises failure.
    void execute(const char *sql, const std::function<void(Statement &)> &bind, Failure failure);
    // The same with the statement kept on the connection, for what a synchronization runs per record.
    void executeCached(const char *sql, const std::function<void(Statement &)> &bind, Failure failure);
    // Counts a purchase of the name today unless it was counted today already.
    void countPurchase(const QString &itemName);
    // addToHistoryFromString, a new row taking that version of the service (see the seed's schema).
    void addNameToHistory(const QString &itemName, std::optional<int> syncVersion);
    template <typename T> void appendAnnounced(const QString &key, RecordList<T> &list, std::shared_ptr<T> element)
    {
        const auto index = static_cast<int>(list.size());
        emit aboutToInsert(key, index);
        list.append(std::move(element));
        emit inserted(key, index);
    }
    template <typename T> void removeAnnounced(const QString &key, RecordList<T> &list, int index)
    {
        emit aboutToRemove(key, index);
        list.removeAt(index);
        emit removed(key, index);
    }
    void fillRecipes(RecordList<Recipe> &list, Statement &query);
    void deleteFiltersWithoutRecipe(const QString &categoryName);
    QStringList categoryNamesOf(int recipeId, const QString &deviceId);
    // The recipe's rows, children and tombstone; answers the category names it carried.
    QStringList deleteRecipeRows(int recipeId, const QString &deviceId);
    void insertRecipeRows(const RecipeData &recipe, bool markModified);
    void deleteShoppingListRows(int shoppingListId, const QString &deviceId);
    void insertShoppingListRows(const ShopListData &list);
    void keepIdCounterPast(int id, const QString &deviceId);

    Database &m_db;
    Clock m_clock;
    std::shared_ptr<RecordList<Recipe>> m_recipes;
    std::shared_ptr<RecordList<ShoppingList>> m_shoppingLists;
    std::shared_ptr<RecordList<Category>> m_categories;
    std::shared_ptr<RecordList<Recipe>> m_recipesByCategory;
    std::shared_ptr<RecordList<Ingredient>> m_ingredientsByRecipe;
    std::shared_ptr<RecordList<Recipe>> m_recipesByCategories;
    std::shared_ptr<RecordList<Category>> m_categoriesByRecipe;
    std::shared_ptr<RecordList<Item>> m_itemsByShoppingList;
    std::shared_ptr<QStringList> m_filterCategories;
    std::shared_ptr<QStringList> m_historyItems;
    std::shared_ptr<QList<QVariantMap>> m_suggestionItems;
};

} // namespace mvt
