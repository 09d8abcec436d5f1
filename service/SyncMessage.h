#pragma once

#include "service/HistoryEntry.h"
#include "service/HistoryMessageId.h"
#include "service/RecordNode.h"

#include <QList>
#include <QString>

#include <optional>

namespace mvt {

// A "syncData" message read whole before anything is done with it.
struct SyncMessage
{
    int phase = 1;
    QString sessionId;
    // A phase-1 message without a body ends its session.
    bool hasBody = false;
    QList<RecordNode> records;
    QList<RecordKind> pageRequests;
    // The history message, even with no name in it, asks for the account's whole history.
    bool historyRequested = false;
    QList<HistoryEntry> history;
    // Absent from a message of an earlier release.
    std::optional<HistoryMessageId> historyId;
};

} // namespace mvt
