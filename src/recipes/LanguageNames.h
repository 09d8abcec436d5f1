#pragma once

#include <QString>

namespace mvt {

// The name of a language identifier ("en", "es", "pt", ...) as a speaker of another language says it.
class LanguageNames
{
public:
    static QString displayName(const QString &identifier, const QString &inLanguage);
};

} // namespace mvt
