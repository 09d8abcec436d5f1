#pragma once

#include <QString>

namespace mvt {

// The base text, or the base text followed by " 2", " 3"... : the first candidate that is not taken.
// Numbers always go onto the base text, never onto a previous candidate.
template <typename Taken> QString firstFreeName(const QString &base, Taken taken)
{
    QString candidate = base;
    for (int number = 2; taken(candidate); ++number)
        candidate = base + QStringLiteral(" %1").arg(number);
    return candidate;
}

} // namespace mvt
