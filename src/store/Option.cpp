#include "store/Option.h"

#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/FieldChange.h"
#include "store/RowRead.h"
#include "store/SecretStore.h"

#include <QDebug>

namespace mvt {

namespace {
// Rolls the row back when the credential store refuses the password.
struct PasswordRefused
{};

QString accountKey(const std::optional<QString> &account)
{
    return account.value_or(QString(QLatin1String("")));
}
} // namespace

Option::Option(Database &db, SecretStore &secrets) : m_db(db), m_secrets(secrets)
{}

int Option::insertNewOptionValues(Database &db)
{
    auto insert = db.cached("INSERT INTO Options (Language) VALUES (?)");
    insert->bind(1, QStringLiteral("en"));
    if (!insert->run())
        throw DatabaseError::insert(db.errorMessage());
    return 0;
}

std::shared_ptr<Option> Option::initOptionsFromdDatabase(Database &db, SecretStore &secrets)
{
    std::shared_ptr<Option> option(new Option(db, secrets));
    bool hasRow = false;
    std::optional<QString> legacyPassword;
    {
        auto read = db.cached("SELECT UserAccount, Password, Language FROM Options LIMIT 1");
        if (readRow(*read)) {
            hasRow = true;
            option->setUserAccount(read->columnOptionalText(0));
            option->setLanguage(read->isNull(2) ? QStringLiteral("en") : read->columnText(2));
            legacyPassword = read->columnOptionalText(1);
        }
    }
    if (hasRow) {
        option->m_storedAccount = option->m_userAccount;
        if (legacyPassword && !legacyPassword->isEmpty()) {
            option->setPassword(legacyPassword);
            option->moveLegacyPassword(*legacyPassword);
        } else {
            const PasswordRead read = secrets.readPassword(accountKey(option->m_userAccount));
            option->m_passwordUnreadable = read.state == PasswordRead::State::Unreadable;
            option->setPassword(read.password());
        }
    }
    option->m_dirty = false;
    return option;
}

// When the credential store refuses it, the column keeps it and the move is tried at the next start.
void Option::moveLegacyPassword(const QString &password)
{
    if (!m_secrets.storePassword(accountKey(m_userAccount), password)) {
        qWarning("The password could not be moved to the credential store; it is kept until the next start.");
        return;
    }
    wipeFreedBytes();
    Statement clear(m_db.handle(), "UPDATE Options SET Password = NULL");
    if (!clear.run())
        throw DatabaseError::unload(m_db.errorMessage());
}

// secure_delete makes SQLite overwrite the freed bytes, so an old password does not linger in the file.
void Option::wipeFreedBytes()
{
    Statement secureDelete(m_db.handle(), "PRAGMA secure_delete = ON");
    if (!secureDelete.run())
        throw DatabaseError::unload(m_db.errorMessage());
}

// The row is written in a transaction that commits only once the credential store holds the password:
// a refused password leaves the row as it was, and a password still in the column is never lost.
bool Option::unloadData()
{
    if (!m_dirty)
        return true;
    wipeFreedBytes();
    try {
        m_db.inTransaction([this] {
            writeRow();
            if (!storePassword())
                throw PasswordRefused();
        });
    } catch (const PasswordRefused &) {
        return false;
    }
    m_dirty = false;
    return true;
}

void Option::writeRow()
{
    auto update = m_db.cached("UPDATE Options SET UserAccount = ?, Password = NULL, Language = ?");
    update->bind(1, m_userAccount);
    update->bind(2, m_language && !m_language->isEmpty() ? *m_language : QStringLiteral("en"));
    if (!update->run())
        throw DatabaseError::unload(m_db.errorMessage());
}

bool Option::storePassword()
{
    const QString account = accountKey(m_userAccount);
    const bool typed = m_password && !m_password->isEmpty();
    // The settings show an unreadable password as an empty field; saving them must not erase it.
    if (!typed && m_passwordUnreadable)
        return true;
    const bool stored = typed ? m_secrets.storePassword(account, *m_password) : m_secrets.removePassword(account);
    if (!stored)
        return false;
    if (m_storedAccount && *m_storedAccount != account && !m_secrets.removePassword(*m_storedAccount))
        return false;
    m_storedAccount = account;
    m_passwordUnreadable = false;
    return true;
}

void Option::setUserAccount(const std::optional<QString> &value)
{
    changeField(m_userAccount, value, m_dirty);
}

void Option::setPassword(const std::optional<QString> &value)
{
    changeField(m_password, value, m_dirty);
}

void Option::setLanguage(const std::optional<QString> &value)
{
    changeField(m_language, value, m_dirty);
}

} // namespace mvt
