#pragma once

#include "service/RecordNode.h"

namespace mvt {

class ServiceDatabase;

// The recipes and shopping lists of the accounts, live or tombstoned, each with the version its
// last stored change took from the account's one counter. Used inside a request's transaction.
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

    void storeRecipe(qint64 account, const RecordKey &key, int version, const RecipeCopy &copy);
    void storeShopList(qint64 account, const RecordKey &key, int version, const ShopListCopy &copy);
    void tombstone(qint64 account, RecordKind kind, const RecordKey &key, int version);

    RecipeCopy recipe(qint64 account, const RecordKey &key);
    ShopListCopy shopList(qint64 account, const RecordKey &key);

private:
    void removeParts(qint64 account, RecordKind kind, const RecordKey &key);

    ServiceDatabase &m_db;
};

} // namespace mvt
