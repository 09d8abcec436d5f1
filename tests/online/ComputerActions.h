#pragma once

#include "SyncComputer.h"
#include "store/Item.h"
#include "store/Recipe.h"
#include "store/ShoppingList.h"
#include "store/Statement.h"

#include <QDate>

namespace mvt::test::actions {

// What a user does on one computer between synchronizations, through the store operations the
// screens call.

// A new recipe with the name given and no other field, as the recipe screen makes one.
inline std::shared_ptr<Recipe> newRecipe(SyncComputer &computer, const QString &name)
{
    computer.use();
    computer.store().addRecipe();
    const auto recipe = computer.store().recipes()->last();
    recipe->loadData();
    recipe->setRecipeName(name);
    recipe->unloadData();
    return recipe;
}

// A new list with the items, each name added to the history as the editing popover adds it.
inline std::shared_ptr<ShoppingList> newList(SyncComputer &computer, const QString &name, const QStringList &items)
{
    computer.use();
    LocalStore &store = computer.store();
    store.addShoppingList();
    const auto list = store.shoppingLists()->last();
    list->loadData();
    list->setShoppingListName(name);
    list->unloadData();
    store.inspectShoppingList(list);
    for (const QString &itemName : items) {
        store.addItem(list);
        const auto item = store.itemsByShoppingList()->last();
        item->setItemName(itemName);
        item->unloadData();
        store.addToHistory(item);
    }
    store.inspectShoppingList(list);
    return list;
}

inline std::shared_ptr<ShoppingList> findList(SyncComputer &computer, const QString &name)
{
    computer.use();
    LocalStore &store = computer.store();
    store.inspectShoppingLists();
    for (const auto &list : *store.shoppingLists()) {
        if (list->shoppingListName() == name)
            return list;
    }
    return nullptr;
}

// Renames the list and marks it changed, as the editing popover does.
[[nodiscard]] inline bool renameList(SyncComputer &computer, const QString &from, const QString &to)
{
    const auto list = findList(computer, from);
    if (!list)
        return false;
    list->setShoppingListName(to);
    list->unloadData();
    computer.store().shoppListHasBeenModified(list);
    return true;
}

// Ticks the list's first item done, as the list screen does, as if the last purchase of its name
// had been the day before: each call counts one purchase.
[[nodiscard]] inline bool buyFirstItem(SyncComputer &computer, const QString &listName)
{
    const auto list = findList(computer, listName);
    if (!list)
        return false;
    LocalStore &store = computer.store();
    store.inspectShoppingList(list);
    if (store.itemsByShoppingList()->isEmpty())
        return false;
    const auto item = store.itemsByShoppingList()->at(0);
    const QString name = item->itemName().value_or(QString());
    Statement dayBack(computer.db().handle(), "UPDATE ShoppingListItemHistory SET LastPurchaseDate = ? "
                                              "WHERE ItemName = ? AND LastPurchaseDate <> 0");
    dayBack.bind(1, QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd")).toInt());
    dayBack.bind(2, name);
    if (!dayBack.run())
        return false;
    store.updateItem(name, item->primaryKey(), list->primaryKey(), list->devId(), 1);
    return true;
}

} // namespace mvt::test::actions
