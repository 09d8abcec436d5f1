#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace mvt {

// The four parts of a reply envelope "flag|instructions|message|payload", or a local failure.
class WSResponse
{
public:
    // Splits an envelope; no text or fewer than three "|" gives the unreadable-reply failure.
    explicit WSResponse(const std::optional<QString> &envelope);
    WSResponse(bool success, const QString &instructionsBucket, const QString &message, const QString &response);

    // The failure of a reply that could not be read, with the message in the current language.
    static WSResponse unreadable();

    bool success() const { return m_success; }
    const QString &instructionsBucket() const { return m_instructionsBucket; }
    const QString &message() const { return m_message; }
    const QString &response() const { return m_response; }
    // The payload as UTF-8 bytes, as the reply parser reads it.
    QByteArray getResponseAsData() const { return m_response.toUtf8(); }

private:
    bool m_success = false;
    QString m_instructionsBucket;
    QString m_message;
    QString m_response;
};

} // namespace mvt
