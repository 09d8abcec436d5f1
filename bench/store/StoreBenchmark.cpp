// Times the refreshes a user waits for on a large cookbook: 50,000 recipes with 5 ingredients and
// 2 categories each, and 5,000 purchase-history rows. Each refresh is set against a floor, a bare
// SQLite query of the same rows (for the recipe lists with the same case-insensitive sort).
// Prints "name time_ms floor_ms ratio"; every figure is the median of several runs.

#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/DatabaseFile.h"
#include "store/LocalStore.h"
#include "store/Statement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace mvt;

namespace {
constexpr int recipeCount = 50000;
constexpr int ingredientsPerRecipe = 5;
constexpr int categoryNames = 20;
constexpr int historyCount = 5000;
constexpr int runs = 7;
const QString device = QStringLiteral("A1B2C3D4E5F6");
// Keeps the floors' results alive, so the compiler cannot drop their work.
qsizetype sink = 0;

// A failed insert would leave a smaller cookbook that times faster, so it stops the run instead.
void run(Statement &statement)
{
    if (!statement.run())
        throw DatabaseError::insert(statement.errorMessage());
    statement.reset();
}

// Names in mixed case, so the case-insensitive sort has work to do.
QString recipeName(int i)
{
    static const char *const words[] = {"apple", "Bread", "carrot", "Dumpling", "éclair", "Fig", "garlic", "Ham"};
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromUtf8(words[(i * 7919) % 8]))
        .arg((static_cast<qint64>(i) * 104729) % recipeCount)
        .arg(i);
}

void fill(Database &db)
{
    db.inTransaction([&] {
        Statement recipe(db.handle(), "INSERT INTO Recipes (RecipeId, DeviceId, RecipeName, Language, SharedDate, "
                                      "SyncVersion, ModifiedSinceSync) VALUES (?, ?, ?, 'en', 0, 1, 0)");
        Statement ingredient(db.handle(), "INSERT INTO RecipeIngredients (IngredientId, RecipeId, DeviceId, "
                                          "IngredientName, Quantity) VALUES (?, ?, ?, ?, '100 g')");
        Statement category(db.handle(), "INSERT INTO RecipeCategories (CategoryId, RecipeId, DeviceId, CategoryName) "
                                        "VALUES (?, ?, ?, ?)");
        int id = 1;
        for (int i = 0; i < recipeCount; ++i) {
            const int recipeId = id++;
            recipe.bind(1, recipeId);
            recipe.bind(2, device);
            recipe.bind(3, recipeName(i));
            run(recipe);
            for (int k = 0; k < ingredientsPerRecipe; ++k) {
                ingredient.bind(1, id++);
                ingredient.bind(2, recipeId);
                ingredient.bind(3, device);
                ingredient.bind(4, QStringLiteral("Ingredient %1").arg((i + k) % 500));
                run(ingredient);
            }
            for (int name : {i % categoryNames, (i / categoryNames + 1 + i) % categoryNames}) {
                category.bind(1, id++);
                category.bind(2, recipeId);
                category.bind(3, device);
                category.bind(4, QStringLiteral("Category %1").arg(name));
                run(category);
            }
        }
        Statement history(db.handle(), "INSERT INTO ShoppingListItemHistory (ItemName, FirstPurchaseDate, "
                                       "LastPurchaseDate, TotalPurchases, PurchasesSinceSync, CreationDate) "
                                       "VALUES (?, ?, ?, ?, 0, 20230101)");
        for (int i = 0; i < historyCount; ++i) {
            const QDate first = QDate(2023, 1, 1).addDays(i % 300);
            const QDate last = first.addDays(10 + i % 120);
            history.bind(1, QStringLiteral("Item %1").arg(i));
            history.bind(2, first.year() * 10000 + first.month() * 100 + first.day());
            history.bind(3, last.year() * 10000 + last.month() * 100 + last.day());
            history.bind(4, 1 + i % 9);
            run(history);
        }
        Statement counter(db.handle(), "UPDATE TableIds SET LastId = ?");
        counter.bind(1, id);
        run(counter);
    });
}

double medianMs(const std::function<void()> &work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The bare cost of reading the names a query yields and sorting them by their case folding.
void scanAndSort(Database &db, const char *sql, const QStringList &names = {})
{
    Statement query(db.handle(), sql);
    for (qsizetype i = 0; i < names.size(); ++i)
        query.bind(static_cast<int>(i + 1), names.at(i));
    QList<QString> folded;
    while (query.next())
        folded.append(query.columnText(0).toCaseFolded());
    std::sort(folded.begin(), folded.end());
    sink += folded.size();
}

// The bare cost of reading the rows a query yields, their first column as text.
void scan(Database &db, const char *sql)
{
    Statement query(db.handle(), sql);
    qsizetype characters = 0;
    while (query.next())
        characters += query.columnText(0).size();
    sink += characters;
}

void report(const char *name, double time, double floor = -1)
{
    if (floor > 0)
        std::printf("%s %.2f %.2f %.2f\n", name, time, floor, time / floor);
    else
        std::printf("%s %.2f - -\n", name, time);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The cookbook starts as every user's does: the seed database copied into a data folder of its own.
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    try {
        DatabaseFile::createEditableCopyOfDatabaseIfNeeded();
        Database db(DatabaseFile::databasePath());
        db.upgradeSchema();
        db.setDeviceIdentifier(device);
        fill(db);
        LocalStore store(db, [] { return QDateTime(QDate(2024, 1, 15), QTime(12, 0)); });
        const QStringList twoNames{QStringLiteral("Category 3"), QStringLiteral("Category 7")};

        std::printf("name time_ms floor_ms ratio\n");
        report("inspectRecipesList", medianMs([&] { store.inspectRecipesList(); }),
               medianMs([&] { scanAndSort(db, "SELECT RecipeName FROM Recipes"); }));
        report("inspectCategories", medianMs([&] { store.inspectCategories(); }), medianMs([&] {
                   scan(db, "SELECT CategoryName FROM RecipeCategories GROUP BY CategoryName ORDER BY CategoryName");
               }));
        report("filterByCategories", medianMs([&] { store.filterByCategories(twoNames); }), medianMs([&] {
                   scanAndSort(db,
                               "SELECT r.RecipeName FROM Recipes r JOIN RecipeCategories a ON a.RecipeId = r.RecipeId "
                               "AND a.DeviceId = r.DeviceId JOIN RecipeCategories b ON b.RecipeId = r.RecipeId AND "
                               "b.DeviceId = r.DeviceId WHERE a.CategoryName = ? AND b.CategoryName = ?",
                               twoNames);
               }));
        report("searchItemsFromSuggestions", medianMs([&] { store.searchItemsFromSuggestions(); }), medianMs([&] {
                   scan(db, "SELECT ItemName, LastPurchaseDate, FirstPurchaseDate, TotalPurchases "
                            "FROM ShoppingListItemHistory");
               }));
        std::fflush(stdout);
        std::fprintf(stderr, "%lld recipes, %lld filtered, %lld categories, %lld suggestions\n",
                     static_cast<long long>(store.recipes()->size()),
                     static_cast<long long>(store.recipesByCategories()->size()),
                     static_cast<long long>(store.categories()->size()),
                     static_cast<long long>(store.suggestionItems()->size()));
        std::fprintf(stderr, "floor rows read: %lld\n", static_cast<long long>(sink));
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
