#pragma once

#include "service/HistoryStore.h"
#include "service/RecordStore.h"
#include "service/ReplyDraft.h"
#include "service/ServiceLimits.h"
#include "service/SessionStore.h"
#include "service/SyncMessage.h"

#include <QString>

namespace mvt {

class ServiceDatabase;

// The web method "Synchronize" for one account: sessions, the phase-1 rules, paging, the history
// merge and phase 2. One message is one transaction. A phase-1 reply is held to a size: a batch
// whose answer would pass it is refused, a page takes the records that fit.
class SyncHandler
{
public:
    SyncHandler(ServiceDatabase &db, int pageSize, const ServiceLimits &limits = {});

    // The reply payload; a refusal raises RequestRefused and changes nothing.
    QString handle(qint64 account, const SyncMessage &message, qint64 now);

private:
    ReplyDraft phase1Reply(qint64 account, const QString &session, const RecordNode &node);
    ReplyDraft phase1(qint64 account, const QString &session, const SyncMessage &message);
    ReplyDraft page(qint64 account, const QString &session, RecordKind kind, qint64 &room);
    QString history(qint64 account, const SyncMessage &message);
    QString phase2Reply(qint64 account, const QString &session, const RecordNode &node);
    ReplyDraft fullCopy(qint64 account, RecordKind kind, const RecordKey &key, int version, const QString &status);

    ServiceDatabase &m_db;
    RecordStore m_records;
    SessionStore m_sessions;
    HistoryStore m_history;
    int m_pageSize;
    qint64 m_maxReply;
};

} // namespace mvt
