/*
 * Opens libcurl at run time and fills a table of its functions. instance runs load once; load
 * opens the library, looks up the functions and then calls curl_global_init, and a failure at one
 * of these steps makes instance return nullptr.
 */
#include "sync/CurlLibrary.h"

#include <QtGlobal>

#include <dlfcn.h>

#include <mutex>

namespace mvt {

namespace {

template <typename Function> bool resolve(void *library, const char *name, Function &function)
{
    // The target type comes from the variable passed in, so the cast follows the declaration in
    // curl.h.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

bool load(CurlLibrary &curl)
{
    // Local symbols: nothing else in the program resolves against libcurl or what it brings along.
    void *library = dlopen(MVT_CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        qWarning("The HTTP client library %s could not be loaded: %s", MVT_CURL_SONAME, dlerror());
        return false;
    }
    // Needed only during setup, so it is not kept in the table.
    decltype(&::curl_global_init) globalInit = nullptr;
    if (!resolve(library, "curl_global_init", globalInit) || !resolve(library, "curl_easy_init", curl.easyInit) ||
        !resolve(library, "curl_easy_setopt", curl.easySetopt) ||
        !resolve(library, "curl_easy_perform", curl.easyPerform) ||
        !resolve(library, "curl_easy_getinfo", curl.easyGetinfo) ||
        !resolve(library, "curl_easy_cleanup", curl.easyCleanup) ||
        !resolve(library, "curl_easy_strerror", curl.easyStrerror) ||
        !resolve(library, "curl_slist_append", curl.slistAppend) ||
        !resolve(library, "curl_slist_free_all", curl.slistFreeAll)) {
        qWarning("The HTTP client library %s lacks a function this program calls", MVT_CURL_SONAME);
        return false;
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        qWarning("The HTTP client library could not be set up");
        return false;
    }
    return true;
}

} // namespace

const CurlLibrary *CurlLibrary::instance()
{
    static CurlLibrary curl;
    static bool loaded = false;
    static std::once_flag once;
    // Other threads wait here until the first load ends. A failed load is not tried again: loaded
    // stays false for the rest of the process.
    std::call_once(once, [] { loaded = load(curl); });
    return loaded ? &curl : nullptr;
}

} // namespace mvt
