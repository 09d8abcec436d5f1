/*
 * Carries one received item as plain values, without checking or storing them.
 */
#pragma once

#include <QString>

#include <optional>

namespace mvt {

// An item of a shopping list received from the service.
class ItemData
{
public:
    // An absent name stays distinct from an empty one.
    const std::optional<QString> &name() const { return m_name; }
    const std::optional<QString> &quantity() const { return m_quantity; }
    bool completed() const { return m_completed; }
    void setName(const std::optional<QString> &name) { m_name = name; }
    void setQuantity(const std::optional<QString> &quantity) { m_quantity = quantity; }
    void setCompleted(bool completed) { m_completed = completed; }

private:
    std::optional<QString> m_name;
    std::optional<QString> m_quantity;
    // An item on which setCompleted is never called reads as not done.
    bool m_completed = false;
};

} // namespace mvt
