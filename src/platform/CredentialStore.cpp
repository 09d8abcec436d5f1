// glib has a struct member named "signals", which Qt defines as a macro: glib's headers come first.
#include <libsecret/secret.h>

#include "platform/CredentialStore.h"

#include <QDebug>

namespace mvt {

namespace {

const SecretSchema *accountSchema()
{
    // Built once, on the first call; C++ makes that initialization thread-safe, so concurrent
    // callers share one schema. The zeroed attributes after "account" end the list, since
    // libsecret stops at the first null name.
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.morvantelo.Account";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "account";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

// Logs and releases a failure reported by libsecret; answers whether there was one.
bool failed(GError *error, const char *what)
{
    if (!error)
        return false;
    qWarning().noquote() << "Credential store:" << what << "failed:" << QString::fromUtf8(error->message);
    g_error_free(error);
    return true;
}

} // namespace

std::optional<QString> CredentialStore::readPassword(const QString &account)
{
    const QByteArray name = account.toUtf8();
    GError *error = nullptr;
    // The attribute list is variadic: name and value pairs closed by a null pointer, without which
    // libsecret would read past the arguments.
    gchar *secret = secret_password_lookup_sync(accountSchema(), nullptr, &error, "account", name.constData(), nullptr);
    if (failed(error, "reading the password"))
        return std::nullopt;
    // No error and no secret means the account has no entry; the caller gets the same empty result
    // as after a failure, but nothing is logged.
    if (!secret)
        return std::nullopt;
    QString password = QString::fromUtf8(secret);
    // Wipes the service's copy before freeing it.
    secret_password_free(secret);
    return password;
}

bool CredentialStore::storePassword(const QString &account, const QString &password)
{
    const QByteArray name = account.toUtf8();
    QByteArray secret = password.toUtf8();
    GError *error = nullptr;
    const gboolean stored =
        secret_password_store_sync(accountSchema(), SECRET_COLLECTION_DEFAULT, "Morvantelo account password",
                                   secret.constData(), nullptr, &error, "account", name.constData(), nullptr);
    // Wiped before the error check, so the UTF-8 copy is cleared on both outcomes; the caller's
    // QString is untouched.
    secret.fill('\0');
    if (failed(error, "storing the password"))
        return false;
    return stored;
}

bool CredentialStore::removePassword(const QString &account)
{
    const QByteArray name = account.toUtf8();
    GError *error = nullptr;
    // The call's own result is ignored because it is also false when nothing matched; only a
    // reported error counts as failure.
    secret_password_clear_sync(accountSchema(), nullptr, &error, "account", name.constData(), nullptr);
    return !failed(error, "removing the password");
}

} // namespace mvt
