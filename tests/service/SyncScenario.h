#pragma once

#include "Messages.h"
#include "SyncCalls.h"

#include <QStringList>

namespace mvt::test {

// Puts records on the service the way a device does: phase 1 announces them as new, phase 2
// uploads them. Answers the versions the service gave, in the order of ids (-1 on a failure).
inline QList<int> storeRecipes(const SyncCalls &calls, const QStringList &ids,
                               const QString &name = QStringLiteral("Bread"))
{
    ResponseParser parser;
    for (qsizetype i = 0; i < ids.size(); i += 5) {
        QStringList nodes;
        for (const QString &id : ids.mid(i, 5))
            nodes << Messages::recipe(id, 0, QStringLiteral("M"));
        if (!calls.phase(1, Messages::recipes(nodes), parser).success())
            return {-1};
    }
    parser.recipes().clear();
    QStringList full;
    for (const QString &id : ids)
        full << Messages::fullRecipe(id, 0, name);
    QList<int> versions;
    if (calls.phase(2, Messages::recipes(full), parser).success()) {
        for (const QString &id : ids) {
            int version = -1;
            for (const RecipeData &record : parser.recipes())
                if (QStringLiteral("%1,%2").arg(record.primaryKey()).arg(record.deviceId()) == id)
                    version = record.syncVersion();
            versions << version;
        }
    }
    calls.endSession(parser);
    return versions;
}

// One phase-1 message in a session of its own; the parser holds the reply.
inline WSResponse askOnce(const SyncCalls &calls, const QString &body, ResponseParser &parser)
{
    const WSResponse response = calls.phase(1, body, parser);
    calls.endSession(parser);
    return response;
}

} // namespace mvt::test
