#pragma once

#include "sync/Formatters.h"

#include <QString>
#include <QStringList>

namespace mvt::test {

// Message bodies in the program's synchronization vocabulary, for the cases its builders cannot
// make from a local store (a version the store never had, a malformed id).
namespace Messages {

inline QString node(const QString &name, const QString &id, int version, const QString &status)
{
    return QStringLiteral("<%1 Id='%2' Version='%3' Status='%4'/>").arg(name, id).arg(version).arg(status);
}

inline QString recipe(const QString &id, int version, const QString &status)
{
    return node(QStringLiteral("Recipe"), id, version, status);
}

inline QString recipes(const QStringList &nodes)
{
    return QStringLiteral("<Recipes>") + nodes.join(QString()) + QStringLiteral("</Recipes>");
}

inline QString shopLists(const QStringList &nodes)
{
    return QStringLiteral("<ShopLists>") + nodes.join(QString()) + QStringLiteral("</ShopLists>");
}

inline QString recipesPage()
{
    return QStringLiteral("<Recipes ItemsToTransfer='1'/>");
}

inline QString shopListsPage()
{
    return QStringLiteral("<ShopLists ItemsToTransfer='1'/>");
}

// A complete recipe node as phase 2 sends it.
inline QString fullRecipe(const QString &id, int version, const QString &name,
                          const QString &ingredient = QStringLiteral("Flour"), const QString &photoBase64 = QString())
{
    return QStringLiteral("<Recipe Id='%1' Version='%2' Status='M'><Name>%3</Name><IngList><Ing><Name>%4</Name>"
                          "<Qty>200 g</Qty></Ing></IngList><Prep>Mix &amp; bake</Prep><Comments/><EstServ>4</EstServ>"
                          "<EstPrepTime>30</EstPrepTime><EstCalServ/>%5<Info><Categories><Cat>Bread</Cat>"
                          "<Cat>Easy</Cat></Categories><Lng>en</Lng><SharedDate/></Info></Recipe>")
        .arg(id)
        .arg(version)
        .arg(name, ingredient,
             photoBase64.isEmpty() ? QStringLiteral("<Img/>") : QStringLiteral("<Img>%1</Img>").arg(photoBase64));
}

inline QString fullShopList(const QString &id, int version, const QString &name)
{
    return QStringLiteral("<ShopList Id='%1' Version='%2' Status='M'><Name>%3</Name><ItemList>"
                          "<Item Completed='true'><Name>Milk</Name><Qty>1 l</Qty></Item>"
                          "<Item Completed='false'><Name>Eggs</Name><Qty/></Item></ItemList><Comments/></ShopList>")
        .arg(id)
        .arg(version)
        .arg(name);
}

inline QString historyItem(const QString &name, const QString &first, const QString &last, const QString &deleted,
                           const QString &creation, int qty)
{
    return QStringLiteral("<Item Name='%1' FirstPchDate='%2' LastPchDate='%3' DeletedDate='%4' CreationDate='%5' "
                          "Qty='%6'/>")
        .arg(Formatters::formatStringForXmlAttribute(name), first, last, deleted, creation)
        .arg(qty);
}

inline QString history(const QStringList &items)
{
    return items.isEmpty() ? QStringLiteral("<ShopListItemHistory/>")
                           : QStringLiteral("<ShopListItemHistory>") + items.join(QString()) +
                                 QStringLiteral("</ShopListItemHistory>");
}

} // namespace Messages

} // namespace mvt::test
