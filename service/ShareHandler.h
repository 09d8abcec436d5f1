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
// name, a device identifier and a small id), so a link is answered only for a synchronized recipe its
// owner published: a share publishes the recipes whose synchronized copy it matches, and a copy
// synchronized later publishes its recipe when it matches a share (the program uploads a recipe, then
// shares it, before it mails its links). A published recipe's link shows its current copy; any other
// key is answered as one that names nothing.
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
    // The live, published recipe a link key names, with the link's language (empty for the short key).
    std::optional<Linked> linked(const QString &key);

    // The download page's document, which ends with "</Recipe>".
    static QByteArray downloadXml(const RecipeCopy &recipe);

private:
    ServiceDatabase &m_db;
    Accounts &m_accounts;
    RecordStore m_records;
};

} // namespace mvt
