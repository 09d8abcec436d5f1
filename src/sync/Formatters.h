#pragma once

#include <QString>

namespace mvt {

// Escaping of texts for form values and for the XML of the service's messages and replies.
// Shared with the web service, so it depends on Qt Core only.
class Formatters
{
public:
    Formatters() = delete;

    // A form value: every byte of the UTF-8 text that may not stand in a URL, and "&", ";", "/"
    // and "+", becomes "%" and two hexadecimal digits. The result is plain ASCII.
    static QString formatStringForURL(const QString &text);
    // Element content: newlines at both ends removed, then "&", "<" and ">" escaped.
    static QString formatStringForXmlTagContent(const QString &text);
    // An attribute value: as element content, and both quote characters escaped.
    static QString formatStringForXmlAttribute(const QString &text);
};

} // namespace mvt
