#pragma once

#include "service/RecordNode.h"

#include <QList>
#include <QString>

namespace mvt {

class ServiceDatabase;

// Synchronization sessions: each belongs to one account, remembers which records the client has
// named or been sent, and holds the queue of records still to page. Used inside a transaction.
class SessionStore
{
public:
    enum class Lookup
    {
        Valid,
        Unknown,
        Foreign
    };

    static constexpr qint64 idleLimitSeconds = 30 * 60;

    explicit SessionStore(ServiceDatabase &db) : m_db(db) {}

    // A new session with 128 random bits from the system's random source, written in hex.
    QString open(qint64 account, qint64 now);
    // Checks that the session is open and the account's, and marks it used now.
    Lookup use(const QString &id, qint64 account, qint64 now);
    void end(const QString &id);

    void markSeen(const QString &id, RecordKind kind, const RecordKey &key);
    // At the first page of a kind, queues every live record of that kind the session has not seen.
    void startPaging(const QString &id, qint64 account, RecordKind kind);
    // The next records queued for paging, in key order, left in the queue.
    QList<RecordKey> queued(const QString &id, RecordKind kind, int count);
    // Takes one record off the queue: from now on it counts as sent to the session.
    void dequeue(const QString &id, RecordKind kind, const RecordKey &key);
    QList<RecordKey> takePage(const QString &id, RecordKind kind, int count);
    int remaining(const QString &id, RecordKind kind);

private:
    void removeExpired(qint64 now);

    ServiceDatabase &m_db;
};

} // namespace mvt
