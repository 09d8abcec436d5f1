#include "service/HistoryStore.h"

#include "service/RecordStore.h"
#include "service/ServiceDatabase.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace mvt {

namespace {

// A day of 0 means none, so a plain minimum would let it win: 0 and 20240105 give 20240105 here,
// and two zeros give 0.
int earliestDay(int a, int b)
{
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    return std::min(a, b);
}

// A row of the columns "name, first_day, last_day, total, creation_day, deletion_day, version".
HistoryEntry entryAt(const Statement &row)
{
    HistoryEntry entry;
    entry.name = row.columnText(0);
    entry.firstPurchase = row.columnInt(1);
    entry.lastPurchase = row.columnInt(2);
    entry.purchases = row.columnInt(3);
    entry.creation = row.columnInt(4);
    entry.deletion = row.columnOptionalInt(5);
    entry.version = row.columnInt(6);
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

// A device that received the name says which version it received: its deletion removes that name
// (or an older one) whatever the calendars of the devices say, while a name made again since has a
// later version and stays; its report of a name deleted since is stale. A name the device made itself
// (version 0) is newer than anything it heard of. Without a received version, the days decide.
void HistoryStore::merge(qint64 account, const HistoryEntry &reported)
{
    std::optional<HistoryEntry> stored = find(account, reported.name);
    const bool received = reported.version.value_or(0) > 0;
    if (reported.deletion) {
        if (!stored || stored->deletion)
            return;
        const bool covered =
            received ? stored->version.value_or(0) <= *reported.version : stored->creation <= *reported.deletion;
        if (covered) {
            stored->deletion = reported.deletion;
            write(account, *stored);
        }
        return;
    }
    if (stored && stored->deletion && (reported.version ? received : reported.creation <= *stored->deletion))
        return;
    if (!stored || stored->deletion) {
        HistoryEntry created = reported;
        created.deletion.reset();
        created.version = RecordStore(m_db).nextVersion(account);
        write(account, created);
        return;
    }
    stored->purchases += reported.purchases;
    stored->firstPurchase = earliestDay(stored->firstPurchase, reported.firstPurchase);
    stored->lastPurchase = std::max(stored->lastPurchase, reported.lastPurchase);
    stored->creation = earliestDay(stored->creation, reported.creation);
    write(account, *stored);
}

void HistoryStore::numberOlderNames()
{
    std::vector<std::pair<qint64, QString>> older;
    {
        auto select = m_db.statement("SELECT account, name FROM history WHERE version = 0 ORDER BY account, name");
        while (select->next())
            older.emplace_back(ServiceDatabase::columnInt64(*select, 0), select->columnText(1));
    }
    RecordStore records(m_db);
    auto update = m_db.statement("UPDATE history SET version = ? WHERE account = ? AND name = ?");
    for (const auto &[account, name] : older) {
        update->bind(1, records.nextVersion(account));
        ServiceDatabase::bindInt64(*update, 2, account);
        update->bind(3, name);
        ServiceDatabase::run(*update);
        update->reset();
    }
}

QList<HistoryEntry> HistoryStore::all(qint64 account)
{
    QList<HistoryEntry> entries;
    auto select =
        m_db.statement("SELECT name, first_day, last_day, total, creation_day, deletion_day, version FROM history "
                       "WHERE account = ? ORDER BY name");
    ServiceDatabase::bindInt64(*select, 1, account);
    while (select->next())
        entries.append(entryAt(*select));
    return entries;
}

std::optional<HistoryEntry> HistoryStore::find(qint64 account, const QString &name)
{
    auto select =
        m_db.statement("SELECT name, first_day, last_day, total, creation_day, deletion_day, version FROM history "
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
        "INSERT INTO history(account, name, first_day, last_day, total, creation_day, deletion_day, version) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(account, name) DO UPDATE SET first_day = excluded.first_day, "
        "last_day = excluded.last_day, total = excluded.total, creation_day = excluded.creation_day, "
        "deletion_day = excluded.deletion_day, version = excluded.version");
    ServiceDatabase::bindInt64(*upsert, 1, account);
    upsert->bind(2, entry.name);
    upsert->bind(3, entry.firstPurchase);
    upsert->bind(4, entry.lastPurchase);
    upsert->bind(5, entry.purchases);
    upsert->bind(6, entry.creation);
    upsert->bind(7, entry.deletion);
    upsert->bind(8, entry.version.value_or(0));
    ServiceDatabase::run(*upsert);
}

} // namespace mvt
