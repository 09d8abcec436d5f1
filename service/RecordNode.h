#pragma once

#include "service/RecipeCopy.h"
#include "service/RecordKey.h"
#include "service/ShopListCopy.h"

#include <QString>

#include <optional>

namespace mvt {

enum class RecordKind
{
    Recipe = 0,
    ShopList = 1
};

// One record of a message: its key, the version the client holds, its status and, in phase 2,
// the full copy (of the kind's shape).
struct RecordNode
{
    RecordKind kind = RecordKind::Recipe;
    RecordKey key;
    int version = 0;
    QString status;
    std::optional<RecipeCopy> recipe;
    std::optional<ShopListCopy> list;
};

} // namespace mvt
