#pragma once

#include <curl/curl.h>

namespace mvt {

// libcurl, loaded on the first call to the service instead of at start: with the TLS, SSH, LDAP and
// Kerberos libraries it brings along, linking it would lengthen every start of the program, while
// most sessions make no call at all.
struct CurlLibrary
{
    // The library, loaded and set up once for all threads; nullptr (with a log line) when it cannot be.
    static const CurlLibrary *instance();

    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
};

} // namespace mvt
