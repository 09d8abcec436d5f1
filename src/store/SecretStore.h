#pragma once

#include "store/PasswordRead.h"

#include <QString>

namespace mvt {

// Where the account password lives instead of the database: one entry per account name.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    virtual PasswordRead readPassword(const QString &account) = 0;
    // False when the store could not be written; the previous entry then stays.
    virtual bool storePassword(const QString &account, const QString &password) = 0;
    virtual bool removePassword(const QString &account) = 0;
};

} // namespace mvt
