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

// The first unlocked entry's text secret. Entries there are, but none that could be read (locked, or
// their secret not loaded), make the read unreadable rather than missing.
PasswordRead passwordOf(GList *items)
{
    bool unreadable = false;
    for (GList *node = items; node; node = node->next) {
        auto *item = static_cast<SecretItem *>(node->data);
        SecretValue *secret = secret_item_get_locked(item) ? nullptr : secret_item_get_secret(item);
        const gchar *text = secret ? secret_value_get_text(secret) : nullptr;
        const std::optional<QString> password = text ? std::optional(QString::fromUtf8(text)) : std::nullopt;
        if (secret)
            secret_value_unref(secret);
        if (password)
            return PasswordRead::found(*password);
        unreadable = true;
    }
    return unreadable ? PasswordRead::unreadable() : PasswordRead::missing();
}

} // namespace

// A lookup unlocks a locked entry through a prompt, which may wait for an answer for ever and, where
// no prompt can be shown, answers as if nothing were stored: the search is made without unlocking.
PasswordRead CredentialStore::readPassword(const QString &account)
{
    GError *error = nullptr;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (failed(error, "reaching the Secret Service"))
        return PasswordRead::unreadable();
    const QByteArray name = account.toUtf8();
    GHashTable *attributes = secret_attributes_build(accountSchema(), "account", name.constData(), nullptr);
    const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS);
    GList *items = secret_service_search_sync(service, accountSchema(), attributes, flags, nullptr, &error);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    if (failed(error, "reading the password"))
        return PasswordRead::unreadable();
    const PasswordRead read = passwordOf(items);
    g_list_free_full(items, g_object_unref);
    if (read.state == PasswordRead::State::Unreadable)
        qWarning("Credential store: the password's entry is locked or cannot be read; it is not unlocked here.");
    return read;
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
