/*
 * Hands out one shared opener: the installed one, or else a desktop opener built on first use.
 */
#include "platform/UrlOpener.h"

#include "platform/DesktopUrlOpener.h"

namespace mvt {

namespace {

UrlOpener *installed = nullptr;

} // namespace

UrlOpener &UrlOpener::current()
{
    static DesktopUrlOpener desktop;
    return installed ? *installed : desktop;
}

void UrlOpener::setCurrent(UrlOpener *opener)
{
    installed = opener;
}

} // namespace mvt
