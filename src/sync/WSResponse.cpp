/*
 * Cuts a reply at its first three bars, from left to right. Each search runs only if the one
 * before found a bar, so the third position alone tells whether all the parts are there.
 */
#include "sync/WSResponse.h"

#include "texts/Resource.h"

namespace mvt {

WSResponse::WSResponse(const std::optional<QString> &envelope)
{
    const qsizetype first = envelope ? envelope->indexOf(QLatin1Char('|')) : -1;
    const qsizetype second = first < 0 ? -1 : envelope->indexOf(QLatin1Char('|'), first + 1);
    const qsizetype third = second < 0 ? -1 : envelope->indexOf(QLatin1Char('|'), second + 1);
    if (third < 0) {
        *this = unreadable();
        return;
    }
    m_success = envelope->left(first).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    m_instructionsBucket = envelope->mid(first + 1, second - first - 1);
    m_message = envelope->mid(second + 1, third - second - 1);
    // Later bars belong to the payload: "TRUE|a|b|c|d" gives success, "a", "b" and "c|d".
    m_response = envelope->mid(third + 1);
}

WSResponse::WSResponse(bool success, const QString &instructionsBucket, const QString &message, const QString &response)
    : m_success(success), m_instructionsBucket(instructionsBucket), m_message(message), m_response(response)
{}

WSResponse WSResponse::unreadable()
{
    return WSResponse(false, QString(),
                      Resource::Form_UnableToProcessServerResponse1() + Resource::Form_UnableToProcessServerResponse2(),
                      QString());
}

} // namespace mvt
