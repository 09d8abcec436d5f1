#include "service/FrontConnection.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mvt {

namespace {

// One turn of the front reads at most this much from one connection, so that all are served.
constexpr size_t readPerTurn = 256 * 1024;
constexpr std::string_view goAhead = "HTTP/1.1 100 Continue\r\n\r\n";
// A stated length is only a claim: room set aside for it before the bytes arrive stays this small,
// so a crowd of connections that each claim the largest body cannot have all of it set aside.
constexpr qint64 reservedAtMost = 4 * 1024 * 1024;

std::chrono::seconds seconds(qint64 count)
{
    return std::chrono::seconds(count);
}

std::string statusReply(int status)
{
    const char *reason = status == 408   ? "Request Timeout"
                         : status == 431 ? "Request Header Fields Too Large"
                         : status == 501 ? "Not Implemented"
                                         : "Bad Request";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
}

} // namespace

FrontConnection::FrontConnection(int socket, ssl_st *tls, PeerAddress peer, const ServiceLimits &limits,
                                 Clock::time_point now)
    : m_socket(socket), m_tls(tls), m_peer(std::move(peer)), m_limits(limits),
      m_phase(tls ? Phase::Handshake : Phase::Reading), m_framer(limits.maxHeaderBytes, limits.maxBodyBytes),
      m_waitSince(now), m_phaseStart(now)
{}

FrontConnection::~FrontConnection()
{
    close();
}

void FrontConnection::close()
{
    if (m_tls) {
        SSL_free(m_tls);
        m_tls = nullptr;
    }
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
    m_phase = Phase::Closed;
}

short FrontConnection::events(bool mayRead) const
{
    switch (m_phase) {
    case Phase::Handshake:
    case Phase::Closing:
        return want(POLLIN);
    case Phase::Reading: {
        short events = mayRead && !m_ready ? want(POLLIN) : 0;
        if (m_sent < m_out.size())
            events |= POLLOUT;
        return events;
    }
    case Phase::Writing:
        return want(POLLOUT);
    default:
        return 0;
    }
}

short FrontConnection::want(short natural) const
{
    if (!m_tls || m_tlsWait == TlsWait::None)
        return natural;
    return m_tlsWait == TlsWait::Read ? POLLIN : POLLOUT;
}

FrontConnection::Clock::time_point FrontConnection::deadline() const
{
    const auto rate = [this](qint64 bytes) {
        return seconds(m_limits.transferSeconds + bytes / m_limits.minBytesPerSecond);
    };
    switch (m_phase) {
    case Phase::Handshake:
        return m_waitSince + seconds(m_limits.headerSeconds);
    case Phase::Reading:
        if (m_ready)
            return Clock::time_point::max();
        if (!m_requestStart)
            return m_waitSince + seconds(m_requests == 0 ? m_limits.headerSeconds : m_limits.keepAliveSeconds);
        if (!m_framer.headComplete())
            return *m_requestStart + seconds(m_limits.headerSeconds);
        return m_headDone + rate(m_framer.bodyBytesExpected());
    case Phase::Writing:
        return m_phaseStart + rate(static_cast<qint64>(m_out.size()));
    case Phase::Closing:
        return m_phaseStart + seconds(m_limits.transferSeconds);
    default:
        return Clock::time_point::max();
    }
}

qint64 FrontConnection::heldBytes() const
{
    return static_cast<qint64>(m_in.size() + m_out.size()) + m_framer.heldBytes() + m_inFlight;
}

void FrontConnection::service(bool mayRead, Clock::time_point now)
{
    switch (m_phase) {
    case Phase::Handshake:
        handshake(now);
        break;
    case Phase::Reading:
        if (flush() && mayRead && !m_ready)
            readRequest(now);
        break;
    case Phase::Writing:
        writeReply(now);
        break;
    case Phase::Closing:
        drain();
        break;
    default:
        break;
    }
    if (m_phase != Phase::Closed && now > deadline())
        expire();
}

ssize_t FrontConnection::receive(char *buffer, size_t size)
{
    if (m_tls) {
        ERR_clear_error();
        return tlsResult(SSL_read(m_tls, buffer, static_cast<int>(size)));
    }
    const ssize_t count = ::recv(m_socket, buffer, size, 0);
    if (count > 0)
        return count;
    return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
}

ssize_t FrontConnection::transmit(const char *bytes, size_t size)
{
    if (m_tls) {
        ERR_clear_error();
        return tlsResult(SSL_write(m_tls, bytes, static_cast<int>(std::min<size_t>(size, 1 << 30))));
    }
    const ssize_t count = ::send(m_socket, bytes, size, MSG_NOSIGNAL);
    if (count >= 0)
        return count;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

// A TLS call's result: bytes moved, 0 when it waits for the socket (noting which way), -1 at the end.
ssize_t FrontConnection::tlsResult(int result)
{
    if (result > 0) {
        m_tlsWait = TlsWait::None;
        return result;
    }
    const int error = SSL_get_error(m_tls, result);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
        m_tlsWait = error == SSL_ERROR_WANT_READ ? TlsWait::Read : TlsWait::Write;
        return 0;
    }
    return -1;
}

void FrontConnection::handshake(Clock::time_point now)
{
    ERR_clear_error();
    const int result = SSL_do_handshake(m_tls);
    if (result == 1) {
        m_tlsWait = TlsWait::None;
        m_phase = Phase::Reading;
        readRequest(now);
    } else if (tlsResult(result) < 0) {
        close();
    }
}

void FrontConnection::readRequest(Clock::time_point now)
{
    char buffer[64 * 1024];
    size_t total = 0;
    ssize_t count = 0;
    while (total < readPerTurn && (count = receive(buffer, sizeof buffer)) > 0) {
        // A new connection's time runs from its opening, a kept one's from its next request's first byte.
        if (!m_requestStart)
            m_requestStart = m_requests == 0 ? m_waitSince : now;
        m_in.append(buffer, static_cast<size_t>(count));
        total += static_cast<size_t>(count);
    }
    m_moreInside = total >= readPerTurn || (m_tls && SSL_pending(m_tls) > 0);
    if (count < 0)
        m_inputEnded = true;
    scanRequest(now);
    // A client that has stopped sending before its request was whole gets nothing more.
    if (m_inputEnded && !m_ready && m_phase == Phase::Reading)
        close();
}

void FrontConnection::scanRequest(Clock::time_point now)
{
    const bool hadHead = m_framer.headComplete();
    switch (m_framer.scan(m_in)) {
    case RequestFramer::Progress::Complete:
        m_ready = true;
        break;
    case RequestFramer::Progress::Failed:
        refuse(m_framer.failureStatus(), now);
        break;
    case RequestFramer::Progress::NeedMore:
        if (!hadHead && m_framer.headComplete()) {
            m_headDone = now;
            // A body of stated length is taken into a buffer of its size, not one grown step by step.
            m_in.reserve(static_cast<size_t>(std::min(m_framer.bodyBytesExpected(), reservedAtMost)));
            if (m_framer.wantsContinue())
                m_out.append(goAhead);
        }
        break;
    }
}

std::optional<FramedRequest> FrontConnection::takeRequest(bool &closeAfter)
{
    if (!m_ready || m_phase != Phase::Reading)
        return std::nullopt;
    m_ready = false;
    ++m_requests;
    closeAfter = m_framer.tooLarge() || m_inputEnded || m_requests >= m_limits.keepAliveRequests;
    m_closeAfterReply = closeAfter;
    FramedRequest request = m_framer.take(m_in);
    m_inFlight = static_cast<qint64>(request.head.size() + request.body.size());
    m_phase = Phase::Answering;
    return request;
}

void FrontConnection::reply(std::string bytes, bool closeAfter, Clock::time_point now)
{
    m_inFlight = 0;
    m_out.erase(0, m_sent);
    m_sent = 0;
    m_out.append(bytes);
    m_closeAfterReply = m_closeAfterReply || closeAfter;
    m_phase = Phase::Writing;
    m_phaseStart = now;
    writeReply(now);
}

// Sends what is waiting; false while some of it is left.
bool FrontConnection::flush()
{
    while (m_sent < m_out.size()) {
        const ssize_t count = transmit(m_out.data() + m_sent, m_out.size() - m_sent);
        if (count < 0) {
            close();
            return false;
        }
        if (count == 0)
            return false;
        m_sent += static_cast<size_t>(count);
    }
    std::string().swap(m_out);
    m_sent = 0;
    return true;
}

void FrontConnection::writeReply(Clock::time_point now)
{
    if (!flush())
        return;
    if (m_closeAfterReply) {
        startClosing(now);
        return;
    }
    m_phase = Phase::Reading;
    m_waitSince = now;
    m_requestStart.reset();
    // The next request may be here already, sent right behind the last one.
    if (!m_in.empty()) {
        m_requestStart = now;
        scanRequest(now);
    }
}

// The reply has gone out; what the client still sends is read and dropped until it closes, so that
// closing does not reset the connection before the client has read the reply.
void FrontConnection::startClosing(Clock::time_point now)
{
    if (m_tls)
        SSL_shutdown(m_tls);
    else
        ::shutdown(m_socket, SHUT_WR);
    std::string().swap(m_in);
    m_phase = Phase::Closing;
    m_phaseStart = now;
    drain();
}

void FrontConnection::drain()
{
    char buffer[64 * 1024];
    ssize_t count = 0;
    while ((count = receive(buffer, sizeof buffer)) > 0)
        m_drained += count;
    if (count < 0 || m_drained > m_limits.maxBodyBytes)
        close();
}

void FrontConnection::expire()
{
    // A client cut off in the middle of a request is told why, if its socket takes it at once.
    if (m_phase == Phase::Reading && m_requestStart) {
        const std::string timeout = statusReply(408);
        transmit(timeout.data(), timeout.size());
    }
    close();
}

void FrontConnection::refuse(int status, Clock::time_point now)
{
    m_out.erase(0, m_sent);
    m_sent = 0;
    m_out.append(statusReply(status));
    m_closeAfterReply = true;
    m_phase = Phase::Writing;
    m_phaseStart = now;
    writeReply(now);
}

} // namespace mvt
