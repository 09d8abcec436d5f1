#pragma once

#include <QByteArray>
#include <QString>

namespace mvt {

// Salted scrypt hashes of account passwords, stored as "scrypt$N$r$p$salt$hash" (Base64 parts),
// so that the cost can be raised later without losing the accounts made before.
class PasswordHash
{
public:
    PasswordHash() = delete;

    static QByteArray make(const QString &password);
    static bool matches(const QByteArray &stored, const QString &password);
};

} // namespace mvt
