#pragma once

#include "store/SecretStore.h"

#include <map>

namespace mvt::test {

// A credential store in memory. refuseWrites makes it refuse every change; locked makes it behave like
// a locked keyring, which can be read no more than it can be written.
class MemorySecretStore : public SecretStore
{
public:
    PasswordRead readPassword(const QString &account) override
    {
        if (locked)
            return PasswordRead::unreadable();
        const auto found = entries.find(account);
        return found == entries.end() ? PasswordRead::missing() : PasswordRead::found(found->second);
    }
    bool storePassword(const QString &account, const QString &password) override
    {
        if (refuseWrites || locked)
            return false;
        entries[account] = password;
        return true;
    }
    bool removePassword(const QString &account) override
    {
        if (refuseWrites || locked)
            return false;
        entries.erase(account);
        return true;
    }

    std::map<QString, QString> entries;
    bool refuseWrites = false;
    bool locked = false;
};

} // namespace mvt::test
