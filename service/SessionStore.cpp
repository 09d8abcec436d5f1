/*
 * Keeps synchronization sessions in SQLite tables: the session row, the records a session has
 * seen, the kinds whose paging has begun, and the queue of records still to send. open() makes the
 * row, and use() checks it and renews its idle time. startPaging() fills the queue once per kind,
 * queued() reads from its front, and dequeue() moves a record from the queue to the seen ones.
 * None of the methods opens a transaction, so only the caller's holds several steps together.
 */
#include "service/SessionStore.h"

#include "service/ServiceDatabase.h"

#include <QRandomGenerator>

#include <sqlite3.h>

namespace mvt {

QString SessionStore::open(qint64 account, qint64 now)
{
    // Old sessions of all accounts are swept only when a new one is opened; until then an idle row
    // stays, unless use() meets it first.
    removeExpired(now);
    quint32 bits[4];
    QRandomGenerator::system()->fillRange(bits);
    // Four 32-bit words are 16 bytes, so an id is 32 hex digits long.
    const QString id = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bits), sizeof bits).toHex());
    auto insert = m_db.statement("INSERT INTO sessions(id, account, last_used) VALUES(?, ?, ?)");
    insert->bind(1, id);
    ServiceDatabase::bindInt64(*insert, 2, account);
    ServiceDatabase::bindInt64(*insert, 3, now);
    ServiceDatabase::run(*insert);
    return id;
}

SessionStore::Lookup SessionStore::use(const QString &id, qint64 account, qint64 now)
{
    qint64 owner = 0;
    qint64 lastUsed = 0;
    {
        // The block lets go of the select before the same table is written further down.
        auto select = m_db.statement("SELECT account, last_used FROM sessions WHERE id = ?");
        select->bind(1, id);
        if (!select->next())
            return Lookup::Unknown;
        owner = ServiceDatabase::columnInt64(*select, 0);
        lastUsed = ServiceDatabase::columnInt64(*select, 1);
    }
    // Ownership is tested before age, so a message from the wrong account neither renews nor ends
    // the session, even an expired one.
    if (owner != account)
        return Lookup::Foreign;
    // The limit itself still counts as open: a session last used at 1000 is valid at 2800 and gone
    // at 2801. removeExpired() draws the same line.
    if (now - lastUsed > idleLimitSeconds) {
        end(id);
        return Lookup::Unknown;
    }
    auto touch = m_db.statement("UPDATE sessions SET last_used = ? WHERE id = ?");
    ServiceDatabase::bindInt64(*touch, 1, now);
    touch->bind(2, id);
    ServiceDatabase::run(*touch);
    return Lookup::Valid;
}

void SessionStore::end(const QString &id)
{
    auto remove = m_db.statement("DELETE FROM sessions WHERE id = ?");
    remove->bind(1, id);
    ServiceDatabase::run(*remove);
}

void SessionStore::markSeen(const QString &id, RecordKind kind, const RecordKey &key)
{
    // OR IGNORE lets a record be marked again without an error, as happens when both phases name
    // it.
    auto insert = m_db.statement("INSERT OR IGNORE INTO session_seen(session, kind, rid, device) VALUES(?, ?, ?, ?)");
    insert->bind(1, id);
    insert->bind(2, static_cast<int>(kind));
    insert->bind(3, key.id);
    insert->bind(4, key.device);
    ServiceDatabase::run(*insert);
}

void SessionStore::startPaging(const QString &id, qint64 account, RecordKind kind)
{
    {
        // The row in session_paging is a flag that the queue was filled. No change means the flag
        // was there already; filling again would add records that still wait in the queue. The
        // count must be read before another statement changes it.
        auto started = m_db.statement("INSERT OR IGNORE INTO session_paging(session, kind) VALUES(?, ?)");
        started->bind(1, id);
        started->bind(2, static_cast<int>(kind));
        ServiceDatabase::run(*started);
        if (sqlite3_changes(m_db.handle()) == 0)
            return;
    }
    // The queue is a snapshot: a record stored after this is not added to it. ?1 and ?2 occur
    // several times in the text but are bound once each.
    auto queue = m_db.statement(
        kind == RecordKind::Recipe
            ? "INSERT INTO session_queue(session, kind, rid, device) SELECT ?1, ?2, r.rid, r.device FROM recipes r "
              "WHERE r.account = ?3 AND r.deleted = 0 AND NOT EXISTS (SELECT 1 FROM session_seen s WHERE "
              "s.session = ?1 AND s.kind = ?2 AND s.rid = r.rid AND s.device = r.device)"
            : "INSERT INTO session_queue(session, kind, rid, device) SELECT ?1, ?2, r.rid, r.device FROM shoplists r "
              "WHERE r.account = ?3 AND r.deleted = 0 AND NOT EXISTS (SELECT 1 FROM session_seen s WHERE "
              "s.session = ?1 AND s.kind = ?2 AND s.rid = r.rid AND s.device = r.device)");
    queue->bind(1, id);
    queue->bind(2, static_cast<int>(kind));
    ServiceDatabase::bindInt64(*queue, 3, account);
    ServiceDatabase::run(*queue);
}

QList<RecordKey> SessionStore::queued(const QString &id, RecordKind kind, int count)
{
    QList<RecordKey> page;
    // The fixed order gives the same records on each call until they are dequeued. A short queue
    // gives fewer than count.
    auto select = m_db.statement(
        "SELECT rid, device FROM session_queue WHERE session = ? AND kind = ? ORDER BY rid, device LIMIT ?");
    select->bind(1, id);
    select->bind(2, static_cast<int>(kind));
    select->bind(3, count);
    while (select->next())
        page.append(RecordKey{select->columnInt(0), select->columnText(1)});
    return page;
}

void SessionStore::dequeue(const QString &id, RecordKind kind, const RecordKey &key)
{
    {
        auto remove =
            m_db.statement("DELETE FROM session_queue WHERE session = ? AND kind = ? AND rid = ? AND device = ?");
        remove->bind(1, id);
        remove->bind(2, static_cast<int>(kind));
        remove->bind(3, key.id);
        remove->bind(4, key.device);
        ServiceDatabase::run(*remove);
    }
    markSeen(id, kind, key);
}

QList<RecordKey> SessionStore::takePage(const QString &id, RecordKind kind, int count)
{
    // The page is read to its end before the first removal, so no select runs over rows being
    // deleted.
    const QList<RecordKey> page = queued(id, kind, count);
    for (const RecordKey &key : page)
        dequeue(id, kind, key);
    return page;
}

int SessionStore::remaining(const QString &id, RecordKind kind)
{
    auto count = m_db.statement("SELECT count(*) FROM session_queue WHERE session = ? AND kind = ?");
    count->bind(1, id);
    count->bind(2, static_cast<int>(kind));
    return count->next() ? count->columnInt(0) : 0;
}

void SessionStore::removeExpired(qint64 now)
{
    auto remove = m_db.statement("DELETE FROM sessions WHERE last_used < ?");
    ServiceDatabase::bindInt64(*remove, 1, now - idleLimitSeconds);
    ServiceDatabase::run(*remove);
}

} // namespace mvt
