#pragma once

#include <QtGlobal>

namespace mvt {

// What one client may ask of the service: sizes, times and counts past which a request is refused
// or a connection is cut off. Each has a command-line option; the defaults sit far above what the
// program sends (one to five records per phase-1 message, photos up to 2 MiB).
struct ServiceLimits
{
    static constexpr qint64 kib = 1024;
    static constexpr qint64 mib = 1024 * kib;
    // Room for one record in a reply: a photo at the cap in Base64 (2.67 MiB) and its texts.
    static constexpr qint64 replyBytesPerRecord = 3 * mib;

    // --max-body: the largest form body read; a larger one gets the "too large" envelope.
    qint64 maxBodyBytes = 32 * mib;
    // --max-header: the request line and headers together.
    qint64 maxHeaderBytes = 32 * kib;
    // --header-timeout: seconds for the request line and headers to arrive whole.
    int headerSeconds = 10;
    // --transfer-timeout and --min-rate: a body (or a reply) must arrive (or be taken) within
    // these seconds plus its size at this many bytes per second.
    int transferSeconds = 30;
    qint64 minBytesPerSecond = 32 * kib;
    // --keep-alive-timeout and --keep-alive-max: an idle connection waits this long for its next
    // request, and carries at most this many.
    int keepAliveSeconds = 5;
    int keepAliveRequests = 100;
    // --max-connections: connections held at once; past it the one waiting longest for its request
    // is cut off.
    int maxConnections = 512;
    // --buffer-budget: request and reply bytes held for all connections together; past it the
    // service stops reading until replies have gone out.
    qint64 bufferBudgetBytes = 256 * mib;
    // --max-nodes: record nodes of one kind in one message.
    int maxNodes = 500;
    // --max-reply: the payload of one reply; 0 takes a full page of records at the photo cap.
    qint64 maxReplyBytes = 0;
    // --max-attributes and --max-depth: per element of a message, and how deep elements nest.
    int maxAttributes = 16;
    int maxDepth = 32;
    // --parse-timeout: seconds for reading one message.
    int parseSeconds = 10;
    // --password-checks: slow password hashes worked out at once, each taking 16 MiB; the others
    // wait their turn.
    int passwordChecks = 4;

    qint64 replyLimit(int pageSize) const { return maxReplyBytes > 0 ? maxReplyBytes : pageSize * replyBytesPerRecord; }
};

} // namespace mvt
