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
};

} // namespace mvt
