/*
 * Keeps one program-wide pointer to the alerts in use, with message boxes as the fallback.
 */
#include "platform/Alerts.h"

#include "platform/MessageBoxAlerts.h"

namespace mvt {

namespace {

Alerts *installed = nullptr;

} // namespace

Alerts &Alerts::current()
{
    static MessageBoxAlerts boxes;
    return installed ? *installed : boxes;
}

void Alerts::setCurrent(Alerts *alerts)
{
    installed = alerts;
}

} // namespace mvt
