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

// The web method "ShareRecipe" and the recipe behind a link key. A recipe link names a recipe of
// the account's synchronized recipes (the program uploads it before it writes the link).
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
    // The live recipe a link key names, with the link's language (empty for the short key).
    std::optional<Linked> linked(const QString &key);

    // The download page's document, which ends with "</Recipe>".
    static QByteArray downloadXml(const RecipeCopy &recipe);

private:
    ServiceDatabase &m_db;
    Accounts &m_accounts;
    RecordStore m_records;
};

} // namespace mvt
