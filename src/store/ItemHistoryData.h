#pragma once

#include <QString>

#include <optional>

namespace mvt {

// One name of the purchase history as the service returns it; dates are yyyymmdd texts, empty or absent.
// The version is the service's for the name, absent from a service of an earlier release.
class ItemHistoryData
{
public:
    ItemHistoryData(const std::optional<QString> &itemName, const std::optional<QString> &aFstDate,
                    const std::optional<QString> &aLstDate, const std::optional<QString> &aDeletedDate,
                    const std::optional<QString> &aCreationDate, int aQty, std::optional<int> aVersion = std::nullopt)
        : m_itemName(itemName), m_fstPchDate(aFstDate), m_lastPchDate(aLstDate), m_deletedDate(aDeletedDate),
          m_creationDate(aCreationDate), m_qty(aQty), m_version(aVersion)
    {}

    const std::optional<QString> &itemName() const { return m_itemName; }
    const std::optional<QString> &fstPchDate() const { return m_fstPchDate; }
    const std::optional<QString> &lastPchDate() const { return m_lastPchDate; }
    const std::optional<QString> &deletedDate() const { return m_deletedDate; }
    const std::optional<QString> &creationDate() const { return m_creationDate; }
    int qty() const { return m_qty; }
    std::optional<int> version() const { return m_version; }

private:
    std::optional<QString> m_itemName;
    std::optional<QString> m_fstPchDate;
    std::optional<QString> m_lastPchDate;
    std::optional<QString> m_deletedDate;
    std::optional<QString> m_creationDate;
    int m_qty;
    std::optional<int> m_version;
};

} // namespace mvt
