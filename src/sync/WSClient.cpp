#include "sync/WSClient.h"

#include "sync/CodeGenerator.h"
#include "sync/MorvanteloWebServices.h"
#include "texts/Resource.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QtGlobal>

#include <exception>

namespace mvt {

WSClient::WSClient(OptionsProvider options, const QString &appId, const QString &appVersion)
    : m_options(std::move(options)), m_appId(appId), m_appVersion(appVersion)
{}

// https passes for every host and http only for a loopback host; any other scheme, or an invalid
// address, is refused.
bool WSClient::mayCarryKey(const QString &serviceUrl)
{
    const QUrl url(serviceUrl);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && WebServices::isLoopbackHost(url.host()));
}

QString WSClient::getKey(const QString &account, const QString &password)
{
    return CodeGenerator::GenerateKey(account, password);
}

WSResponse WSClient::callMorvanteloWebService(int service, const QString &message)
{
    try {
        const QString url = MorvanteloWebServices::getUrl(service);
        if (!mayCarryKey(url)) {
            qWarning("Web service call refused: the account key would travel unencrypted to %s",
                     qPrintable(QUrl(url).host()));
            return WSResponse::unreadable();
        }
        const WSClientOptions options = m_options ? m_options() : WSClientOptions();
        // A key without the password would count as a failed sign-in against the user's own account.
        if (options.passwordUnreadable) {
            qWarning("Web service call not sent: the account's password could not be read from the keyring");
            return WSResponse(false, QString(), Resource::Form_KeyringUnavailable(), QString());
        }
        const FormFields fields{
            {MorvanteloWebServices::getDataKeyName(service), message},
            {QStringLiteral("key"), getKey(options.userAccount, options.password)},
            {QStringLiteral("appId"), m_appId},
            {QStringLiteral("appVersion"), m_appVersion},
            {QStringLiteral("language"), options.language},
        };
        return callWebServiceMethod(url, MorvanteloWebServices::getOperation(service), fields);
    } catch (const std::exception &error) {
        qWarning("Web service call failed: %s", error.what());
        return WSResponse::unreadable();
    }
}

WSResponse WSClient::callMorvanteloUpdaterService(int service, const QString &message)
{
    try {
        // Of these options only the language is sent; the account and password are not used here.
        const WSClientOptions options = m_options ? m_options() : WSClientOptions();
        const FormFields fields{
            {MorvanteloWebServices::getDataKeyName(service), message},
            {QStringLiteral("appId"), m_appId},
            {QStringLiteral("appVersion"), m_appVersion},
            {QStringLiteral("language"), options.language},
            {QStringLiteral("platformConfiguration"), QString()},
        };
        return callWebServiceMethod(MorvanteloWebServices::getUrl(service),
                                    MorvanteloWebServices::getOperation(service), fields);
    } catch (const std::exception &error) {
        qWarning("Update check failed: %s", error.what());
        return WSResponse::unreadable();
    }
}

WSResponse WSClient::callWebServiceMethod(const QString &serviceUrl, const QString &operation,
                                          const FormFields &parameters)
{
    // Without the reset, a reply that is not parsed would return the text of an earlier call.
    m_finalResponse.reset();
    const QString reply = WebServices::callWebService(serviceUrl, operation, parameters, m_idleTimeout);
    // Nothing may follow the envelope, not even a line break.
    if (reply.endsWith(QLatin1String("</string>")))
        parseResponse(reply.toUtf8());
    return WSResponse(m_finalResponse);
}

void WSClient::parseResponse(const QByteArray &reply, QString *parseError)
{
    // Absent means outside the element, while an empty string means inside it with no text yet, so
    // <string></string> yields an empty text rather than none.
    std::optional<QString> collected;
    QXmlStreamReader reader(reply);
    // Names are compared as written, prefix included, and an undeclared prefix is not an error.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (reader.qualifiedName().toString().toLower() == QLatin1String("string"))
                collected = QString();
            break;
        case QXmlStreamReader::Characters:
            // The reader may deliver one text in several pieces, so they are appended.
            if (collected)
                collected->append(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            // Text only counts when it stands directly in the element: a child element's end has
            // already dropped what was collected.
            if (reader.qualifiedName().toString().toLower() == QLatin1String("string"))
                m_finalResponse = collected;
            // With <string>a<b>c</b>d</string>, the end of b drops "ac", "d" is then ignored, and
            // the closing tag stores an absent value. With several string elements the last to
            // close decides.
            collected.reset();
            break;
        default:
            break;
        }
    }
    // An error also ends the loop, and whatever an element closed before it stored in
    // m_finalResponse stays there.
    if (reader.hasError() && parseError)
        *parseError = reader.errorString();
}

} // namespace mvt
