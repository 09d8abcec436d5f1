#pragma once

#include "service/BufferedStream.h"
#include "service/RequestFramer.h"
#include "service/ServiceLimits.h"

#include <chrono>
#include <optional>
#include <string>

struct ssl_st;

namespace mvt {

// One client connection as the front sees it: a non-blocking socket (with its TLS session when the
// service speaks TLS) that takes in requests whole, within their deadlines, and sends out the
// replies the workers made. It never blocks, so a slow client costs a socket and its bytes, never
// a thread.
class FrontConnection
{
public:
    using Clock = std::chrono::steady_clock;

    enum class Phase
    {
        Handshake,
        Reading,
        Answering,
        Writing,
        Closing,
        Closed
    };

    // Takes the socket (and tls, when given) over; both are freed with the connection.
    FrontConnection(int socket, ssl_st *tls, PeerAddress peer, const ServiceLimits &limits, Clock::time_point now);
    ~FrontConnection();
    FrontConnection(const FrontConnection &) = delete;
    FrontConnection &operator=(const FrontConnection &) = delete;

    Phase phase() const { return m_phase; }
    int socket() const { return m_socket; }
    const PeerAddress &peer() const { return m_peer; }
    // The poll events it waits for; with mayRead false (the buffer budget spent) it reads nothing.
    short events(bool mayRead) const;
    // When it is cut off unless it moves on; Clock::time_point::max() while a worker has its request.
    Clock::time_point deadline() const;
    // Bytes wait inside it (TLS records read already, or more than one turn's worth).
    bool hasMore() const { return m_moreInside && m_phase == Phase::Reading; }
    qint64 heldBytes() const;
    // A connection still waiting for its request may be cut off to make room for a new one.
    bool waitingForRequest() const { return m_phase == Phase::Handshake || (m_phase == Phase::Reading && !m_ready); }
    Clock::time_point waitingSince() const { return m_waitSince; }

    // Does what the socket allows now, then cuts the connection off if its deadline has passed.
    void service(bool mayRead, Clock::time_point now);
    // A request that has arrived whole; closeAfter tells that the connection ends after its reply.
    std::optional<FramedRequest> takeRequest(bool &closeAfter);
    // The reply to the request taken.
    void reply(std::string bytes, bool closeAfter, Clock::time_point now);
    void close();

private:
    enum class TlsWait
    {
        None,
        Read,
        Write
    };

    ssize_t receive(char *buffer, size_t size);
    ssize_t transmit(const char *bytes, size_t size);
    ssize_t tlsResult(int result);
    short want(short natural) const;

    void handshake(Clock::time_point now);
    void readRequest(Clock::time_point now);
    void scanRequest(Clock::time_point now);
    bool flush();
    void writeReply(Clock::time_point now);
    void startClosing(Clock::time_point now);
    void drain();
    void expire();
    void refuse(int status, Clock::time_point now);

    int m_socket;
    ssl_st *m_tls;
    PeerAddress m_peer;
    const ServiceLimits &m_limits;
    Phase m_phase;
    TlsWait m_tlsWait = TlsWait::None;
    RequestFramer m_framer;
    std::string m_in;
    std::string m_out;
    size_t m_sent = 0;
    qint64 m_inFlight = 0;
    qint64 m_drained = 0;
    int m_requests = 0;
    bool m_ready = false;
    bool m_inputEnded = false;
    bool m_moreInside = false;
    bool m_closeAfterReply = false;
    Clock::time_point m_waitSince;
    std::optional<Clock::time_point> m_requestStart;
    Clock::time_point m_headDone;
    Clock::time_point m_phaseStart;
};

} // namespace mvt
