#pragma once

#include "StoreFixture.h"
#include "recipes/ListScreenChecks.h"
#include "recipes/RecipeScreenFixture.h"
#include "recipes/RecordingDialogs.h"
#include "store/Item.h"
#include "store/LocalStore.h"
#include "store/ShoppingList.h"

#include <QStringList>

namespace mvt::test {

// The launched program with shopping lists made the way the screens make them.
class ListProgram : public LaunchedProgram
{
public:
    // A stored list of that name with the items ("quantity|name", the quantity may be empty), in order.
    std::shared_ptr<ShoppingList> addList(const QString &name, const QStringList &items = {})
    {
        store().addShoppingList();
        std::shared_ptr<ShoppingList> list = store().shoppingLists()->last();
        list->loadData();
        list->setShoppingListName(name);
        list->unloadData();
        store().inspectShoppingList(list);
        for (const QString &entry : items) {
            store().addItem(list);
            const std::shared_ptr<Item> item = store().itemsByShoppingList()->last();
            item->setItemName(entry.section(QLatin1Char('|'), 1));
            item->setQuantity(entry.section(QLatin1Char('|'), 0, 0));
            item->unloadData();
        }
        return list;
    }

    // The index of the list of that name after the refresh the lists screen makes.
    int listIndex(const QString &name)
    {
        store().inspectShoppingLists();
        const auto lists = store().shoppingLists();
        for (int k = 0; k < lists->size(); ++k) {
            if (lists->at(k)->shoppingListName() == name)
                return k;
        }
        return -1;
    }

    // The stored items of the list of that name, by position then id, as "name|quantity|done".
    QStringList storedItems(const QString &listName)
    {
        Statement query(app().database().handle(),
                        "SELECT i.ItemName, IFNULL(i.Quantity, ''), i.Completed FROM ShoppingListItems i "
                        "JOIN ShoppingLists l ON l.ShoppingListId = i.ShoppingListId AND l.DeviceId = i.DeviceId "
                        "WHERE l.ShoppingListName = ? ORDER BY i.Ordering, i.ItemId");
        query.bind(1, listName);
        QStringList rows;
        while (query.next())
            rows.append(query.columnText(0) + QLatin1Char('|') + query.columnText(1) + QLatin1Char('|') +
                        QString::number(query.columnInt(2)));
        return rows;
    }

    int number(const char *sql) { return queryInt(app().database(), sql); }

    // A history name with purchases on the given days (yyyymmdd), as synchronization can leave it.
    bool addHistory(const QString &name, int first = 0, int last = 0, int total = 0)
    {
        return exec(QStringLiteral("INSERT INTO ShoppingListItemHistory (ItemName, FirstPurchaseDate, "
                                   "LastPurchaseDate, TotalPurchases, PurchasesSinceSync, CreationDate) "
                                   "VALUES ('%1', %2, %3, %4, 0, 20240101)")
                        .arg(name)
                        .arg(first)
                        .arg(last)
                        .arg(total));
    }
};

inline int dayNumber(const QDate &day)
{
    return day.year() * 10000 + day.month() * 100 + day.day();
}

} // namespace mvt::test
