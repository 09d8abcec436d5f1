#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace mvt {

class Database;
class SecretStore;

// The single row of Options. The password lives in the credential store, under the account name;
// the Password column stays NULL.
class Option
{
public:
    // Inserts the row with the language "en"; answers 0.
    static int insertNewOptionValues(Database &db);
    // Reads the first row; without one every field stays absent. A password still kept in the
    // column by an older database is moved into the credential store and wiped from the file.
    static std::shared_ptr<Option> initOptionsFromdDatabase(Database &db, SecretStore &secrets);

    // When dirty, writes account and language ("en" when absent or empty) and the password to the
    // credential store (absent or empty removes the entry), and clears the Password column. A database
    // failure raises DatabaseError and leaves the credential store unchanged; false means the credential
    // store refused the password: nothing is written, neither the row nor the store, and the record
    // stays dirty so the next save tries again. A password that could not be read is not removed by
    // an absent or empty one: the entry is left as it is.
    [[nodiscard]] bool unloadData();

    bool dirty() const { return m_dirty; }
    // The credential store could not be read (locked, refusing, not running): the password is unknown,
    // which is not the same as none, until one is set and stored.
    bool passwordUnreadable() const { return m_passwordUnreadable; }

    const std::optional<QString> &userAccount() const { return m_userAccount; }
    const std::optional<QString> &password() const { return m_password; }
    const std::optional<QString> &language() const { return m_language; }

    void setUserAccount(const std::optional<QString> &value);
    void setPassword(const std::optional<QString> &value);
    void setLanguage(const std::optional<QString> &value);

private:
    Option(Database &db, SecretStore &secrets);
    void moveLegacyPassword(const QString &password);
    void wipeFreedBytes();
    void writeRow();
    bool storePassword();

    Database &m_db;
    SecretStore &m_secrets;
    std::optional<QString> m_userAccount;
    std::optional<QString> m_password;
    std::optional<QString> m_language;
    // The account whose entry holds the stored password, so a renamed account does not leave it behind.
    std::optional<QString> m_storedAccount;
    bool m_passwordUnreadable = false;
    bool m_dirty = false;
};

} // namespace mvt
