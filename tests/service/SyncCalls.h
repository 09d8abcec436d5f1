#pragma once

#include "sync/MorvanteloWebServices.h"
#include "sync/ResponseParser.h"
#include "sync/WSClient.h"
#include "sync/WSResponse.h"

#include <QString>

#include <memory>

namespace mvt::test {

// One account's calls to the service through the program's own client, with replies read by the
// program's own parser.
class SyncCalls
{
public:
    SyncCalls(const QString &account, const QString &password, const QString &language = QStringLiteral("en"))
        : m_options{account, password, language}
    {}

    WSResponse call(int service, const QString &message) const
    {
        const WSClientOptions options = m_options;
        WSClient client([options] { return options; }, QStringLiteral("Mac-Intel-10.5"), QStringLiteral("1.2.2"));
        return client.callMorvanteloWebService(service, message);
    }

    // A phase message; a successful reply is parsed into parser (which keeps the session id).
    WSResponse phase(int phase, const QString &body, ResponseParser &parser) const
    {
        const QString message =
            QStringLiteral("<SyncPhase%1 SessionID=\"%2\">%3</SyncPhase%1>").arg(phase).arg(parser.sessionId(), body);
        const WSResponse response = call(MorvanteloWebServices::syncService, message);
        if (response.success() && !response.response().isEmpty())
            parser.parseResponse(response.getResponseAsData());
        return response;
    }

    WSResponse endSession(ResponseParser &parser) const
    {
        const WSResponse response = call(MorvanteloWebServices::syncService,
                                         QStringLiteral("<SyncPhase1 SessionID=\"%1\"/>").arg(parser.sessionId()));
        parser.setSessionId(QString());
        return response;
    }

private:
    WSClientOptions m_options;
};

} // namespace mvt::test
