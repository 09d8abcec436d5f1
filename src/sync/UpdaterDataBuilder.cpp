/*
 * Joins the four fields of the update-check message in a fixed order with nothing between them,
 * leaving the formatting to SyncDataBuilderV2, so a change to that formatting changes this message
 * too.
 */
#include "sync/UpdaterDataBuilder.h"

#include "sync/SyncDataBuilderV2.h"

namespace mvt {

QString UpdaterDataBuilder::buildData(const QString &osVersion, const QString &language, const QString &processorType,
                                      const QString &aditionalInfo) const
{
    return formatField(QStringLiteral("OSVersion"), osVersion) + formatField(QStringLiteral("Language"), language) +
           formatField(QStringLiteral("ProcessorType"), processorType) +
           formatField(QStringLiteral("AditionalInfo"), aditionalInfo);
}

QString UpdaterDataBuilder::formatField(const QString &name, const QString &content)
{
    return SyncDataBuilderV2::formatField(name, content);
}

} // namespace mvt
