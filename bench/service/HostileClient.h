#pragma once

#include <QString>

#include <atomic>
#include <string>

namespace mvt {

// One hostile connection of the abuse run, from another loopback address than the well-behaved
// clients: it sends its kind of request over and over, each on a new connection, until it is told
// to stop, and counts them.
class HostileClient
{
public:
    enum class Kind
    {
        SlowHeaders,
        RepeatedNodes,
        ManyAttributes,
        DeepNesting,
        WrongPasswords,
    };
    static constexpr int kinds = 5;

    // account and password are the attacker's own (signed up like anyone can); victim is the account
    // whose password it guesses; recipe is the attacker's recipe with a large photo.
    HostileClient(Kind kind, int port, const QString &account, const QString &password, const QString &victim,
                  const QString &recipe);

    void run(const std::atomic<bool> &stop);
    int requests() const { return m_requests; }

    static const char *name(Kind kind);

private:
    void slowHeaders(const std::atomic<bool> &stop);

    Kind m_kind;
    int m_port;
    std::string m_request;
    int m_requests = 0;
};

} // namespace mvt
