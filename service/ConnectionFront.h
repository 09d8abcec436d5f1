#pragma once

#include "service/FrontConnection.h"
#include "service/ServiceLimits.h"

#include <httplib.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mvt {

class TlsContext;

// The service's front: one thread that holds every client connection, reads each request whole
// within its deadlines and writes each reply out, and a pool of workers that answer requests which
// have arrived whole. Slow or stalled clients therefore tie up no worker, and are cut off when
// their time is up while the others are answered.
class ConnectionFront
{
public:
    struct Reply
    {
        std::string bytes;
        bool close = false;
    };
    // Runs on a worker: the reply to one request.
    using Answer = std::function<Reply(FramedRequest &&request, const PeerAddress &peer, bool closeAfter)>;

    ConnectionFront(const ServiceLimits &limits, int workers, Answer answer, const TlsContext *tls);
    ~ConnectionFront();
    ConnectionFront(const ConnectionFront &) = delete;
    ConnectionFront &operator=(const ConnectionFront &) = delete;

    // Takes over an accepted socket; from any thread.
    void admit(int socket);
    // Answers the requests the workers hold, sends their replies (for a short while at most), closes
    // every connection and ends the threads.
    void stop();

private:
    using Clock = FrontConnection::Clock;
    struct Done
    {
        quint64 connection;
        Reply reply;
    };

    void run();
    bool turn(Clock::time_point &stopBy);
    void takeAdmitted(Clock::time_point now);
    void makeRoom();
    void takeDone(Clock::time_point now);
    void dispatch(quint64 id, FrontConnection &connection);
    int waitMilliseconds(Clock::time_point now, bool mayRead) const;
    void wake();

    const ServiceLimits &m_limits;
    Answer m_answer;
    const TlsContext *m_tls;
    int m_wake = -1;
    httplib::ThreadPool m_workers;
    std::thread m_loop;

    std::mutex m_mutex;
    std::vector<int> m_admitted;
    std::vector<Done> m_done;
    bool m_stopping = false;

    // Owned by the loop thread alone.
    std::map<quint64, std::unique_ptr<FrontConnection>> m_connections;
    quint64 m_nextId = 1;
    bool m_draining = false;
    bool m_workersDown = false;
};

} // namespace mvt
