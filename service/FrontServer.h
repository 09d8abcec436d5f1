#pragma once

#include <httplib.h>

#include <functional>

namespace mvt {

// The HTTP layer with its own connection handling replaced: its accepting loop hands each new
// socket on at once, and it answers requests that the front has read whole, from memory.
class FrontServer : public httplib::Server
{
public:
    explicit FrontServer(std::function<void(int socket)> admit);

    // Reads the request from stream, runs its handler and writes the reply to stream; closed tells
    // that the request or the reply ends the connection.
    bool answer(httplib::Stream &stream, bool closeAfter, bool &closed);
    // Lets the system queue this many connections not yet accepted (the HTTP layer asks for 5).
    void setBacklog(int connections);

private:
    bool process_and_close_socket(socket_t socket) override;

    std::function<void(int socket)> m_admit;
};

} // namespace mvt
