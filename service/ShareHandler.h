#pragma once

#include "service/ParseLimits.h"
#include "service/RecipeCopy.h"
#include "service/RecordStore.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace mvt {

class Accounts;
class ServiceDatabase;

// The web method "ShareRecipe" and the recipe behind a link key. A link key is no secret (an account
// name, a device identifier and a small id), so a link is answered only while the synchronized recipe
// it names is a copy its owner shared (the program uploads a recipe, then shares it, before it mails
// its links); any other key is answered as one that names nothing.
class ShareHandler
{
public:
    struct Linked
    {
        RecipeCopy recipe;
        QString language;
    };

    ShareHandler(ServiceDatabase &db, Accounts &accounts);

    // Stores a share message; a recipe without name, preparation or ingredient raises RequestRefused.
    void share(qint64 account, const QByteArray &message, qint64 now, const ParseLimits &limits = {});
    // The live, shared recipe a link key names, with the link's language (empty for the short key).
    std::optional<Linked> linked(const QString &key);

    // The download page's document, which ends with "</Recipe>".
    static QByteArray downloadXml(const RecipeCopy &recipe);

private:
    bool wasShared(qint64 account, const QByteArray &fingerprint);

    ServiceDatabase &m_db;
    Accounts &m_accounts;
    RecordStore m_records;
};

} // namespace mvt
