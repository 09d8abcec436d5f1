#include "service/FrontServer.h"

#include <sys/socket.h>

namespace mvt {

namespace {

// The accepting loop's queue: it runs each hand-over at once, on the accepting thread.
class HandOver : public httplib::TaskQueue
{
public:
    void enqueue(std::function<void()> task) override { task(); }
    void shutdown() override {}
};

} // namespace

FrontServer::FrontServer(std::function<void(int socket)> admit) : m_admit(std::move(admit))
{
    new_task_queue = [] { return new HandOver; };
}

bool FrontServer::answer(httplib::Stream &stream, bool closeAfter, bool &closed)
{
    return process_request(stream, closeAfter, closed, nullptr);
}

void FrontServer::setBacklog(int connections)
{
    // Listening again on a listening socket changes its queue.
    ::listen(svr_sock_, connections);
}

bool FrontServer::process_and_close_socket(socket_t socket)
{
    m_admit(socket);
    return true;
}

} // namespace mvt
