/*
 * Fills a database with repeatable benchmark data and times work. fillCookbook() prepares the
 * recipe statements inside one transaction and lends them to fillRecipes(), which draws every id
 * from one running counter; the history rows take no id from it, and the counter is stored last.
 * Values are computed from the row's index, with no randomness, so each run times the same
 * cookbook.
 */
#pragma once

// The large cookbook the benchmarks time against: 50,000 recipes with 5 ingredients and 2 categories
// each (20 names), and 5,000 purchase-history rows, written in one transaction; and the median timer.

#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/Statement.h"

#include <QDate>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

namespace mvt::bench {

constexpr int kRecipeCount = 50000;
constexpr int kIngredientsPerRecipe = 5;
constexpr int kCategoryNames = 20;
constexpr int kHistoryCount = 5000;
inline const QString kDevice = QStringLiteral("A1B2C3D4E5F6");

// A failed insert would leave a smaller cookbook that times faster, so it stops the run instead.
inline void run(Statement &statement)
{
    if (!statement.run())
        throw DatabaseError::insert(statement.errorMessage());
    statement.reset();
}

// Names in mixed case, so the case-insensitive sort has work to do.
inline QString recipeName(int i)
{
    static const char *const words[] = {"apple", "Bread", "carrot", "Dumpling", "éclair", "Fig", "garlic", "Ham"};
    // The middle number scatters the names: 104729 shares no factor with 50,000, so each value
    // from 0 to 49,999 comes up once. The product passes the range of int, hence the qint64.
    // Recipe 1 becomes "Ham 4729 1"; the trailing index keeps names unique.
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromUtf8(words[(i * 7919) % 8]))
        .arg((static_cast<qint64>(i) * 104729) % kRecipeCount)
        .arg(i);
}

inline QString categoryName(int k)
{
    return QStringLiteral("Category %1").arg(k);
}

inline void fillRecipes(Statement &recipe, Statement &ingredient, Statement &category, int &id)
{
    for (int i = 0; i < kRecipeCount; ++i) {
        // Recipes, ingredients and categories share one id sequence, eight ids to a recipe: the
        // first recipe takes 1, its ingredients 2 to 6, its categories 7 and 8, and the next
        // recipe 9.
        const int recipeId = id++;
        recipe.bind(1, recipeId);
        recipe.bind(2, kDevice);
        recipe.bind(3, recipeName(i));
        run(recipe);
        for (int k = 0; k < kIngredientsPerRecipe; ++k) {
            ingredient.bind(1, id++);
            ingredient.bind(2, recipeId);
            ingredient.bind(3, kDevice);
            ingredient.bind(4, QStringLiteral("Ingredient %1").arg((i + k) % 500));
            run(ingredient);
        }
        // The second name's distance from the first grows by one every 20 recipes, so the pairings
        // vary: recipe 45 gets 45 % 20 = 5 and (2 + 1 + 45) % 20 = 8.
        for (int name : {i % kCategoryNames, (i / kCategoryNames + 1 + i) % kCategoryNames}) {
            category.bind(1, id++);
            category.bind(2, recipeId);
            category.bind(3, kDevice);
            category.bind(4, categoryName(name));
            run(category);
        }
    }
}

inline void fillHistory(Database &db)
{
    Statement history(db.handle(), "INSERT INTO ShoppingListItemHistory (ItemName, FirstPurchaseDate, "
                                   "LastPurchaseDate, TotalPurchases, PurchasesSinceSync, CreationDate) "
                                   "VALUES (?, ?, ?, ?, 0, 20230101)");
    for (int i = 0; i < kHistoryCount; ++i) {
        const QDate first = QDate(2023, 1, 1).addDays(i % 300);
        const QDate last = first.addDays(10 + i % 120);
        history.bind(1, QStringLiteral("Item %1").arg(i));
        // Dates are stored as the integer yyyymmdd: row 31 starts on 20230201 and, 41 days later,
        // ends on 20230314.
        history.bind(2, first.year() * 10000 + first.month() * 100 + first.day());
        history.bind(3, last.year() * 10000 + last.month() * 100 + last.day());
        history.bind(4, 1 + i % 9);
        run(history);
    }
}

inline void fillCookbook(Database &db)
{
    db.inTransaction([&] {
        Statement recipe(db.handle(), "INSERT INTO Recipes (RecipeId, DeviceId, RecipeName, Language, SharedDate, "
                                      "SyncVersion, ModifiedSinceSync) VALUES (?, ?, ?, 'en', 0, 1, 0)");
        Statement ingredient(db.handle(), "INSERT INTO RecipeIngredients (IngredientId, RecipeId, DeviceId, "
                                          "IngredientName, Quantity) VALUES (?, ?, ?, ?, '100 g')");
        Statement category(db.handle(), "INSERT INTO RecipeCategories (CategoryId, RecipeId, DeviceId, CategoryName) "
                                        "VALUES (?, ?, ?, ?)");
        int id = 1;
        fillRecipes(recipe, ingredient, category, id);
        fillHistory(db);
        Statement counter(db.handle(), "UPDATE TableIds SET LastId = ?");
        // By now id is one past the last one used, 400,001 after 50,000 recipes.
        counter.bind(1, id);
        run(counter);
    });
}

// The median of several runs of the work, in milliseconds.
inline double medianMs(const std::function<void()> &work, int runs = 7)
{
    std::vector<double> times;
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // The fourth of seven sorted times; an even count takes the upper of the middle two. At least
    // one run is required.
    return times[times.size() / 2];
}

} // namespace mvt::bench
