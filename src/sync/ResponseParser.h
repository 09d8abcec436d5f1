#pragma once

#include "store/ItemHistoryData.h"
#include "store/RecipeData.h"
#include "store/ShopListData.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QXmlStreamReader;

namespace mvt {

// Reads the payload of synchronization replies into transfer records. The record lists keep
// what every reply brought, in reply order, until the engine empties them as it applies them.
class ResponseParser
{
public:
    // A parse error stops the reply there; records finished before it stay. The error text goes to
    // parseError when given.
    void parseResponse(const QByteArray &reply, QString *parseError = nullptr);
    // Forgets the Remain counts (not the records, nor the session id).
    void resetParser();

    QList<RecipeData> &recipes() { return m_recipes; }
    QList<ShopListData> &shoppingLists() { return m_shoppingLists; }
    QList<ItemHistoryData> &shoppingListHistoryItems() { return m_shoppingListHistoryItems; }
    const QString &sessionId() const { return m_sessionId; }
    void setSessionId(const QString &sessionId) { m_sessionId = sessionId; }
    const QString &remainRecipes() const { return m_remainRecipes; }
    const QString &remainShoppingLists() const { return m_remainShoppingLists; }

    // "integer,device identifier": the only form of a record key a reply may bring.
    static bool isRecordKey(const QString &id);
    // The count a Remain text gives: decimal digits alone, within int; nothing for any other text (a
    // negative number, a fraction, words, blanks).
    static std::optional<int> remainCount(const QString &text);

private:
    void startElement(QXmlStreamReader &reader);
    void endElement(const QString &element);
    void startRecord(QXmlStreamReader &reader, const QString &element);
    void closeAll();

    std::optional<QString> m_currentProperty;
    std::optional<RecipeData> m_currentRecipe;
    std::optional<IngredientData> m_currentIngredient;
    std::optional<ShopListData> m_currentShoppingList;
    std::optional<ItemData> m_currentItemData;
    std::optional<ItemHistoryData> m_currentItemHistory;

    QList<RecipeData> m_recipes;
    QList<ShopListData> m_shoppingLists;
    QList<ItemHistoryData> m_shoppingListHistoryItems;
    QString m_sessionId;
    QString m_remainRecipes;
    QString m_remainShoppingLists;
};

} // namespace mvt
