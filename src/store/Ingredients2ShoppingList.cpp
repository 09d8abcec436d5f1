#include "store/Ingredients2ShoppingList.h"

#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/Recipe.h"
#include "store/RowRead.h"
#include "store/ShoppingList.h"
#include "store/Statement.h"

#include <QList>
#include <QString>

#include <optional>

namespace mvt {

namespace {
// The two columns a transfer reads of a recipe line; a name of its own, apart from the Ingredient record.
struct SentIngredient
{
    QString quantity;
    QString name;
};

// A copy of the lookup's row, so the values outlast the reset of that statement.
struct Match
{
    int itemId;
    QString quantity;
};

void run(Statement &statement, DatabaseError (*failure)(const DatabaseMessage &))
{
    if (!statement.run())
        throw failure(statement.errorMessage());
}
} // namespace

Ingredients2ShoppingList::Ingredients2ShoppingList(Database &db, int today) : m_db(db), m_today(today)
{}

void Ingredients2ShoppingList::sendList(const ShoppingList &list, const Recipe &recipe)
{
    m_db.inTransaction([&] {
        QList<SentIngredient> ingredients;
        {
            Statement query(m_db.handle(), "SELECT Quantity, IngredientName FROM RecipeIngredients "
                                           "WHERE RecipeId = ? AND DeviceId = ? ORDER BY rowid");
            query.bind(1, recipe.primaryKey());
            query.bind(2, recipe.deviceId());
            while (readRow(query))
                ingredients.append({query.columnText(0), query.columnText(1)});
        }
        // NOCASE folds the 26 ASCII letters only and "=" knows no wildcards, which is the rule by
        // which same-named items of a list merge.
        Statement lookup(m_db.handle(), "SELECT ItemId, Quantity FROM ShoppingListItems "
                                        "WHERE ShoppingListId = ? AND DeviceId = ? AND ItemName = ? COLLATE NOCASE "
                                        "ORDER BY Ordering, ItemId LIMIT 1");
        Statement untomb(m_db.handle(), "DELETE FROM DeletedHistoryItems WHERE ItemName = ?");
        Statement insert(m_db.handle(), "INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId, Quantity, "
                                        "ItemName) VALUES (?, ?, ?, ?, ?)");
        Statement update(m_db.handle(), "UPDATE ShoppingListItems SET Quantity = ? "
                                        "WHERE ItemId = ? AND ShoppingListId = ? AND DeviceId = ?");
        Statement history(m_db.handle(),
                          "INSERT INTO ShoppingListItemHistory (ItemName, FirstPurchaseDate, LastPurchaseDate, "
                          "TotalPurchases, PurchasesSinceSync, CreationDate, SyncVersion) SELECT ?1, 0, 0, 0, 0, ?2, 0 "
                          "WHERE NOT EXISTS (SELECT 1 FROM ShoppingListItemHistory WHERE ItemName = ?1)");
        for (const SentIngredient &ingredient : ingredients) {
            std::optional<Match> match;
            lookup.bind(1, list.primaryKey());
            lookup.bind(2, list.devId());
            lookup.bind(3, ingredient.name);
            if (readRow(lookup))
                match = Match{lookup.columnInt(0), lookup.columnText(1)};
            lookup.reset();

            if (!match) {
                untomb.bind(1, ingredient.name);
                run(untomb, &DatabaseError::remove);
                untomb.reset();
                insert.bind(1, m_db.updateLastId());
                insert.bind(2, list.primaryKey());
                insert.bind(3, list.devId());
                insert.bind(4, ingredient.quantity);
                insert.bind(5, ingredient.name);
                run(insert, &DatabaseError::insert);
                insert.reset();
            } else if (!ingredient.quantity.isEmpty()) {
                const QString joined = match->quantity.isEmpty()
                                           ? ingredient.quantity
                                           : match->quantity + QStringLiteral(", ") + ingredient.quantity;
                update.bind(1, joined);
                update.bind(2, match->itemId);
                update.bind(3, list.primaryKey());
                update.bind(4, list.devId());
                run(update, &DatabaseError::unload);
                update.reset();
            }

            history.bind(1, ingredient.name);
            history.bind(2, m_today);
            run(history, &DatabaseError::insert);
            history.reset();
        }
        Statement mark(m_db.handle(),
                       "UPDATE ShoppingLists SET ModifiedSinceSync = 1 WHERE ShoppingListId = ? AND DeviceId = ?");
        mark.bind(1, list.primaryKey());
        mark.bind(2, list.devId());
        run(mark, &DatabaseError::unload);
    });
}

} // namespace mvt
