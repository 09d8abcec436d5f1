#pragma once

#include "store/LocalStore.h"
#include "store/RecipeData.h"
#include "store/ShopListData.h"
#include "sync/WSClient.h"
#include "sync/WSResponse.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mvt {

class Recipe;
class ResponseParser;
class SyncDataBuilderV2;

// The sync engine: one synchronization of recipes, shopping lists and purchase history, one step per
// call. The synchronization screen drives it on the main thread; the recipe screen's mail upload
// drives it from a worker thread. Every operation may be called from either: store work (collecting,
// building complete records, applying replies, reading the options row) is handed to the store's
// thread and waited for, while the call to the service runs on the caller's thread. The caller never
// touches the store or the shared lists itself, and the store's thread never waits for the caller.
//
// After each sending operation the caller reads response(): absent, or a WSResponse whose success
// tells whether the run may go on. A store failure while applying a reply also ends up there, as a
// failed response carrying the database's text.
class SynchronizerV2
{
public:
    // Scopes: 0 recipes and shopping lists with the purchase history, 1 recipes only, 2 shopping lists
    // with the history; 3 (the scope at creation) collects nothing.
    static constexpr unsigned kScopeAll = 0;
    static constexpr unsigned kScopeRecipes = 1;
    static constexpr unsigned kScopeShoppingLists = 2;
    static constexpr unsigned kScopeNone = 3;

    // A conflict as the prompt shows it: the message and the texts of the first two answers.
    struct ConflictQuestion
    {
        QString message;
        QString option1;
        QString option2;
    };

    // The call to the service for one message (the value of "syncData").
    using Transport = std::function<WSResponse(const QString &message)>;

    SynchronizerV2(LocalStore &store, SyncDataBuilderV2 &builder, WSClient::OptionsProvider options,
                   const QString &appId, const QString &appVersion);

    // The service through a new WSClient for every call, with the options row read afresh.
    WSResponse postToService(const QString &message);
    // Another transport, such as one that times each exchange around postToService; empty restores it.
    void setTransport(Transport transport) { m_transport = std::move(transport); }

    unsigned syncOption() const { return m_syncOption; }
    void setSyncOption(unsigned syncOption) { m_syncOption = syncOption; }
    // The parser replies are read with; not owned.
    ResponseParser *p() const { return m_p; }
    void setP(ResponseParser *parser) { m_p = parser; }

    // Appends the basic node of every local record and tombstone of the scope's kinds and, with
    // shopping lists in the scope, captures the history message and the counts it carries.
    void collectIphoneData();
    // The recipe's one basic node, from its stored row, becomes the whole of iphoneRecipes (the upload
    // of one recipe).
    void collectRecipeData(const Recipe &recipe);

    // Sends one phase-1 message; a successful reply is parsed and its Remain counts taken over. A Remain
    // that is not a count of records makes the reply unreadable, and a record that an earlier reply of
    // the run brought is left out.
    void synchronizePhase1(const QString &body);
    // Asks for the server's next page of recipes (kScopeRecipes) or shopping lists (kScopeShoppingLists).
    // A service that keeps counting records still to come while its pages bring none new would be asked
    // forever: the kEmptyPagesAllowed-th such page of a kind is taken as an unreadable reply.
    void synchronizeServerPage(unsigned kind);
    static constexpr int kEmptyPagesAllowed = 3;
    // Sends the history message captured by collectIphoneData; its answer, once applied by
    // processResponsePhase1, settles the purchases and deleted names the message carried.
    void synchronizeHistory();
    // Applies the parsed phase-1 reply: deletions, server copies, the upload queues and the conflict
    // lists, then the history; refills recipes and shoppingLists.
    void processResponsePhase1();
    // Phase 2 with the calling thread's cancellation tested before sending and before applying.
    void synchronizeB();
    void synchronizePhase2();
    void processResponsePhase2();
    WSResponse sendSyncMessage(const QString &body, int phase);
    void processResponse(const QByteArray &reply);
    // Sends the end-of-session message (its reply is not looked at) and forgets the session.
    void endSession();
    // Drops the last reply and sets both Remain counts back to -1 (and forgets the empty pages and the
    // records received: the run is over).
    void resetResponse();
    // Empties the collected nodes, the conflict lists and the upload queues: a run that ends early
    // leaves its records modified, so the next run's first messages carry them again.
    void cleanIphoneData();

    // The prompt's texts for a conflict ("MM", "DM" or "MD"); the record's name is an argument of the
    // catalogue text, never a format.
    ConflictQuestion questionFor(const RecipeData &recipe);
    ConflictQuestion questionFor(const ShopListData &list);
    // Applies the answer of tag 0, 1 or 2 to a conflict and takes it off its conflict list. True when
    // the answer deleted the record here.
    bool answerConflict(const RecipeData &recipe, int tag);
    bool answerConflict(const ShopListData &list, int tag);

    const std::optional<WSResponse> &response() const { return m_response; }
    const QString &sessionId() const { return m_sessionId; }
    int remainRecipes() const { return m_remainRecipes; }
    int remainShoppingLists() const { return m_remainShoppingLists; }
    QStringList &iphoneRecipes() { return m_iphoneRecipes; }
    QStringList &iphoneShoppingLists() { return m_iphoneShoppingLists; }
    const QString &iphoneShoppingListHistory() const { return m_iphoneShoppingListHistory; }
    QList<RecipeData> &recipesWithUserRequest() { return m_recipesWithUserRequest; }
    QList<ShopListData> &shoppingListsWithUserRequest() { return m_shoppingListsWithUserRequest; }
    QList<RecipeData> &recipesToUpdateInServer() { return m_recipesToUpdateInServer; }
    QList<ShopListData> &shoppingListsToUpdateInServer() { return m_shoppingListsToUpdateInServer; }

private:
    // Runs store work on the store's thread; a database failure becomes the failed response.
    bool storeWork(const std::function<void()> &work);
    bool applyReply(const std::function<void()> &apply);
    WSResponse post(const QString &message) { return m_transport ? m_transport(message) : postToService(message); }
    void clearParsedRecords();
    // Takes the reply's conflicts "MM" whose server copy is the one this computer would send: that is
    // its own upload, stored while the answer to it was lost, and it is accepted as that version.
    void acceptOwnCopies();
    bool takeRemainders();
    void dropRecordsReceivedBefore();
    void applyHistory();
    QString phase2Body();
    template <typename Record, typename Replace, typename Remove>
    bool answer(QList<Record> &conflicts, QList<Record> &queue, const Record &conflict, int tag, Replace replace,
                Remove remove);

    LocalStore &m_store;
    SyncDataBuilderV2 &m_builder;
    WSClient::OptionsProvider m_options;
    QString m_appId;
    QString m_appVersion;
    Transport m_transport;

    unsigned m_syncOption = kScopeNone;
    QStringList m_iphoneRecipes;
    QStringList m_iphoneShoppingLists;
    QString m_iphoneShoppingListHistory;
    LocalStore::SentHistory m_sentHistory;
    // Set once the history message has been answered, until its answer is applied.
    bool m_historyAnswered = false;
    QString m_sessionId;
    QList<RecipeData> m_recipesWithUserRequest;
    QList<ShopListData> m_shoppingListsWithUserRequest;
    QList<RecipeData> m_recipesToUpdateInServer;
    QList<ShopListData> m_shoppingListsToUpdateInServer;
    ResponseParser *m_p = nullptr;
    std::optional<WSResponse> m_response;
    int m_remainRecipes = -1;
    int m_remainShoppingLists = -1;
    int m_emptyRecipePages = 0;
    int m_emptyShoppingListPages = 0;
    // The keys of the records the run's phase-1 replies have brought, by kind.
    QSet<QString> m_receivedRecipes;
    QSet<QString> m_receivedShoppingLists;
};

} // namespace mvt
