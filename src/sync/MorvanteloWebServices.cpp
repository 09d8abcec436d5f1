/*
 * Translates a service number into the address, operation name and data key name of a call. The
 * address is built in layers: addressSetting tidies the environment value, serviceBaseUrl adds the
 * path and getUrl the endpoint. The environment is read anew on each call, with nothing cached.
 */
#include "sync/MorvanteloWebServices.h"

#include <QLatin1String>
#include <QtGlobal>

namespace mvt {

QString MorvanteloWebServices::addressSetting(const char *variable)
{
    QString host = qEnvironmentVariable(variable).trimmed();
    if (host.isEmpty())
        host = QStringLiteral("http://127.0.0.1:8733");
    // Removes every trailing slash: "host//" becomes "host", and serviceBaseUrl then gives
    // "host/services/" with single slashes.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QString MorvanteloWebServices::serviceHost()
{
    return addressSetting("MORVANTELO_SERVICE_URL");
}

QString MorvanteloWebServices::serviceBaseUrl()
{
    return serviceHost() + QLatin1String("/services/");
}

QString MorvanteloWebServices::getUrl(int service)
{
    switch (service) {
    case syncService:
        return serviceBaseUrl() + QLatin1String("syncservice.asmx");
    case shareService:
        return serviceBaseUrl() + QLatin1String("shareservice.asmx");
    case updaterService:
        return serviceBaseUrl() + QLatin1String("updaterservice.asmx");
    default:
        // An unknown number such as 7 gives the bare base address here, but a null string from
        // getOperation and getDataKeyName.
        return serviceBaseUrl();
    }
}

QString MorvanteloWebServices::getOperation(int service)
{
    switch (service) {
    case syncService:
        return QStringLiteral("Synchronize");
    case shareService:
        return QStringLiteral("ShareRecipe");
    case updaterService:
        return QStringLiteral("CheckForUpdates");
    default:
        return QString();
    }
}

QString MorvanteloWebServices::getDataKeyName(int service)
{
    switch (service) {
    case syncService:
        return QStringLiteral("syncData");
    case shareService:
        return QStringLiteral("recipeData");
    case updaterService:
        return QStringLiteral("updaterData");
    default:
        return QString();
    }
}

} // namespace mvt
