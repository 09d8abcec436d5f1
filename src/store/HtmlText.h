#pragma once

#include <QString>

namespace mvt {

// The HTML form of a multi-line text as recipes, lists and their printouts show it.
class HtmlText
{
public:
    // Escapes "&", "<" and ">" and turns every line break into "<br>".
    static QString fromPlainText(const QString &text);
    // Escapes "&", "<" and ">" alone, for a one-line text written into a page.
    static QString escaped(const QString &text);
};

} // namespace mvt
