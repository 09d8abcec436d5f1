#pragma once

#include <QString>

#include <memory>

namespace mvt {

class Item;

// One row of the list detail screen's item table, made from one item of the list when the rows are
// built; the done mark changes in the row itself, everything else is read again from the store.
struct ItemRow
{
    QString item;
    QString quantity;
    int itemId = 0;
    int shoppingListId = 0;
    QString deviceId;
    bool completed = false;
    int order = 0;
    std::shared_ptr<Item> itemObj;

    // "Milk (2 l)"; the name alone when the quantity is empty or "0".
    static QString itemText(const QString &item, const QString &quantity);
    QString text() const { return itemText(item, quantity); }
};

} // namespace mvt
