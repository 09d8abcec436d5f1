#pragma once

#include "ProgramBuilder.h"

#include "sync/SyncDataBuilderV2.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mvt::test {

// Message bodies made by the program's own builder (record nodes, complete records, history
// items); the wrappers are the fixed texts the program's engine and screen put around them.
namespace Messages {

// A node with an id the program could never write (a malformed one), for the refusal tests.
inline QString node(const QString &name, const QString &id, int version, const QString &status)
{
    return QStringLiteral("<%1 Id='%2' Version='%3' Status='%4'/>").arg(name, id).arg(version).arg(status);
}

// The basic node of a record "id,device" whose status stands for the program's modified flag.
inline QString basic(const QString &nodeName, const QString &id, int version, const QString &status)
{
    const int modified = status == QLatin1String("M") ? 1 : status == QLatin1String("D") ? 2 : 0;
    return SyncDataBuilderV2::basicNode(id.section(QLatin1Char(','), 0, 0).toInt(), id.section(QLatin1Char(','), 1),
                                        version, modified, nodeName);
}

inline QString recipe(const QString &id, int version, const QString &status)
{
    return basic(QStringLiteral("Recipe"), id, version, status);
}

inline QString shopList(const QString &id, int version, const QString &status)
{
    return basic(QStringLiteral("ShopList"), id, version, status);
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

// The complete node phase 2 sends for a recipe with the ingredient (200 g), the preparation
// "Mix & bake", four servings, 30 minutes, the categories Bread and Easy and, when given, a photo.
inline QString fullRecipe(const QString &id, int version, const QString &name,
                          const QString &ingredient = QStringLiteral("Flour"), const QByteArray &photo = QByteArray())
{
    return ProgramBuilder::instance().recipe(id.section(QLatin1Char(','), 0, 0).toInt(),
                                             id.section(QLatin1Char(','), 1), version, name, ingredient, photo);
}

// The share message of the recipe "id,device" as fullRecipe() wrote it last.
inline QString shareOf(const QString &id)
{
    return ProgramBuilder::instance().shareMessage(id.section(QLatin1Char(','), 0, 0).toInt(),
                                                   id.section(QLatin1Char(','), 1));
}

inline QString fullShopList(const QString &id, int version, const QString &name)
{
    return ProgramBuilder::instance().shopList(id.section(QLatin1Char(','), 0, 0).toInt(),
                                               id.section(QLatin1Char(','), 1), version, name);
}

inline QString historyItem(const QString &name, const QString &first, const QString &last, const QString &deleted,
                           const QString &creation, int qty)
{
    return SyncDataBuilderV2::formatHistoryItem(name, first, last, deleted, creation, qty);
}

inline QString history(const QStringList &items)
{
    return items.isEmpty() ? QStringLiteral("<ShopListItemHistory/>")
                           : QStringLiteral("<ShopListItemHistory>") + items.join(QString()) +
                                 QStringLiteral("</ShopListItemHistory>");
}

// A history message as the program numbers it: the device that sent it and the message's number.
inline QString numberedHistory(const QString &device, const QString &serial, const QStringList &items)
{
    return QStringLiteral("<ShopListItemHistory Device='%1' Serial='%2'>").arg(device, serial) + items.join(QString()) +
           QStringLiteral("</ShopListItemHistory>");
}

} // namespace Messages

} // namespace mvt::test
