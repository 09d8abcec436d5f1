#pragma once

#include <QString>

namespace mvt {

// The endpoint of each service number: 0 synchronization, 1 sharing, 2 the update check.
class MorvanteloWebServices
{
public:
    MorvanteloWebServices() = delete;

    static constexpr int syncService = 0;
    static constexpr int shareService = 1;
    static constexpr int updaterService = 2;

    // An address setting of the environment without its trailing "/"; set but blank counts as unset and
    // gives the reference service on this computer.
    static QString addressSetting(const char *variable);
    // The service's host, from MORVANTELO_SERVICE_URL.
    static QString serviceHost();
    // The host followed by "/services/", where the web methods live.
    static QString serviceBaseUrl();

    static QString getUrl(int service);
    static QString getOperation(int service);
    static QString getDataKeyName(int service);
};

} // namespace mvt
