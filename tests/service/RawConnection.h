#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

namespace mvt::test {

// A TCP connection to the service that sends exactly the bytes a test gives, as a hostile or broken
// client would, optionally from another loopback address (which the service sees as another client).
class RawConnection
{
public:
    using Clock = std::chrono::steady_clock;

    explicit RawConnection(int port, const char *from = "127.0.0.1")
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in service{};
        service.sin_family = AF_INET;
        service.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &service.sin_addr);
        m_connected = ::bind(m_socket, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0 &&
                      ::connect(m_socket, reinterpret_cast<sockaddr *>(&service), sizeof service) == 0;
    }
    ~RawConnection() { ::close(m_socket); }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool connected() const { return m_connected; }

    // False once the service has closed the connection.
    bool send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(sent));
        }
        return true;
    }

    // Sends as much of the bytes as the service takes within `within` (it may stop reading) and
    // answers how many that was; it never blocks past that time.
    size_t sendFor(std::string_view bytes, std::chrono::milliseconds within)
    {
        const Clock::time_point end = Clock::now() + within;
        size_t total = 0;
        while (total < bytes.size()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            pollfd ready{m_socket, POLLOUT, 0};
            if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0 || (ready.revents & POLLOUT) == 0)
                break;
            const ssize_t sent =
                ::send(m_socket, bytes.data() + total, bytes.size() - total, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent <= 0)
                break;
            total += static_cast<size_t>(sent);
        }
        return total;
    }

    // Reads until the service closes the connection or `within` has passed; closed tells which.
    std::string read(std::chrono::milliseconds within, bool *closed = nullptr)
    {
        std::string received;
        const Clock::time_point end = Clock::now() + within;
        bool open = true;
        while (open && Clock::now() < end)
            open = receiveSome(received, end);
        if (closed)
            *closed = !open;
        return received;
    }

    // Reads until `text` has arrived, the connection ends or `within` passes.
    std::string readUntil(std::string_view text, std::chrono::milliseconds within)
    {
        std::string received;
        const Clock::time_point end = Clock::now() + within;
        while (received.find(text) == std::string::npos && Clock::now() < end && receiveSome(received, end)) {
        }
        return received;
    }

private:
    // Waits until `end` for bytes and appends them; false when the connection has ended.
    bool receiveSome(std::string &into, Clock::time_point end)
    {
        pollfd ready{m_socket, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (::poll(&ready, 1, static_cast<int>(std::max<long long>(left, 0)) + 1) <= 0)
            return true;
        char buffer[64 * 1024];
        const ssize_t count = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (count > 0)
            into.append(buffer, static_cast<size_t>(count));
        return count > 0;
    }

    int m_socket = -1;
    bool m_connected = false;
};

} // namespace mvt::test
