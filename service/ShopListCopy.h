#pragma once

#include <QList>
#include <QString>

namespace mvt {

// The full copy of a shopping list, its items in the order received.
struct ShopListCopy
{
    struct Item
    {
        QString name;
        QString quantity;
        bool completed = false;
    };

    QString name;
    QString comments;
    QList<Item> items;
};

} // namespace mvt
