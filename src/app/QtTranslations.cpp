#include "app/QtTranslations.h"

#include "texts/Resource.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace mvt {

bool QtTranslations::followCatalogue()
{
    // Owned by the application object, so it ends with it.
    static QPointer<QTranslator> installed;
    static QString installedLanguage;
    const QString language = Resource::language().toLower();
    // The start and every saved setting ask again; the file is read only when the language changes.
    if (installed && installedLanguage == language)
        return true;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
    if (language == QLatin1String("en"))
        return true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    // "pt" finds Qt's Brazilian Portuguese, the variant of the catalogue's own texts.
    if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        qWarning("Qt's own texts stay in English: no translation of them into \"%s\" is installed",
                 qPrintable(language));
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    installedLanguage = language;
    return true;
}

} // namespace mvt
