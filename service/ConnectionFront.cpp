/*
 * Carries each client socket from admission to its last reply through a poll loop on one thread.
 * admit queues the socket and wakes the loop through an eventfd; the loop makes it a connection,
 * serves it when poll or its deadline calls for it, and dispatches a whole request to a worker.
 * The worker leaves its reply in m_done and wakes the loop, which sends it. The two queues and
 * m_stopping are shared under m_mutex, while the connections are touched by the loop alone and
 * need no lock.
 */
#include "service/ConnectionFront.h"

#include "service/TlsContext.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace mvt {

namespace {

// On a stop, replies still being made or sent get this long before their connections are closed.
constexpr auto stopGrace = std::chrono::seconds(10);

std::pair<std::string, int> addressOf(const sockaddr_storage &address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto &ipv4 = reinterpret_cast<const sockaddr_in &>(address);
        inet_ntop(AF_INET, &ipv4.sin_addr, text, sizeof text);
        return {text, ntohs(ipv4.sin_port)};
    }
    if (address.ss_family == AF_INET6) {
        const auto &ipv6 = reinterpret_cast<const sockaddr_in6 &>(address);
        inet_ntop(AF_INET6, &ipv6.sin6_addr, text, sizeof text);
        return {text, ntohs(ipv6.sin6_port)};
    }
    return {std::string(), 0};
}

PeerAddress peerOf(int socket)
{
    PeerAddress peer;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        std::tie(peer.ip, peer.port) = addressOf(address);
    length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        std::tie(peer.localIp, peer.localPort) = addressOf(address);
    return peer;
}

ConnectionFront::Reply serverFault()
{
    return {"HTTP/1.1 500 Internal Server Error\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", true};
}

} // namespace

ConnectionFront::ConnectionFront(const ServiceLimits &limits, int workers, Answer answer, const TlsContext *tls)
    : m_limits(limits), m_answer(std::move(answer)), m_tls(tls), m_wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      m_workers(static_cast<size_t>(workers))
{
    // No destructor runs for an object whose constructor throws, so the pool's threads are ended
    // here first; destroying them unjoined would end the process.
    if (m_wake < 0) {
        m_workers.shutdown();
        throw std::runtime_error("the service cannot make its wake-up descriptor");
    }
    // Started last: the loop uses members declared after m_loop, which exist only once the
    // constructor's body runs.
    m_loop = std::thread([this] { run(); });
}

ConnectionFront::~ConnectionFront()
{
    stop();
    ::close(m_wake);
}

void ConnectionFront::admit(int socket)
{
    fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // After a stop the loop may have emptied m_admitted for the last time, so the socket stays
        // with this call and is closed below.
        if (!m_stopping) {
            m_admitted.push_back(socket);
            socket = -1;
        }
    }
    if (socket >= 0)
        ::close(socket);
    wake();
}

void ConnectionFront::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    wake();
    if (m_loop.joinable())
        m_loop.join();
    // Workers finish their queued requests and write to m_wake even after the loop has ended, so
    // they are joined before the destructor closes that descriptor.
    if (!m_workersDown) {
        m_workers.shutdown();
        m_workersDown = true;
    }
}

void ConnectionFront::wake()
{
    // An eventfd adds up what is written to it, so several wakes before the loop reads it cause
    // just one turn.
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

void ConnectionFront::run()
{
    Clock::time_point stopBy = Clock::time_point::max();
    while (turn(stopBy)) {
    }
    m_connections.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const int socket : m_admitted)
        ::close(socket);
    m_admitted.clear();
}

// One turn of the loop: new connections and finished replies are taken in, then the loop waits
// for a socket or the nearest deadline and serves what is ready. False when the loop is to end.
bool ConnectionFront::turn(Clock::time_point &stopBy)
{
    Clock::time_point now = Clock::now();
    takeAdmitted(now);
    takeDone(now);
    bool stopping = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        stopping = m_stopping;
    }
    if (stopping) {
        m_draining = true;
        // stopBy begins at the largest time and only the first stopping turn lowers it: a stop
        // seen at second 100 gives 110, and at 105 the smaller of 110 and 115 is still 110.
        stopBy = std::min(stopBy, now + stopGrace);
        std::erase_if(m_connections, [](const auto &entry) {
            const FrontConnection::Phase phase = entry.second->phase();
            return phase != FrontConnection::Phase::Answering && phase != FrontConnection::Phase::Writing;
        });
        if (m_connections.empty() || now > stopBy)
            return false;
    }

    qint64 held = 0;
    for (const auto &entry : m_connections)
        held += entry.second->heldBytes();
    // Over the budget, reading pauses for all connections, while replies are still sent and so
    // free memory.
    const bool mayRead = held < m_limits.bufferBudgetBytes && !stopping;
    std::vector<pollfd> polled{{m_wake, POLLIN, 0}};
    std::vector<quint64> ids;
    for (const auto &[id, connection] : m_connections) {
        if (const short events = connection->events(mayRead)) {
            polled.push_back({connection->socket(), events, 0});
            ids.push_back(id);
        }
    }
    const int wait = stopping ? 100 : waitMilliseconds(now, mayRead);
    if (poll(polled.data(), polled.size(), wait) > 0 && polled[0].revents != 0) {
        quint64 count = 0;
        [[maybe_unused]] const ssize_t read = ::read(m_wake, &count, sizeof count);
    }
    now = Clock::now();
    std::vector<quint64> due;
    for (size_t i = 1; i < polled.size(); ++i)
        if (polled[i].revents != 0)
            due.push_back(ids[i - 1]);
    // Bytes the TLS layer has already taken from the socket raise no poll event, and neither does
    // a passed deadline.
    for (const auto &[id, connection] : m_connections)
        if ((connection->hasMore() && mayRead) || now > connection->deadline())
            due.push_back(id);
    for (const quint64 id : due) {
        // An id can be listed twice, as ready and as overdue, and its first pass may have erased
        // the connection, so it is looked up anew.
        const auto found = m_connections.find(id);
        if (found == m_connections.end())
            continue;
        found->second->service(mayRead, now);
        dispatch(id, *found->second);
        if (found->second->phase() == FrontConnection::Phase::Closed)
            m_connections.erase(found);
    }
    return true;
}

void ConnectionFront::takeAdmitted(Clock::time_point now)
{
    std::vector<int> admitted;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        admitted.swap(m_admitted);
    }
    for (const int socket : admitted) {
        if (static_cast<int>(m_connections.size()) >= m_limits.maxConnections)
            makeRoom();
        ssl_st *tls = m_tls ? m_tls->session(socket) : nullptr;
        if (static_cast<int>(m_connections.size()) >= m_limits.maxConnections || (m_tls && !tls)) {
            ::close(socket);
            continue;
        }
        // Ids are not reused, unlike socket numbers, so a late reply cannot reach a newer
        // connection.
        m_connections.emplace(m_nextId++,
                              std::make_unique<FrontConnection>(socket, tls, peerOf(socket), m_limits, now));
    }
}

// Cuts off the connection that has waited longest for its request, so that a flood of idle or
// slow connections cannot keep new clients out.
void ConnectionFront::makeRoom()
{
    auto oldest = m_connections.end();
    for (auto entry = m_connections.begin(); entry != m_connections.end(); ++entry)
        if (entry->second->waitingForRequest() &&
            (oldest == m_connections.end() || entry->second->waitingSince() < oldest->second->waitingSince()))
            oldest = entry;
    if (oldest != m_connections.end())
        m_connections.erase(oldest);
}

void ConnectionFront::takeDone(Clock::time_point now)
{
    std::vector<Done> done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        done.swap(m_done);
    }
    for (Done &finished : done) {
        const auto found = m_connections.find(finished.connection);
        if (found == m_connections.end())
            continue;
        found->second->reply(std::move(finished.reply.bytes), finished.reply.close, now);
        // The client may have sent its next request right behind the last one; it can be whole by
        // now, and no new socket event would announce it.
        dispatch(finished.connection, *found->second);
        if (found->second->phase() == FrontConnection::Phase::Closed)
            m_connections.erase(found);
    }
}

void ConnectionFront::dispatch(quint64 id, FrontConnection &connection)
{
    bool closeAfter = false;
    // Once the service stops, no request is begun: its connection is closed instead.
    std::optional<FramedRequest> request = m_draining ? std::nullopt : connection.takeRequest(closeAfter);
    if (!request)
        return;
    // The worker gets its own request and peer and just the id of the connection, which belongs to
    // the loop thread.
    m_workers.enqueue([this, id, request = std::move(*request), peer = connection.peer(), closeAfter]() mutable {
        Reply reply;
        // A failed answer still needs a reply: a connection being answered has no deadline and
        // would otherwise wait without end.
        try {
            reply = m_answer(std::move(request), peer, closeAfter);
        } catch (const std::exception &fault) {
            std::fprintf(stderr, "morvantelo-service: request failed: %s\n", fault.what());
            reply = serverFault();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done.push_back({id, std::move(reply)});
        }
        wake();
    });
}

int ConnectionFront::waitMilliseconds(Clock::time_point now, bool mayRead) const
{
    Clock::time_point next = Clock::time_point::max();
    for (const auto &entry : m_connections) {
        if (entry.second->hasMore() && mayRead)
            return 0;
        next = std::min(next, entry.second->deadline());
    }
    // Connections whose requests are being answered have no deadline; when there are no others,
    // the loop sleeps until it is woken.
    if (next == Clock::time_point::max())
        return -1;
    // The added 1 makes up for truncation: with 2.7 ms left the wait is 3, so the deadline has
    // passed on waking. One overdue by 5 ms gives -4, raised to 0 because poll takes a negative
    // wait as endless.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    return static_cast<int>(std::clamp<qint64>(wait, 0, 60000));
}

} // namespace mvt
