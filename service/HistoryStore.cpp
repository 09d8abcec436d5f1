#include "service/HistoryStore.h"

#include "service/ServiceDatabase.h"

#include <algorithm>

namespace mvt {

namespace {

int earliestDay(int a, int b)
{
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    return std::min(a, b);
}

// A row of the columns "name, first_day, last_day, total, creation_day, deletion_day".
HistoryEntry entryAt(const Statement &row)
{
    HistoryEntry entry;
    entry.name = row.columnText(0);
    entry.firstPurchase = row.columnInt(1);
    entry.lastPurchase = row.columnInt(2);
    entry.purchases = row.columnInt(3);
    entry.creation = row.columnInt(4);
    entry.deletion = row.columnOptionalInt(5);
    return entry;
}

} // namespace

void HistoryStore::merge(qint64 account, const QList<HistoryEntry> &reported, const std::optional<HistoryMessageId> &id)
{
    if (id) {
        // Only the device's last message can come again: what earlier ones carried is settled.
        auto forget = m_db.statement("DELETE FROM history_receipts WHERE account = ? AND device = ? AND serial <> ?");
        ServiceDatabase::bindInt64(*forget, 1, account);
        forget->bind(2, id->device);
        forget->bind(3, id->serial);
        ServiceDatabase::run(*forget);
    }
    for (HistoryEntry entry : reported) {
        if (id && !entry.deletion && entry.purchases > 0)
            entry.purchases = unreceivedPurchases(account, *id, entry);
        merge(account, entry);
    }
}

int HistoryStore::unreceivedPurchases(qint64 account, const HistoryMessageId &id, const HistoryEntry &reported)
{
    int received = 0;
    {
        auto select = m_db.statement(
            "SELECT purchases FROM history_receipts WHERE account = ? AND device = ? AND name = ? AND serial = ?");
        ServiceDatabase::bindInt64(*select, 1, account);
        select->bind(2, id.device);
        select->bind(3, reported.name);
        select->bind(4, id.serial);
        if (select->next())
            received = select->columnInt(0);
    }
    // The device counts on from what the message carried before, so a count that grew holds the earlier one.
    auto upsert = m_db.statement(
        "INSERT INTO history_receipts(account, device, name, serial, purchases) VALUES(?, ?, ?, ?, ?) "
        "ON CONFLICT(account, device, name) DO UPDATE SET serial = excluded.serial, purchases = excluded.purchases");
    ServiceDatabase::bindInt64(*upsert, 1, account);
    upsert->bind(2, id.device);
    upsert->bind(3, reported.name);
    upsert->bind(4, id.serial);
    upsert->bind(5, std::max(received, reported.purchases));
    ServiceDatabase::run(*upsert);
    return std::max(0, reported.purchases - received);
}

void HistoryStore::merge(qint64 account, const HistoryEntry &reported)
{
    std::optional<HistoryEntry> stored = find(account, reported.name);
    if (reported.deletion) {
        // A deletion removes the name as it stood when the deleting device saw it; a name created
        // again after that day stays.
        if (stored && !stored->deletion && stored->creation <= *reported.deletion) {
            stored->deletion = reported.deletion;
            write(account, *stored);
        }
        return;
    }
    if (stored && stored->deletion && reported.creation <= *stored->deletion)
        return;
    if (!stored || stored->deletion) {
        HistoryEntry created = reported;
        created.deletion.reset();
        write(account, created);
        return;
    }
    stored->purchases += reported.purchases;
    stored->firstPurchase = earliestDay(stored->firstPurchase, reported.firstPurchase);
    stored->lastPurchase = std::max(stored->lastPurchase, reported.lastPurchase);
    stored->creation = earliestDay(stored->creation, reported.creation);
    write(account, *stored);
}

QList<HistoryEntry> HistoryStore::all(qint64 account)
{
    QList<HistoryEntry> entries;
    auto select = m_db.statement("SELECT name, first_day, last_day, total, creation_day, deletion_day FROM history "
                                 "WHERE account = ? ORDER BY name");
    ServiceDatabase::bindInt64(*select, 1, account);
    while (select->next())
        entries.append(entryAt(*select));
    return entries;
}

std::optional<HistoryEntry> HistoryStore::find(qint64 account, const QString &name)
{
    auto select = m_db.statement("SELECT name, first_day, last_day, total, creation_day, deletion_day FROM history "
                                 "WHERE account = ? AND name = ?");
    ServiceDatabase::bindInt64(*select, 1, account);
    select->bind(2, name);
    if (!select->next())
        return std::nullopt;
    return entryAt(*select);
}

void HistoryStore::write(qint64 account, const HistoryEntry &entry)
{
    auto upsert = m_db.statement(
        "INSERT INTO history(account, name, first_day, last_day, total, creation_day, deletion_day) "
        "VALUES(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(account, name) DO UPDATE SET first_day = excluded.first_day, "
        "last_day = excluded.last_day, total = excluded.total, creation_day = excluded.creation_day, "
        "deletion_day = excluded.deletion_day");
    ServiceDatabase::bindInt64(*upsert, 1, account);
    upsert->bind(2, entry.name);
    upsert->bind(3, entry.firstPurchase);
    upsert->bind(4, entry.lastPurchase);
    upsert->bind(5, entry.purchases);
    upsert->bind(6, entry.creation);
    upsert->bind(7, entry.deletion);
    ServiceDatabase::run(*upsert);
}

} // namespace mvt
