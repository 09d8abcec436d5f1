#include "sync/SynchronizerV2.h"

#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/Recipe.h"
#include "store/StoreThread.h"
#include "sync/MorvanteloWebServices.h"
#include "sync/ResponseParser.h"
#include "sync/SyncDataBuilderV2.h"
#include "sync/WebServices.h"

namespace mvt {

namespace {

bool isConflict(const QString &status)
{
    return status == QLatin1String("MM") || status == QLatin1String("DM") || status == QLatin1String("MD");
}

// A phase-1 reply's records, from its end to its start: conflicts wait for the user, "M" waits for
// the upload, "D" is deleted here and "MS" puts the server's copy in place of the local record.
template <typename Record, typename Remove, typename Replace>
void applyPhase1Records(QList<Record> &records, QList<Record> &conflicts, QList<Record> &queue, Remove remove,
                        Replace replace)
{
    while (!records.isEmpty()) {
        Record record = records.takeLast();
        const QString status = record.modifiedSinceSync().value_or(QString());
        if (isConflict(status))
            conflicts.append(std::move(record));
        else if (status == QLatin1String("D"))
            remove(record);
        else if (status == QLatin1String("M"))
            queue.append(std::move(record));
        else if (status == QLatin1String("MS"))
            replace(record);
    }
}

// A phase-2 reply's records: "D" is deleted here, "M" was stored with the version it carries.
template <typename Record, typename Remove, typename Commit>
void applyPhase2Records(QList<Record> &records, Remove remove, Commit commit)
{
    while (!records.isEmpty()) {
        const Record record = records.takeLast();
        const QString status = record.modifiedSinceSync().value_or(QString());
        if (status == QLatin1String("D"))
            remove(record);
        else if (status == QLatin1String("M"))
            commit(record);
    }
}

// A record of this computer that would take the id counter too near its end is dropped, as records
// with malformed keys are: the rows made after it would get ids past the highest a row may hold.
template <typename Record> void dropRecordsWithoutRoom(QList<Record> &records, LocalStore &store, const char *element)
{
    records.removeIf([&](const Record &record) {
        if (store.leavesRoomForNewIds(record.primaryKey(), record.deviceId()))
            return false;
        qWarning("Reply record <%s> dropped: its Id \"%d,%s\" would leave too few ids for new rows", element,
                 record.primaryKey(), qPrintable(record.deviceId()));
        return true;
    });
}

// Records whose key is among those received are left out; the others are received from now on.
template <typename Record> void dropReceived(QList<Record> &records, QSet<QString> &received, const char *element)
{
    records.removeIf([&](const Record &record) {
        const QString key = QString::number(record.primaryKey()) + QLatin1Char(',') + record.deviceId();
        if (!received.contains(key)) {
            received.insert(key);
            return false;
        }
        qWarning("Reply record <%s> dropped: \"%s\" came in an earlier reply of this run", element, qPrintable(key));
        return true;
    });
}

} // namespace

SynchronizerV2::SynchronizerV2(LocalStore &store, SyncDataBuilderV2 &builder, WSClient::OptionsProvider options,
                               const QString &appId, const QString &appVersion)
    : m_store(store), m_builder(builder), m_options(std::move(options)), m_appId(appId), m_appVersion(appVersion)
{}

bool SynchronizerV2::storeWork(const std::function<void()> &work)
{
    try {
        onStoreThread(m_store, work);
        return true;
    } catch (const DatabaseError &error) {
        qWarning("Synchronization stopped: %s", qPrintable(error.text()));
        m_response = WSResponse(false, QString(), error.userText(), QString());
        clearParsedRecords();
        return false;
    }
}

void SynchronizerV2::collectIphoneData()
{
    const bool recipes = m_syncOption == kScopeAll || m_syncOption == kScopeRecipes;
    const bool lists = m_syncOption == kScopeAll || m_syncOption == kScopeShoppingLists;
    storeWork([&] {
        if (recipes)
            m_iphoneRecipes += m_builder.buildBasicData(QStringLiteral("Recipe"));
        if (lists) {
            m_iphoneShoppingLists += m_builder.buildBasicData(QStringLiteral("ShoppingList"));
            // The counts are read with the text, so what the message carries is exactly what is settled.
            m_store.numberHistoryMessage();
            m_iphoneShoppingListHistory = m_builder.buildShopListHistoryData();
            m_sentHistory = m_store.historySinceSync();
        }
    });
}

// The node is made from the recipe's stored row: a record that was unloaded holds no version, and a
// node with version 0 would make the service see a conflict where there is none.
void SynchronizerV2::collectRecipeData(const Recipe &recipe)
{
    storeWork([&] {
        Recipe stored(recipe.primaryKey(), m_store.database(), recipe.deviceId());
        stored.loadData();
        m_iphoneRecipes = m_builder.buildBasicRecipeData(stored);
    });
}

WSResponse SynchronizerV2::sendSyncMessage(const QString &body, int phase)
{
    const QString tag = QStringLiteral("SyncPhase") + QString::number(phase);
    // Built by concatenation, so nothing in the body is ever read as a placeholder.
    const QString message = QLatin1Char('<') + tag + QLatin1String(" SessionID=\"") + m_sessionId +
                            QLatin1String("\">") + body + QLatin1String("</") + tag + QLatin1Char('>');
    return post(message);
}

// The options row is re-read for every call, on the store's thread.
WSResponse SynchronizerV2::postToService(const QString &message)
{
    WSClient client([this] { return m_options ? onStoreThread(m_store, m_options) : WSClientOptions(); }, m_appId,
                    m_appVersion);
    return client.callMorvanteloWebService(MorvanteloWebServices::syncService, message);
}

void SynchronizerV2::clearParsedRecords()
{
    if (!m_p)
        return;
    m_p->recipes().clear();
    m_p->shoppingLists().clear();
    m_p->shoppingListHistoryItems().clear();
}

// Each reply's records are its own: what an earlier reply left unapplied is never applied with it.
void SynchronizerV2::processResponse(const QByteArray &reply)
{
    clearParsedRecords();
    if (!m_p || reply.isEmpty())
        return;
    m_p->parseResponse(reply);
    storeWork([&] {
        dropRecordsWithoutRoom(m_p->recipes(), m_store, "recipe");
        dropRecordsWithoutRoom(m_p->shoppingLists(), m_store, "shoplist");
    });
}

// The session is taken from the first reply that is read, applied or not, so no message of the run
// opens a second session on the service.
void SynchronizerV2::synchronizePhase1(const QString &body)
{
    m_response = sendSyncMessage(body, 1);
    if (!m_response->success())
        return;
    processResponse(m_response->getResponseAsData());
    if (!m_p)
        return;
    if (m_sessionId.isEmpty())
        m_sessionId = m_p->sessionId();
    if (!takeRemainders()) {
        clearParsedRecords();
        m_response = WSResponse::unreadable();
        return;
    }
    dropRecordsReceivedBefore();
}

// A negative or broken count would keep the page requests going with no end in sight.
bool SynchronizerV2::takeRemainders()
{
    const auto take = [](const QString &text, int &remain, const char *element) {
        if (text.isEmpty())
            return true;
        const std::optional<int> count = ResponseParser::remainCount(text);
        if (!count) {
            qWarning("Reply refused: the Remain of <%s> is \"%s\", not a count of records", element,
                     qPrintable(text.left(40)));
            return false;
        }
        remain = *count;
        return true;
    };
    return take(m_p->remainRecipes(), m_remainRecipes, "recipes") &&
           take(m_p->remainShoppingLists(), m_remainShoppingLists, "shoplists");
}

// A service that sends a record again would have it stored anew, with fresh ids for its ingredients
// or items, at every page.
void SynchronizerV2::dropRecordsReceivedBefore()
{
    dropReceived(m_p->recipes(), m_receivedRecipes, "recipe");
    dropReceived(m_p->shoppingLists(), m_receivedShoppingLists, "shoplist");
}

void SynchronizerV2::synchronizeServerPage(unsigned kind)
{
    const bool recipes = kind == kScopeRecipes;
    synchronizePhase1(recipes ? QStringLiteral("<Recipes ItemsToTransfer='1'/>")
                              : QStringLiteral("<ShopLists ItemsToTransfer='1'/>"));
    if (!m_response->success() || !m_p)
        return;
    const bool empty = recipes ? m_p->recipes().isEmpty() : m_p->shoppingLists().isEmpty();
    const int remain = recipes ? m_remainRecipes : m_remainShoppingLists;
    int &emptyPages = recipes ? m_emptyRecipePages : m_emptyShoppingListPages;
    if (!empty || remain <= 0 || ++emptyPages < kEmptyPagesAllowed)
        return;
    qWarning("The service sent no record new to this run in %d pages of %s while it counted %d still to come",
             emptyPages, recipes ? "recipes" : "shopping lists", remain);
    clearParsedRecords();
    m_response = WSResponse::unreadable();
}

void SynchronizerV2::synchronizeHistory()
{
    m_historyAnswered = false;
    if (m_iphoneShoppingListHistory.isEmpty())
        return;
    synchronizePhase1(m_iphoneShoppingListHistory);
    m_historyAnswered = m_response->success();
}

// The purchases and deleted names the history message carried are settled only with the answer to
// that message; history items of any other reply leave them alone.
void SynchronizerV2::applyHistory()
{
    QList<ItemHistoryData> &items = m_p->shoppingListHistoryItems();
    if (m_historyAnswered) {
        m_store.applyHistoryReply(items, m_sentHistory);
        m_historyAnswered = false;
        m_sentHistory = LocalStore::SentHistory();
    } else if (!items.isEmpty()) {
        m_store.applyHistoryReply(items, LocalStore::SentHistory());
    }
    items.clear();
}

// A reply is applied in one transaction, each record in a savepoint of its own: a record that fails
// leaves nothing of itself, the records before it stay, and the disk is flushed once per reply rather
// than once per record.
bool SynchronizerV2::applyReply(const std::function<void()> &apply)
{
    return storeWork([&] {
        std::optional<DatabaseError> failure;
        m_store.database().inTransaction([&] {
            try {
                apply();
            } catch (const DatabaseError &error) {
                failure = error;
            }
        });
        if (failure)
            throw *failure;
    });
}

void SynchronizerV2::processResponsePhase1()
{
    if (!m_p)
        return;
    if (m_sessionId.isEmpty())
        m_sessionId = m_p->sessionId();
    applyReply([&] {
        acceptOwnCopies();
        applyPhase1Records(
            m_p->recipes(), m_recipesWithUserRequest, m_recipesToUpdateInServer,
            [&](const RecipeData &record) { m_store.deleteRecipe(record); },
            [&](const RecipeData &record) { m_store.updateRecipe(record); });
        m_store.updateRecipes();
        applyPhase1Records(
            m_p->shoppingLists(), m_shoppingListsWithUserRequest, m_shoppingListsToUpdateInServer,
            [&](const ShopListData &record) { m_store.deleteShoppingList(record); },
            [&](const ShopListData &record) { m_store.updateShoppingList(record); });
        m_store.updateShoppingLists();
        applyHistory();
    });
}

void SynchronizerV2::synchronizeB()
{
    if (WebServices::isCallCancelled())
        return;
    synchronizePhase2();
    if (WebServices::isCallCancelled() || !m_response || !m_response->success())
        return;
    processResponsePhase2();
}

QString SynchronizerV2::phase2Body()
{
    QString recipes;
    while (!m_recipesToUpdateInServer.isEmpty())
        recipes += m_builder.buildCompleteRecipeData(m_recipesToUpdateInServer.takeLast());
    QString lists;
    while (!m_shoppingListsToUpdateInServer.isEmpty())
        lists += m_builder.buildCompleteShopListData(m_shoppingListsToUpdateInServer.takeLast());
    QString body;
    if (!recipes.isEmpty())
        body += QLatin1String("<Recipes>") + recipes + QLatin1String("</Recipes>");
    if (!lists.isEmpty())
        body += QLatin1String("<ShopLists>") + lists + QLatin1String("</ShopLists>");
    return body;
}

void SynchronizerV2::synchronizePhase2()
{
    QString body;
    if (!storeWork([&] { body = phase2Body(); }))
        return;
    m_response = sendSyncMessage(body, 2);
    if (m_response->success())
        processResponse(m_response->getResponseAsData());
}

void SynchronizerV2::processResponsePhase2()
{
    if (!m_p)
        return;
    applyReply([&] {
        applyPhase2Records(
            m_p->recipes(), [&](const RecipeData &record) { m_store.deleteRecipe(record); },
            [&](const RecipeData &record) { m_store.commitRecipeSync(record); });
        m_store.updateRecipes();
        applyPhase2Records(
            m_p->shoppingLists(), [&](const ShopListData &record) { m_store.deleteShoppingList(record); },
            [&](const ShopListData &record) { m_store.commitShopListSync(record); });
        m_store.updateShoppingLists();
    });
}

void SynchronizerV2::endSession()
{
    post(QLatin1String("<SyncPhase1 SessionID=\"") + m_sessionId + QLatin1String("\"/>"));
    m_sessionId.clear();
    resetResponse();
}

void SynchronizerV2::resetResponse()
{
    m_response.reset();
    m_remainRecipes = -1;
    m_remainShoppingLists = -1;
    m_emptyRecipePages = 0;
    m_emptyShoppingListPages = 0;
    m_receivedRecipes.clear();
    m_receivedShoppingLists.clear();
    if (m_p)
        m_p->resetParser();
}

void SynchronizerV2::cleanIphoneData()
{
    m_iphoneRecipes.clear();
    m_recipesWithUserRequest.clear();
    m_iphoneShoppingLists.clear();
    m_shoppingListsWithUserRequest.clear();
    m_recipesToUpdateInServer.clear();
    m_shoppingListsToUpdateInServer.clear();
    m_historyAnswered = false;
    m_sentHistory = LocalStore::SentHistory();
}

} // namespace mvt
