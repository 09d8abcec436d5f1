#pragma once

#include "store/SecretStore.h"

namespace mvt {

// The account password in the desktop's Secret Service (gnome-keyring, KWallet) through libsecret:
// schema "org.morvantelo.Account", one entry per value of the attribute "account".
// Every call is synchronous and may be made from any thread. Failures are logged with the service's
// own text; the password itself never reaches the log.
class CredentialStore : public SecretStore
{
public:
    // Never asks to unlock: an entry in a locked collection reads as unreadable.
    PasswordRead readPassword(const QString &account) override;
    // Replaces any entry of that account in the default collection.
    bool storePassword(const QString &account, const QString &password) override;
    // True also when there was no entry to remove.
    bool removePassword(const QString &account) override;
};

} // namespace mvt
