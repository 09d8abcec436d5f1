#pragma once

#include <optional>

namespace mvt {

// The one rule every record setter follows: an equal value (both absent, or both present and equal)
// leaves the record untouched; anything else stores the new value and marks the record dirty.
template <typename T> bool changeField(std::optional<T> &field, const std::optional<T> &value, bool &dirty)
{
    if (field == value)
        return false;
    field = value;
    dirty = true;
    return true;
}

} // namespace mvt
