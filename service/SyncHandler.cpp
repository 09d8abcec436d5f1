#include "service/SyncHandler.h"

#include "service/ReplyWriter.h"
#include "service/RequestRefused.h"
#include "service/ServiceDatabase.h"

namespace mvt {

namespace {

const QString statusU = QStringLiteral("U");
const QString statusM = QStringLiteral("M");
const QString statusD = QStringLiteral("D");

ReplyDraft wrapped(RecordKind kind, const ReplyDraft &nodes, const QString &attributes = QString())
{
    // The attributes follow the name directly, so they must bring their own leading blank, as
    // page() does.
    const QString name = ReplyWriter::wrapperName(kind);
    ReplyDraft element(QLatin1Char('<') + name + attributes + QLatin1Char('>'));
    element += nodes;
    element += QLatin1String("</") + name + QLatin1Char('>');
    return element;
}

// The replies to every record node of a message, grouped under the element of their kind.
template <typename Reply> ReplyDraft repliesByKind(const SyncMessage &message, Reply reply)
{
    // A message may mix the kinds. Nodes are handled in message order, but the reply puts all
    // recipes before all lists, and a kind without replies gets no element.
    ReplyDraft recipes;
    ReplyDraft lists;
    for (const RecordNode &node : message.records)
        (node.kind == RecordKind::Recipe ? recipes : lists) += reply(node);
    ReplyDraft replies;
    if (!recipes.isEmpty())
        replies += wrapped(RecordKind::Recipe, recipes);
    if (!lists.isEmpty())
        replies += wrapped(RecordKind::ShopList, lists);
    return replies;
}

} // namespace

SyncHandler::SyncHandler(ServiceDatabase &db, int pageSize, const ServiceLimits &limits)
    : m_db(db), m_records(db), m_sessions(db), m_history(db), m_pageSize(pageSize),
      m_maxReply(limits.replyLimit(pageSize))
{}

QString SyncHandler::handle(qint64 account, const SyncMessage &message, qint64 now)
{
    const ReplyDraft reply = m_db.transaction([&]() -> ReplyDraft {
        const bool endOfSession = message.phase == 1 && !message.hasBody;
        QString session = message.sessionId;
        // Without a session id only a phase-1 message with a body opens a session. Phase 2 must
        // name one, and ending none is answered with an empty reply.
        if (session.isEmpty()) {
            if (endOfSession)
                return ReplyDraft();
            if (message.phase == 2)
                throw RequestRefused(ServiceTexts::Text::SessionUnknown);
            session = m_sessions.open(account, now);
        } else {
            switch (m_sessions.use(session, account, now)) {
            case SessionStore::Lookup::Valid:
                break;
            case SessionStore::Lookup::Unknown:
                // The client has ended a session that is gone already: nothing is left to do.
                if (endOfSession)
                    return ReplyDraft();
                throw RequestRefused(ServiceTexts::Text::SessionUnknown);
            case SessionStore::Lookup::Foreign:
                throw RequestRefused(ServiceTexts::Text::SessionForeign);
            }
        }
        // Only a session that use() found valid gets here, so an account cannot end the session of
        // another.
        if (endOfSession) {
            m_sessions.end(session);
            return ReplyDraft();
        }

        if (message.phase == 2) {
            ReplyDraft reply(QStringLiteral("<responsephase2>"));
            reply +=
                repliesByKind(message, [&](const RecordNode &node) { return phase2Reply(account, session, node); });
            reply += QStringLiteral("</responsephase2>");
            return reply;
        }
        return phase1(account, session, message);
    });
    // Photos are written out once the database is free for other requests.
    return reply.text();
}

ReplyDraft SyncHandler::phase1(qint64 account, const QString &session, const SyncMessage &message)
{
    // What the record replies leave of this is shared by the pages. With room for 1000, replies of
    // 400 and 600 just fit, and one more refuses the whole message.
    qint64 room = m_maxReply;
    ReplyDraft reply(QLatin1String("<responsephase1 SessionID=\"") + session + QLatin1String("\">"));
    reply += repliesByKind(message, [&](const RecordNode &node) {
        ReplyDraft answer = phase1Reply(account, session, node);
        // Raised inside the transaction, so that a deletion of the same message is undone.
        room -= answer.size();
        if (room < 0)
            throw RequestRefused(ServiceTexts::Text::ReplyTooLarge);
        return answer;
    });
    // Pages come after the record replies because those mark their records seen, which keeps
    // startPaging() from queueing them. The kinds draw on the same room in the order requested.
    for (const RecordKind kind : message.pageRequests)
        reply += page(account, session, kind, room);
    if (message.historyRequested)
        reply += history(account, message);
    reply += QStringLiteral("</responsephase1>");
    return reply;
}

ReplyDraft SyncHandler::phase1Reply(qint64 account, const QString &session, const RecordNode &node)
{
    // Marked whatever the answer turns out to be: the client learns the state of this record here,
    // so a page need not send it again.
    m_sessions.markSeen(session, node.kind, node.key);
    const RecordStore::State server = m_records.state(account, node.kind, node.key);
    const int v = node.version;
    const int sv = server.version;
    const auto reply = [&](const QString &status, int version) {
        return ReplyDraft(ReplyWriter::node(node.kind, node.key, version, status));
    };

    // With server version 7, a client at 7 gets U, and one at 5 gets the full copy as MS. A
    // tombstone gives D.
    if (node.status == statusU) {
        if (server.live() && sv == v)
            return reply(statusU, sv);
        if (server.live() && sv > v)
            return fullCopy(account, node.kind, node.key, sv, QStringLiteral("MS"));
        if (server.exists && server.deleted)
            return reply(statusD, sv);
        // Left are a record the server does not have, answered with version 0, and a live one
        // older than the client's, answered with its stored version.
        return reply(statusM, server.exists ? sv : 0);
    }
    // Nothing is stored for M in phase 1; the copy itself comes in phase 2. A client at 5 gets M
    // while the server is at 5 or below, and the server's copy as MM when it is at 7.
    if (node.status == statusM) {
        if (!server.exists)
            return reply(statusM, 0);
        if (server.deleted)
            return reply(QStringLiteral("MD"), sv);
        if (sv <= v)
            return reply(statusM, sv);
        return fullCopy(account, node.kind, node.key, sv, QStringLiteral("MM"));
    }
    // Every status other than U and M ends up here and is handled as a deletion.
    if (server.live() && sv == v) {
        const int version = m_records.nextVersion(account);
        m_records.tombstone(account, node.kind, node.key, version);
        return reply(statusD, version);
    }
    // A live record at any other version is not deleted without the user's word.
    if (server.live())
        return fullCopy(account, node.kind, node.key, sv, QStringLiteral("DM"));
    // The record is deleted already or was never stored, so a repeated deletion is confirmed
    // without a new version.
    return reply(statusD, sv);
}

ReplyDraft SyncHandler::page(qint64 account, const QString &session, RecordKind kind, qint64 &room)
{
    m_sessions.startPaging(session, account, kind);
    ReplyDraft nodes;
    // queued() returns a finished list, so records can be dequeued inside the loop.
    for (const RecordKey &key : m_sessions.queued(session, kind, m_pageSize)) {
        const RecordStore::State server = m_records.state(account, kind, key);
        // A record deleted since it was queued still fills its place, so a page is never empty.
        const ReplyDraft node = server.live() ? fullCopy(account, kind, key, server.version, QStringLiteral("MS"))
                                              : ReplyDraft(ReplyWriter::node(kind, key, server.version, statusD));
        // What does not fit waits for the next page; the first record always goes, so paging ends.
        if (!nodes.isEmpty() && node.size() > room)
            break;
        m_sessions.dequeue(session, kind, key);
        nodes += node;
        // This can fall below zero: with 100 left, a first node of 150 goes out and leaves -50. A
        // page of the next kind then still sends its first record.
        room -= node.size();
    }
    // Counted after the loop, so Remain leaves out the records of this page and includes those
    // that did not fit.
    return wrapped(kind, nodes,
                   QLatin1String(" Remain='") + QString::number(m_sessions.remaining(session, kind)) +
                       QLatin1Char('\''));
}

QString SyncHandler::history(qint64 account, const SyncMessage &message)
{
    m_history.merge(account, message.history, message.historyId);
    QString items;
    for (const HistoryEntry &entry : m_history.all(account))
        items += ReplyWriter::historyItem(entry);
    return items.isEmpty() ? QStringLiteral("<ShopListItemHistory/>")
                           : QLatin1String("<ShopListItemHistory>") + items + QLatin1String("</ShopListItemHistory>");
}

QString SyncHandler::phase2Reply(qint64 account, const QString &session, const RecordNode &node)
{
    const RecordStore::State server = m_records.state(account, node.kind, node.key);
    m_sessions.markSeen(session, node.kind, node.key);
    // A record the server does not have is stored whatever version the client names. A tombstone
    // counts as existing: a copy that names the tombstone's version is stored, any other is not.
    if (node.status == statusM) {
        // A copy made from an older version would overwrite a change the client has not seen.
        if (server.exists && server.version != node.version)
            return QString();
        const int version = m_records.nextVersion(account);
        // An M node of phase 2 must carry the copy of its own kind, because it is dereferenced
        // here.
        if (node.kind == RecordKind::Recipe)
            m_records.storeRecipe(account, node.key, version, *node.recipe);
        else
            m_records.storeShopList(account, node.key, version, *node.list);
        return ReplyWriter::node(node.kind, node.key, version, statusM);
    }
    if (!server.live())
        return ReplyWriter::node(node.kind, node.key, server.version, statusD);
    // An outdated deletion gets no node in the reply, and the record stays as it is.
    if (server.version != node.version)
        return QString();
    const int version = m_records.nextVersion(account);
    m_records.tombstone(account, node.kind, node.key, version);
    return ReplyWriter::node(node.kind, node.key, version, statusD);
}

ReplyDraft SyncHandler::fullCopy(qint64 account, RecordKind kind, const RecordKey &key, int version,
                                 const QString &status)
{
    // The version comes from the state() call of the same transaction, so it belongs to the
    // contents read here.
    if (kind == RecordKind::Recipe)
        return ReplyWriter::recipeNode(key, version, status, m_records.recipe(account, key));
    return ReplyWriter::shopListNode(key, version, status, m_records.shopList(account, key));
}

} // namespace mvt
