/*
 * Passwords sit in a plain std::map keyed by account, which a test can fill or inspect directly.
 * While refuseWrites is set, storing and removing both fail, but reading goes on.
 */
#pragma once

#include "store/SecretStore.h"

#include <map>

namespace mvt::test {

// A credential store in memory; refuseWrites makes it behave like a locked keyring.
class MemorySecretStore : public SecretStore
{
public:
    std::optional<QString> readPassword(const QString &account) override
    {
        const auto found = entries.find(account);
        return found == entries.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    bool storePassword(const QString &account, const QString &password) override
    {
        if (refuseWrites)
            return false;
        entries[account] = password;
        return true;
    }
    bool removePassword(const QString &account) override
    {
        if (refuseWrites)
            return false;
        // Removing an account without an entry succeeds too, since erasing an absent key does
        // nothing.
        entries.erase(account);
        return true;
    }

    std::map<QString, QString> entries;
    bool refuseWrites = false;
};

} // namespace mvt::test
