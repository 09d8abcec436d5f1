#pragma once

#include "service/Accounts.h"
#include "service/MessageReader.h"
#include "service/ServiceDatabase.h"
#include "service/SyncHandler.h"
#include "sync/ResponseParser.h"

#include <QByteArray>
#include <QTemporaryDir>

namespace mvt::test {

// The service's synchronization handler, without HTTP, over a database of its own with one account.
struct HandlerFixture
{
    static constexpr qint64 now = 1'700'000'000;

    explicit HandlerFixture(int pageSize = 20, qint64 maxReplyBytes = 0)
        : db(dir.filePath(QStringLiteral("s.sqlite"))), handler(db, pageSize, limitsWithReply(maxReplyBytes))
    {
        Accounts accounts(db);
        accounts.add(QStringLiteral("cook"), QStringLiteral("12345678"));
        account = accounts.verify(QStringLiteral("cook"), QStringLiteral("12345678")).account;
    }

    static ServiceLimits limitsWithReply(qint64 maxReplyBytes)
    {
        ServiceLimits limits;
        limits.maxReplyBytes = maxReplyBytes;
        return limits;
    }

    // The reply payload; a refusal raises RequestRefused.
    QByteArray send(const QByteArray &message, qint64 at = now)
    {
        return handler.handle(account, MessageReader::readSync(message), at).toUtf8();
    }

    // A new session, opened by a history message.
    QByteArray openSession(qint64 at = now)
    {
        ResponseParser parser;
        parser.parseResponse(send("<SyncPhase1 SessionID=''><ShopListItemHistory/></SyncPhase1>", at));
        return parser.sessionId().toUtf8();
    }

    // Recipes 1 to count of device "dev", each with a photo of 60 KiB, stored at versions 1 to count.
    void storePhotos(int count)
    {
        const QByteArray photo = QByteArray(60 * 1024, 'p').toBase64();
        QByteArray nodes;
        for (int id = 1; id <= count; ++id)
            nodes += "<Recipe Id='" + QByteArray::number(id) + ",dev' Version='0' Status='M'><Name>R</Name><Img>" +
                     photo + "</Img></Recipe>";
        send("<SyncPhase2 SessionID='" + openSession() + "'><Recipes>" + nodes + "</Recipes></SyncPhase2>");
    }

    QTemporaryDir dir;
    ServiceDatabase db;
    SyncHandler handler;
    qint64 account = 0;
};

} // namespace mvt::test
