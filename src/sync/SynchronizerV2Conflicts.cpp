#include "sync/SynchronizerV2.h"

#include "store/StoreThread.h"
#include "sync/ResponseParser.h"
#include "sync/SameContent.h"
#include "sync/SyncDataBuilderV2.h"
#include "texts/Resource.h"

#include <optional>
#include <type_traits>

namespace mvt {

namespace {

const QString deletedHere = QStringLiteral("DM");
const QString deletedThere = QStringLiteral("MD");

// Takes the record with that key off the list, looking from its end, where the prompt takes it.
template <typename Record> bool takeRecord(QList<Record> &list, const Record &record)
{
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).primaryKey() == record.primaryKey() && list.at(i).deviceId() == record.deviceId()) {
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

// The catalogue texts of one kind's three conflicts.
struct ConflictTexts
{
    QString changedOnBoth;
    QString deletedHere;
    QString deletedThere;
};

// "DM" names the server's copy (there is no local record); the others the stored name.
template <typename Record, typename StoredName>
SynchronizerV2::ConflictQuestion question(const Record &record, const ConflictTexts &texts, StoredName storedName)
{
    const QString code = record.modifiedSinceSync().value_or(QString());
    if (code == deletedHere)
        return {Resource::format(texts.deletedHere, {record.name().value_or(QString())}), Resource::Form_Delete(),
                Resource::Form_RemainUpdatedServerVersion()};
    const QString stored = storedName();
    if (code == deletedThere)
        return {Resource::format(texts.deletedThere, {stored}), Resource::Form_RemainIPhoneVersion(),
                Resource::Form_Delete()};
    return {Resource::format(texts.changedOnBoth, {stored}), Resource::Form_RemainIPhoneVersion(),
            Resource::Form_RemainServerVersion()};
}

// The copy this computer would upload, read back by the reply parser, so that it went through the
// same escaping and reading as the server's copy it is compared with; none when the record is left out.
template <typename Record> std::optional<Record> uploadedCopy(const QString &node)
{
    if (node.isEmpty())
        return std::nullopt;
    ResponseParser parser;
    parser.parseResponse(node.toUtf8());
    if constexpr (std::is_same_v<Record, RecipeData>)
        return parser.recipes().isEmpty() ? std::nullopt : std::optional<Record>(parser.recipes().constFirst());
    else
        return parser.shoppingLists().isEmpty() ? std::nullopt
                                                : std::optional<Record>(parser.shoppingLists().constFirst());
}

template <typename Record, typename Build, typename Same, typename Commit>
void acceptOwn(QList<Record> &records, Build build, Same same, Commit commit)
{
    records.removeIf([&](const Record &record) {
        if (record.modifiedSinceSync() != QLatin1String("MM"))
            return false;
        const std::optional<Record> local = uploadedCopy<Record>(
            build(Record(record.primaryKey(), record.deviceId(), record.syncVersion(), QStringLiteral("M"))));
        if (!local || !same(*local, record))
            return false;
        commit(record);
        return true;
    });
}

} // namespace

void SynchronizerV2::acceptOwnCopies()
{
    acceptOwn(
        m_p->recipes(), [&](const RecipeData &record) { return m_builder.buildCompleteRecipeData(record); },
        SameContent::recipes, [&](const RecipeData &record) { m_store.commitRecipeSync(record); });
    acceptOwn(
        m_p->shoppingLists(), [&](const ShopListData &record) { return m_builder.buildCompleteShopListData(record); },
        SameContent::lists, [&](const ShopListData &record) { m_store.commitShopListSync(record); });
}

SynchronizerV2::ConflictQuestion SynchronizerV2::questionFor(const RecipeData &recipe)
{
    return question(recipe,
                    {Resource::Form_RecipeModifiedInBothSides(), Resource::Form_RecipeIPhoneDeletedServerModified(),
                     Resource::Form_RecipeIPhoneModifiedServerDeleted()},
                    [&] { return onStoreThread(m_store, [&] { return m_store.getRecipeNameFromDatabase(recipe); }); });
}

SynchronizerV2::ConflictQuestion SynchronizerV2::questionFor(const ShopListData &list)
{
    return question(list,
                    {Resource::Form_ShoppingListModifiedInBothSides(),
                     Resource::Form_ShoppingListIPhoneDeletedServerModified(),
                     Resource::Form_ShoppingListIPhoneModifiedServerDeleted()},
                    [&] { return onStoreThread(m_store, [&] { return m_store.getShopListNameFromDatabase(list); }); });
}

// Tag 0 keeps this computer's side, tag 1 the server's, tag 2 (skip) changes nothing, so the record
// is asked again by the next synchronization. replace puts the server's copy in place of the local
// record, remove deletes it; both refill the shared list.
template <typename Record, typename Replace, typename Remove>
bool SynchronizerV2::answer(QList<Record> &conflicts, QList<Record> &queue, const Record &conflict, int tag,
                            Replace replace, Remove remove)
{
    // The copy comes first: the caller may pass an element of the very list the record is taken from.
    Record record = conflict;
    if (!takeRecord(conflicts, record))
        return false;
    const QString code = record.modifiedSinceSync().value_or(QString());
    if (tag == 0) {
        record.setModifiedSinceSync(code == deletedHere ? QStringLiteral("D") : QStringLiteral("M"));
        queue.append(record);
        return false;
    }
    if (tag != 1)
        return false;
    if (code != deletedThere) {
        storeWork([&] { replace(record); });
        return false;
    }
    record.setModifiedSinceSync(QStringLiteral("D"));
    const bool deleted = storeWork([&] { remove(record); });
    queue.append(record);
    return deleted;
}

bool SynchronizerV2::answerConflict(const RecipeData &recipe, int tag)
{
    return answer(
        m_recipesWithUserRequest, m_recipesToUpdateInServer, recipe, tag,
        [this](const RecipeData &record) {
            m_store.updateRecipe(record);
            m_store.updateRecipes();
        },
        [this](const RecipeData &record) {
            m_store.deleteRecipe(record);
            m_store.updateRecipes();
        });
}

bool SynchronizerV2::answerConflict(const ShopListData &list, int tag)
{
    return answer(
        m_shoppingListsWithUserRequest, m_shoppingListsToUpdateInServer, list, tag,
        [this](const ShopListData &record) {
            m_store.updateShoppingList(record);
            m_store.updateShoppingLists();
        },
        [this](const ShopListData &record) {
            m_store.deleteShoppingList(record);
            m_store.updateShoppingLists();
        });
}

} // namespace mvt
