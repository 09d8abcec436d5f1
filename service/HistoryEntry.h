#pragma once

#include <QString>

#include <optional>

namespace mvt {

// One name of the purchase history; days are yyyymmdd numbers, 0 for none. A deleted name carries
// its deletion day.
struct HistoryEntry
{
    QString name;
    int firstPurchase = 0;
    int lastPurchase = 0;
    int creation = 0;
    std::optional<int> deletion;
    int purchases = 0;
    // The version the name took from the account's counter when it was made here, again after a
    // deletion too: every stored name has one. A device reports the version it received, 0 for a name
    // it made itself since; a message of an earlier release carries none.
    std::optional<int> version;
};

} // namespace mvt
