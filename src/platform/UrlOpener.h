#pragma once

#include <QUrl>

namespace mvt {

// Opens web pages (the maker's and product site, the terms of use, an update's download page) outside
// the program. Screens call UrlOpener::current().openUrl(url); tests install their own opener, so no
// browser starts.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // False when the desktop could not open the address.
    virtual bool openUrl(const QUrl &url) = 0;

    // The opener in use: the desktop's unless one was installed.
    static UrlOpener &current();
    // Installs an opener the caller keeps alive; nullptr goes back to the desktop's.
    static void setCurrent(UrlOpener *opener);
};

} // namespace mvt
