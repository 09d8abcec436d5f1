#pragma once

#include <QString>

namespace mvt {

// Qt's own texts (the print, page set-up and file dialogs, the standard buttons, the text fields' menus)
// in the UI language, from the translations Qt installs beside itself.
class QtTranslations
{
public:
    QtTranslations() = delete;

    // Takes Qt's translation of the catalogue's current language; English is Qt's own.
    // False when that language has no translation installed (Qt's texts then stay English).
    static bool followCatalogue();
};

} // namespace mvt
