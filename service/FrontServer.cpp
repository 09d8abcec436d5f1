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
    // The HTTP layer's default lets any other process bind the same port too, and the system would
    // then share the connections out between the two. Only the connections of a stopped service that
    // linger on the port may not keep its restart from binding it.
    set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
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
