#pragma once

#include "service/RecordNode.h"

#include <QByteArray>

namespace mvt {

class ServiceDatabase;

// The recipes and shopping lists of the accounts, live or tombstoned, each with the version its
// last stored change took from the account's one counter. A live recipe also keeps the fingerprint of
// its copy and whether its owner published it: once published, it stays so through later edits until
// it is deleted. Used inside a request's transaction.
class RecordStore
{
public:
    struct State
    {
        bool exists = false;
        bool deleted = false;
        int version = 0;

        bool live() const { return exists && !deleted; }
    };

    explicit RecordStore(ServiceDatabase &db) : m_db(db) {}

    State state(qint64 account, RecordKind kind, const RecordKey &key);
    // The account's next version; the counter never goes back, so versions are unique per account.
    int nextVersion(qint64 account);

    // A stored copy that is the same as one the account shared publishes its recipe.
    void storeRecipe(qint64 account, const RecordKey &key, int version, const RecipeCopy &copy);
    void storeShopList(qint64 account, const RecordKey &key, int version, const ShopListCopy &copy);
    // A tombstone drops the published mark with the copy.
    void tombstone(qint64 account, RecordKind kind, const RecordKey &key, int version);

    // Publishes the account's live recipes whose copy has this fingerprint.
    void publish(qint64 account, const QByteArray &fingerprint);
    bool published(qint64 account, const RecordKey &key);
    // Fingerprints the live copies stored before copies had one, publishing those the account shared.
    void fingerprintOlderCopies();

    RecipeCopy recipe(qint64 account, const RecordKey &key);
    ShopListCopy shopList(qint64 account, const RecordKey &key);

private:
    void removeParts(qint64 account, RecordKind kind, const RecordKey &key);
    void fingerprint(qint64 account, const RecordKey &key, const QByteArray &fingerprint);

    ServiceDatabase &m_db;
};

} // namespace mvt
