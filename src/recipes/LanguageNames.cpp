#include "recipes/LanguageNames.h"

#include <QLocale>

namespace mvt {

// Qt names languages in English or in themselves only; the program's three languages name each
// other here, and any other language takes its English name.
QString LanguageNames::displayName(const QString &identifier, const QString &inLanguage)
{
    static const struct
    {
        const char *language;
        const char *names[3]; // English, Spanish, Portuguese
    } table[] = {
        {"en", {"English", "Spanish", "Portuguese"}},
        {"es", {"inglés", "español", "portugués"}},
        {"pt", {"inglês", "espanhol", "português"}},
    };
    const QString code = identifier.toLower();
    const int column = code == QLatin1String("en")   ? 0
                       : code == QLatin1String("es") ? 1
                       : code == QLatin1String("pt") ? 2
                                                     : -1;
    if (column >= 0) {
        for (const auto &row : table) {
            if (inLanguage.compare(QLatin1String(row.language), Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(row.names[column]);
        }
    }
    const QLocale locale(identifier);
    return locale.language() == QLocale::C ? identifier : QLocale::languageToString(locale.language());
}

} // namespace mvt
