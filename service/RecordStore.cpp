/*
 * Keeps each record as one row keyed by account, id and device, with the lists and the photo in
 * tables of their own under the same key. A store or a deletion overwrites the main row with the
 * version it is given, then clears the parts; a store writes the new parts after that. Recipes end
 * with a fingerprint, which also decides whether the row becomes published. These steps are
 * separate statements, so a caller's transaction has to hold them together.
 */
#include "service/RecordStore.h"

#include "service/RecipeFingerprint.h"
#include "service/ServiceDatabase.h"
#include "store/DatabaseError.h"

#include <utility>
#include <vector>

namespace mvt {

namespace {

// Fills the first three placeholders, so the SQL used with it must take account, rid and device in
// that order; a statement's own values start at 4.
void bindKey(Statement &statement, qint64 account, const RecordKey &key)
{
    ServiceDatabase::bindInt64(statement, 1, account);
    statement.bind(2, key.id);
    statement.bind(3, key.device);
}

} // namespace

RecordStore::State RecordStore::state(qint64 account, RecordKind kind, const RecordKey &key)
{
    // A table name cannot be a bound parameter, so each kind has its whole statement.
    auto select =
        m_db.statement(kind == RecordKind::Recipe
                           ? "SELECT deleted, version FROM recipes WHERE account = ? AND rid = ? AND device = ?"
                           : "SELECT deleted, version FROM shoplists WHERE account = ? AND rid = ? AND device = ?");
    bindKey(*select, account, key);
    // No row gives exists = false and version 0, which differs from a tombstone: that one exists,
    // is deleted and has a version.
    if (!select->next())
        return {};
    return State{true, select->columnInt(0) != 0, select->columnInt(1)};
}

int RecordStore::nextVersion(qint64 account)
{
    // Raising and reading the counter is one statement, so no other change can come between them.
    // With the counter at 7, the row becomes 8 and 8 is returned.
    auto update = m_db.statement("UPDATE accounts SET version = version + 1 WHERE id = ? RETURNING version");
    ServiceDatabase::bindInt64(*update, 1, account);
    // An update that matches no account returns no row; going on would hand out a version that was
    // never counted.
    if (!update->next())
        throw DatabaseError(QStringLiteral("no account for a version"));
    const int version = update->columnInt(0);
    ServiceDatabase::run(*update);
    return version;
}

void RecordStore::storeRecipe(qint64 account, const RecordKey &key, int version, const RecipeCopy &copy)
{
    {
        // Creates the row or overwrites the one with the same key; excluded is the row the insert
        // would have added. Setting deleted to 0 brings a tombstoned recipe back to life. The
        // published column is left out of the update on purpose of the mark: an edit keeps it,
        // while a revived tombstone starts from the 0 that tombstone() wrote.
        auto upsert = m_db.statement(
            "INSERT INTO recipes(account, rid, device, version, deleted, name, prep, comments, est_serv, "
            "est_prep_time, est_cal_serv, language, shared_date) VALUES(?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT(account, rid, device) DO UPDATE SET version = excluded.version, deleted = 0, "
            "name = excluded.name, prep = excluded.prep, comments = excluded.comments, est_serv = excluded.est_serv, "
            "est_prep_time = excluded.est_prep_time, est_cal_serv = excluded.est_cal_serv, "
            "language = excluded.language, shared_date = excluded.shared_date");
        bindKey(*upsert, account, key);
        upsert->bind(4, version);
        upsert->bind(5, copy.name);
        upsert->bind(6, copy.preparation);
        upsert->bind(7, copy.comments);
        upsert->bind(8, copy.estimatedServing);
        upsert->bind(9, copy.estimatedPreparationTime);
        upsert->bind(10, copy.estimatedCaloriesServing);
        upsert->bind(11, copy.language);
        upsert->bind(12, copy.sharedDate);
        ServiceDatabase::run(*upsert);
    }
    // The old parts must go before the new ones are written. Otherwise a recipe cut from five
    // ingredients to three would keep the old rows at positions 3 and 4.
    removeParts(account, RecordKind::Recipe, key);
    // A recipe without a photo has no photo row, and recipe() then leaves the photo empty.
    if (!copy.photo.isEmpty()) {
        auto photo = m_db.statement("INSERT INTO recipe_photos(account, rid, device, photo) VALUES(?, ?, ?, ?)");
        bindKey(*photo, account, key);
        ServiceDatabase::bindBlob(*photo, 4, copy.photo);
        ServiceDatabase::run(*photo);
    }
    auto ingredient = m_db.statement(
        "INSERT INTO recipe_ingredients(account, rid, device, position, name, qty) VALUES(?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < copy.ingredients.size(); ++i) {
        bindKey(*ingredient, account, key);
        // The index is stored because rows have no order of their own; recipe() sorts by it to
        // give the list back as it came.
        ingredient->bind(4, i);
        ingredient->bind(5, copy.ingredients.at(i).name);
        ingredient->bind(6, copy.ingredients.at(i).quantity);
        ServiceDatabase::run(*ingredient);
        // The one statement serves the whole list, and SQLite takes new bindings only after a
        // reset.
        ingredient->reset();
    }
    auto category =
        m_db.statement("INSERT INTO recipe_categories(account, rid, device, position, name) VALUES(?, ?, ?, ?, ?)");
    for (int i = 0; i < copy.categories.size(); ++i) {
        bindKey(*category, account, key);
        category->bind(4, i);
        category->bind(5, copy.categories.at(i));
        ServiceDatabase::run(*category);
        category->reset();
    }
    // This updates the row written above, so it has to follow the upsert. It also replaces the
    // fingerprint of the former copy, which the upsert leaves in place.
    fingerprint(account, key, RecipeFingerprint::of(copy));
}

void RecordStore::storeShopList(qint64 account, const RecordKey &key, int version, const ShopListCopy &copy)
{
    {
        // Works as in storeRecipe(), but a list has neither fingerprint nor published mark, so
        // nothing follows the items.
        auto upsert = m_db.statement(
            "INSERT INTO shoplists(account, rid, device, version, deleted, name, comments) VALUES(?, ?, ?, ?, 0, ?, ?) "
            "ON CONFLICT(account, rid, device) DO UPDATE SET version = excluded.version, deleted = 0, "
            "name = excluded.name, comments = excluded.comments");
        bindKey(*upsert, account, key);
        upsert->bind(4, version);
        upsert->bind(5, copy.name);
        upsert->bind(6, copy.comments);
        ServiceDatabase::run(*upsert);
    }
    removeParts(account, RecordKind::ShopList, key);
    auto item = m_db.statement(
        "INSERT INTO shoplist_items(account, rid, device, position, name, qty, completed) VALUES(?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < copy.items.size(); ++i) {
        bindKey(*item, account, key);
        item->bind(4, i);
        item->bind(5, copy.items.at(i).name);
        item->bind(6, copy.items.at(i).quantity);
        item->bind(7, copy.items.at(i).completed ? 1 : 0);
        ServiceDatabase::run(*item);
        item->reset();
    }
}

void RecordStore::tombstone(qint64 account, RecordKind kind, const RecordKey &key, int version)
{
    {
        // Inserts when there is no row yet, so deleting a record the store has never held still
        // leaves a tombstone with its version. On an existing row the texts are emptied. A recipe
        // also loses its fingerprint and mark, so publish() cannot find it and a later revival
        // does not inherit the mark.
        auto update = m_db.statement(
            kind == RecordKind::Recipe
                ? "INSERT INTO recipes(account, rid, device, version, deleted) VALUES(?, ?, ?, ?, 1) "
                  "ON CONFLICT(account, rid, device) DO UPDATE SET version = excluded.version, deleted = 1, "
                  "name = '', prep = '', comments = '', est_serv = '', est_prep_time = '', est_cal_serv = '', "
                  "language = '', shared_date = '', fingerprint = NULL, published = 0"
                : "INSERT INTO shoplists(account, rid, device, version, deleted) VALUES(?, ?, ?, ?, 1) "
                  "ON CONFLICT(account, rid, device) DO UPDATE SET version = excluded.version, deleted = 1, "
                  "name = '', comments = ''");
        bindKey(*update, account, key);
        update->bind(4, version);
        ServiceDatabase::run(*update);
    }
    // The parts have no deleted flag of their own, so their rows are removed outright.
    removeParts(account, kind, key);
}

// A tombstone keeps no fingerprint, so the look-up stays on the fingerprints' index.
void RecordStore::publish(qint64 account, const QByteArray &fingerprint)
{
    // The match is on content and not on a key: if the account holds the same recipe under two
    // keys, both are published.
    auto update = m_db.statement("UPDATE recipes SET published = 1 WHERE account = ? AND fingerprint = ?");
    ServiceDatabase::bindInt64(*update, 1, account);
    ServiceDatabase::bindBlob(*update, 2, fingerprint);
    ServiceDatabase::run(*update);
}

bool RecordStore::published(qint64 account, const RecordKey &key)
{
    // A missing, a tombstoned and an unpublished recipe all give false.
    auto select = m_db.statement(
        "SELECT 1 FROM recipes WHERE account = ? AND rid = ? AND device = ? AND deleted = 0 AND published = 1");
    bindKey(*select, account, key);
    return select->next();
}

void RecordStore::fingerprintOlderCopies()
{
    // The keys are gathered before anything is updated, because fingerprint() changes the very
    // column this query selects on.
    std::vector<std::pair<qint64, RecordKey>> older;
    {
        auto select =
            m_db.statement("SELECT account, rid, device FROM recipes WHERE deleted = 0 AND fingerprint IS NULL");
        while (select->next())
            older.emplace_back(ServiceDatabase::columnInt64(*select, 0),
                               RecordKey{select->columnInt(1), select->columnText(2)});
    }
    // The copy is read back from the tables and digested as storeRecipe() does. The row then has a
    // fingerprint, so a second run passes it by.
    for (const auto &[account, key] : older)
        fingerprint(account, key, RecipeFingerprint::of(recipe(account, key)));
}

// Gathers the copy from four tables. It does not look at the deleted flag, and a key without a row
// gives empty fields and no error, so state() is what tells whether there is a live recipe.
RecipeCopy RecordStore::recipe(qint64 account, const RecordKey &key)
{
    RecipeCopy copy;
    {
        auto select = m_db.statement("SELECT name, prep, comments, est_serv, est_prep_time, est_cal_serv, language, "
                                     "shared_date FROM recipes WHERE account = ? AND rid = ? AND device = ?");
        bindKey(*select, account, key);
        if (select->next()) {
            copy.name = select->columnText(0);
            copy.preparation = select->columnText(1);
            copy.comments = select->columnText(2);
            copy.estimatedServing = select->columnText(3);
            copy.estimatedPreparationTime = select->columnText(4);
            copy.estimatedCaloriesServing = select->columnText(5);
            copy.language = select->columnText(6);
            copy.sharedDate = select->columnText(7);
        }
    }
    {
        auto select = m_db.statement("SELECT photo FROM recipe_photos WHERE account = ? AND rid = ? AND device = ?");
        bindKey(*select, account, key);
        if (select->next())
            copy.photo = ServiceDatabase::columnBlob(*select, 0);
    }
    {
        auto select = m_db.statement("SELECT name, qty FROM recipe_ingredients WHERE account = ? AND rid = ? AND "
                                     "device = ? ORDER BY position");
        bindKey(*select, account, key);
        while (select->next())
            copy.ingredients.append({select->columnText(0), select->columnText(1)});
    }
    auto select = m_db.statement(
        "SELECT name FROM recipe_categories WHERE account = ? AND rid = ? AND device = ? ORDER BY position");
    bindKey(*select, account, key);
    while (select->next())
        copy.categories.append(select->columnText(0));
    return copy;
}

// Like recipe(), gives an empty copy for a key without a row and does not look at the deleted
// flag.
ShopListCopy RecordStore::shopList(qint64 account, const RecordKey &key)
{
    ShopListCopy copy;
    {
        auto select =
            m_db.statement("SELECT name, comments FROM shoplists WHERE account = ? AND rid = ? AND device = ?");
        bindKey(*select, account, key);
        if (select->next()) {
            copy.name = select->columnText(0);
            copy.comments = select->columnText(1);
        }
    }
    auto select = m_db.statement("SELECT name, qty, completed FROM shoplist_items WHERE account = ? AND rid = ? AND "
                                 "device = ? ORDER BY position");
    bindKey(*select, account, key);
    while (select->next())
        copy.items.append({select->columnText(0), select->columnText(1), select->columnInt(2) != 0});
    return copy;
}

// The mark is kept from the copies before: what its owner published stays published when it changes.
void RecordStore::fingerprint(qint64 account, const RecordKey &key, const QByteArray &fingerprint)
{
    // Numbered placeholders let the account and the fingerprint be bound once and used in several
    // places; 1 to 3 are in the order bindKey() fills. The mark can go from 0 to 1 here but not
    // back: a published recipe stays at 1 whatever the new fingerprint, and an unpublished one
    // turns to 1 if the account has a shared recipe with that fingerprint.
    auto update = m_db.statement(
        "UPDATE recipes SET fingerprint = ?4, published = published OR EXISTS(SELECT 1 FROM shared_recipes s "
        "WHERE s.account = ?1 AND s.fingerprint = ?4) WHERE account = ?1 AND rid = ?2 AND device = ?3");
    bindKey(*update, account, key);
    ServiceDatabase::bindBlob(*update, 4, fingerprint);
    ServiceDatabase::run(*update);
}

void RecordStore::removeParts(qint64 account, RecordKind kind, const RecordKey &key)
{
    if (kind == RecordKind::Recipe) {
        // The main row is left alone, since both callers have just written it.
        for (const char *sql : {"DELETE FROM recipe_ingredients WHERE account = ? AND rid = ? AND device = ?",
                                "DELETE FROM recipe_categories WHERE account = ? AND rid = ? AND device = ?",
                                "DELETE FROM recipe_photos WHERE account = ? AND rid = ? AND device = ?"}) {
            auto remove = m_db.statement(sql);
            bindKey(*remove, account, key);
            ServiceDatabase::run(*remove);
        }
        return;
    }
    auto remove = m_db.statement("DELETE FROM shoplist_items WHERE account = ? AND rid = ? AND device = ?");
    bindKey(*remove, account, key);
    ServiceDatabase::run(*remove);
}

} // namespace mvt
