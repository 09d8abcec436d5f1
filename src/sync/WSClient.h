#pragma once

#include "sync/WSResponse.h"
#include "sync/WebServices.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace mvt {

// What a call needs from the options row, read afresh for every call.
struct WSClientOptions
{
    QString userAccount;
    QString password;
    QString language;
    // The password could not be read from the credential store: a call with the key is not sent.
    bool passwordUnreadable = false;
};

// One call to a web method of the service and the reading of its reply envelope. A client serves
// one call; a call never throws and reports every failure as a WSResponse whose success is false.
class WSClient
{
public:
    using OptionsProvider = std::function<WSClientOptions()>;

    WSClient(OptionsProvider options, const QString &appId, const QString &appVersion);

    void setIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }

    // Synchronization (0) and sharing (1): the message with the credential key. Without a readable
    // password nothing is sent, and the failure's message names the keyring.
    WSResponse callMorvanteloWebService(int service, const QString &message);
    // The update check (2): the message without the key.
    WSResponse callMorvanteloUpdaterService(int service, const QString &message);

    static QString getKey(const QString &account, const QString &password);
    WSResponse callWebServiceMethod(const QString &serviceUrl, const QString &operation, const FormFields &parameters);
    // Collects the text of the reply's "string" element; a parse error goes to parseError when given.
    void parseResponse(const QByteArray &reply, QString *parseError = nullptr);

    const std::optional<QString> &finalResponse() const { return m_finalResponse; }

    // The key may travel in the clear only to this computer.
    static bool mayCarryKey(const QString &serviceUrl);

private:
    OptionsProvider m_options;
    QString m_appId;
    QString m_appVersion;
    std::chrono::milliseconds m_idleTimeout = WebServices::defaultIdleTimeout;
    std::optional<QString> m_finalResponse;
};

} // namespace mvt
