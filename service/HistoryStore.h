#pragma once

#include "service/HistoryEntry.h"
#include "service/HistoryMessageId.h"

#include <QList>

#include <optional>

namespace mvt {

class ServiceDatabase;

// The purchase history of each account, merged from what every device reports. Deleted names are
// kept with their deletion day, so that each device learns of the deletion.
class HistoryStore
{
public:
    explicit HistoryStore(ServiceDatabase &db) : m_db(db) {}

    // The names of one history message. A message sent again under its number (its answer was lost)
    // adds only the purchases that its earlier sending did not carry; one without a number, from an
    // earlier release, adds all it carries.
    void merge(qint64 account, const QList<HistoryEntry> &reported, const std::optional<HistoryMessageId> &id);
    // One name a device reports: a deletion, or its purchases since that device's last synchronization.
    void merge(qint64 account, const HistoryEntry &reported);
    // Every name with its total, days and version, deleted names with their deletion day, by name.
    QList<HistoryEntry> all(qint64 account);
    // Gives each name stored before names kept a version one from its account's counter.
    void numberOlderNames();

private:
    // The purchases of the name that the message adds; what it carried is kept with its number.
    int unreceivedPurchases(qint64 account, const HistoryMessageId &id, const HistoryEntry &reported);
    std::optional<HistoryEntry> find(qint64 account, const QString &name);
    void write(qint64 account, const HistoryEntry &entry);

    ServiceDatabase &m_db;
};

} // namespace mvt
