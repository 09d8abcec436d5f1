/*
 * Feeds one request to the HTTP layer from memory and gathers its reply there; write only appends,
 * so takeReply belongs after the last write.
 */
#include "service/BufferedStream.h"

#include <algorithm>
#include <cstring>

namespace mvt {

// Head and body read as one run of bytes, though no call crosses from one into the other: with a
// head of 100 and a body of 50, reads of 4096 give 100, then 50, then 0.
ssize_t BufferedStream::read(char *ptr, size_t size)
{
    const size_t headSize = m_request.head.size();
    const std::string &part = m_read < headSize ? m_request.head : m_request.body;
    const size_t offset = m_read < headSize ? m_read : m_read - headSize;
    const size_t count = std::min(size, part.size() - offset);
    std::memcpy(ptr, part.data() + offset, count);
    m_read += count;
    return static_cast<ssize_t>(count);
}

ssize_t BufferedStream::write(const char *ptr, size_t size)
{
    m_reply.append(ptr, size);
    return static_cast<ssize_t>(size);
}

void BufferedStream::get_remote_ip_and_port(std::string &ip, int &port) const
{
    ip = m_peer.ip;
    port = m_peer.port;
}

void BufferedStream::get_local_ip_and_port(std::string &ip, int &port) const
{
    ip = m_peer.localIp;
    port = m_peer.localPort;
}

} // namespace mvt
