#pragma once

#include <QByteArray>
#include <QString>

namespace mvt {

// The reply of every web method: one "string" element holding flag, instructions, message and
// payload separated by "|", with nothing after its end tag.
class Envelope
{
public:
    Envelope() = delete;

    static QByteArray make(bool success, const QString &message, const QString &payload = QString());
    static QByteArray success(const QString &payload, const QString &message = QString());
    static QByteArray failure(const QString &message);

    static constexpr const char *contentType = "text/xml; charset=utf-8";
};

} // namespace mvt
