#pragma once

#include "service/ServiceTexts.h"

#include <QString>

#include <optional>

namespace mvt {

// The "key" field of a web method: account name and password joined by the first comma, carried
// by the program's key codec. Keys are made at every call, so an old time stamp means a replayed
// key or a wrong clock.
class CredentialKey
{
public:
    struct Decoded
    {
        QString account;
        QString password;
    };

    CredentialKey() = delete;

    // maxAgeSeconds 0 accepts any time stamp. A refusal raises RequestRefused.
    static Decoded decode(const QString &key, qint64 maxAgeSeconds, qint64 nowSeconds);
    // The text a key carries, for link keys (which do not expire); empty when it is not a key.
    static std::optional<QString> text(const QString &key);
};

} // namespace mvt
