#pragma once

#include <QString>

#include <optional>

namespace mvt {

// An ingredient of a recipe received from the service; a field the reply left out stays absent.
class IngredientData
{
public:
    const std::optional<QString> &name() const { return m_name; }
    const std::optional<QString> &quantity() const { return m_quantity; }
    void setName(const std::optional<QString> &name) { m_name = name; }
    void setQuantity(const std::optional<QString> &quantity) { m_quantity = quantity; }

private:
    std::optional<QString> m_name;
    std::optional<QString> m_quantity;
};

} // namespace mvt
