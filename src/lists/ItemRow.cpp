/*
 * Joins an item's name and quantity into one line of text, such as "Eggs (6)".
 */
#include "lists/ItemRow.h"

#include "texts/Resource.h"

namespace mvt {

QString ItemRow::itemText(const QString &item, const QString &quantity)
{
    if (quantity.isEmpty() || quantity == QLatin1String("0"))
        return item;
    return Resource::format(QStringLiteral("%@ (%@)"), {item, quantity});
}

} // namespace mvt
