#pragma once

#include "service/RecordKey.h"

#include <QString>

#include <optional>

namespace mvt {

// The text of a recipe link key: "account-device-id", or "account-device-id-language" for the web
// link. It is split from the right: a device identifier holds no "-", an account name may.
struct LinkKey
{
    QString account;
    RecordKey recipe;
    QString language;

    static std::optional<LinkKey> parse(const QString &text);
};

} // namespace mvt
