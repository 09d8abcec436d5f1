#pragma once

#include "service/RequestFramer.h"

#include <httplib.h>

#include <string>

namespace mvt {

// Both ends of a connection, as the HTTP layer reports them to the handlers.
struct PeerAddress
{
    std::string ip;
    int port = 0;
    std::string localIp;
    int localPort = 0;
};

// The HTTP layer's view of one request that has arrived whole: it reads the request from memory
// and writes its reply into memory, so a worker answering it never waits on the network.
class BufferedStream : public httplib::Stream
{
public:
    BufferedStream(FramedRequest request, PeerAddress peer) : m_request(std::move(request)), m_peer(std::move(peer)) {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char *ptr, size_t size) override;
    ssize_t write(const char *ptr, size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    socket_t socket() const override { return INVALID_SOCKET; }

    std::string takeReply() { return std::move(m_reply); }

private:
    FramedRequest m_request;
    PeerAddress m_peer;
    size_t m_read = 0;
    std::string m_reply;
};

} // namespace mvt
