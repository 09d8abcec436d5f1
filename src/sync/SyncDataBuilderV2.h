#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mvt {

class Database;
class Recipe;
class RecipeData;
class ShopListData;

// Writes the local state as the record nodes and the history message of a synchronization,
// reading the tables directly. Messages of the same local state are the same byte for byte.
class SyncDataBuilderV2
{
public:
    // The options row's language, read afresh whenever a recipe has no language of its own.
    using LanguageProvider = std::function<QString()>;

    SyncDataBuilderV2(Database &db, LanguageProvider language);

    // One basic node per row of Recipes (element "Recipe") or ShoppingLists ("ShoppingList"), then
    // one "D" node per tombstone. A statement that cannot be prepared or read to its end raises
    // DatabaseError, so a failing file never gives a message with records missing.
    QStringList buildBasicData(const QString &element);
    QStringList buildBasicRecipeData(const Recipe &recipe);

    static QString basicNode(int id, const QString &devId, int syncVer, int modified, const QString &nodeName);
    // The opening of a complete record node, up to the status value.
    static QString node(int id, const QString &devId, int syncVer, const QString &status, const QString &nodeName);

    // The complete node of a record queued with status "M" or "D"; the empty text when an "M"
    // record's row is missing or has no name, or one of its reads fails, so the record is left out.
    QString buildCompleteRecipeData(const RecipeData &recipe);
    QString buildCompleteShopListData(const ShopListData &list);

    // The Img element with the recipe's photo in Base64, or "<Img/>".
    static QString getImage(const QString &devId, int recipeNumber);
    static QString formatField(const QString &name, const QString &content);

    // With the number of the message under way, when one is kept, and this computer's device identifier.
    QString buildShopListHistoryData();
    // The version is the service's version of the name as this computer holds it (0 for a name made
    // here since), left out when it is not known.
    static QString formatHistoryItem(const QString &name, const QString &fstDate, const QString &lstDate,
                                     const QString &delDate, const QString &crDate, int quantity,
                                     std::optional<int> version = std::nullopt);

private:
    Database &m_db;
    LanguageProvider m_language;
};

} // namespace mvt
