// Times the refreshes a user waits for on a large cookbook: 50,000 recipes with 5 ingredients and
// 2 categories each, and 5,000 purchase-history rows. Each refresh is set against a floor, a bare
// SQLite query of the same rows (for the recipe lists with the same case-insensitive sort).
// Prints "name time_ms floor_ms ratio"; every figure is the median of several runs.

#include "../common/Cookbook.h"
#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/DatabaseFile.h"
#include "store/LocalStore.h"
#include "store/Statement.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace mvt;

namespace {
// Keeps the floors' results alive, so the compiler cannot drop their work.
qsizetype sink = 0;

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
        db.setDeviceIdentifier(bench::kDevice);
        bench::fillCookbook(db);
        LocalStore store(db, [] { return QDateTime(QDate(2024, 1, 15), QTime(12, 0)); });
        const QStringList twoNames{QStringLiteral("Category 3"), QStringLiteral("Category 7")};

        std::printf("name time_ms floor_ms ratio\n");
        report("inspectRecipesList", bench::medianMs([&] { store.inspectRecipesList(); }),
               bench::medianMs([&] { scanAndSort(db, "SELECT RecipeName FROM Recipes"); }));
        report("inspectCategories", bench::medianMs([&] { store.inspectCategories(); }), bench::medianMs([&] {
                   scan(db, "SELECT CategoryName FROM RecipeCategories GROUP BY CategoryName ORDER BY CategoryName");
               }));
        report("filterByCategories", bench::medianMs([&] { store.filterByCategories(twoNames); }), bench::medianMs([&] {
                   scanAndSort(db,
                               "SELECT r.RecipeName FROM Recipes r JOIN RecipeCategories a ON a.RecipeId = r.RecipeId "
                               "AND a.DeviceId = r.DeviceId JOIN RecipeCategories b ON b.RecipeId = r.RecipeId AND "
                               "b.DeviceId = r.DeviceId WHERE a.CategoryName = ? AND b.CategoryName = ?",
                               twoNames);
               }));
        report("searchItemsFromSuggestions", bench::medianMs([&] { store.searchItemsFromSuggestions(); }),
               bench::medianMs([&] {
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
