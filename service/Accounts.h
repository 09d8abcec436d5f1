#pragma once

#include "service/ServiceLimits.h"
#include "service/ServiceTexts.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <semaphore>

namespace mvt {

class ServiceDatabase;

// The accounts of the service: names with salted slow hashes of their passwords. Checking a
// password is slow on purpose; a password checked recently is remembered in memory as a keyed
// digest, so a synchronization of many messages pays the slow check once. Repeated failures for
// one name from one client address make further attempts from that address wait; other addresses
// still have their passwords checked, so nobody can lock an owner out by failing on purpose.
class Accounts
{
public:
    // Each refusal of a new account has its reason, so that the sign-up page can name it.
    enum class AddResult
    {
        Added,
        EmptyName,
        LongName,
        CommaInName,
        ControlInName,
        FormatInName,
        BlankAroundName,
        ShortPassword,
        LongPassword,
        Taken,
        TakenInOtherCase
    };
    enum class Outcome
    {
        Accepted,
        Refused,
        Throttled
    };
    struct Verdict
    {
        Outcome outcome = Outcome::Refused;
        qint64 account = 0;
    };

    // slowChecks bounds the password hashes worked out at once (each takes much memory); trackedNames
    // bounds the names (with their client addresses) whose failures are kept in memory.
    explicit Accounts(ServiceDatabase &db, int slowChecks = ServiceLimits().passwordChecks,
                      size_t trackedNames = 10000);

    // Room for the sign-up form of the longest name and password, every character four UTF-8 bytes
    // written as %XX: a larger form is refused before it is read on.
    static constexpr qint64 signUpFormBytes = 16 * 1024;

    // What is wrong with the name or the password of a new account, or Added when nothing is.
    static AddResult nameRule(const QString &name);
    static AddResult passwordRule(const QString &password);
    // What the terms page and the account command say of a sign-up: that the account was made, or why not.
    static ServiceTexts::Text notice(AddResult result);

    AddResult add(const QString &name, const QString &password);
    // client is the address the attempt came from; attempts without one share one back-off.
    Verdict verify(const QString &name, const QString &password, const QString &client = QString());
    // The part of an address whose failures count together: an IPv4 address whole, an IPv6 address
    // by its /64 network (one subscriber's), an IPv4 address written as IPv6 as the IPv4 address.
    static QString clientGroup(const QString &address);
    // The account of a name, for the pages that links open (no password involved).
    std::optional<qint64> find(const QString &name);

private:
    using Clock = std::chrono::steady_clock;
    struct Failures
    {
        int count = 0;
        Clock::time_point notBefore;
    };
    struct Remembered
    {
        qint64 account = 0;
        QByteArray digest;
        Clock::time_point until;
    };

    QByteArray digestOf(const QString &name, const QString &password) const;
    QByteArray hashed(const QString &password);
    bool matches(const QByteArray &stored, const QString &password);
    void noteFailure(const QString &failureKey);
    void makeRoomForFailure();

    ServiceDatabase &m_db;
    QByteArray m_secret;
    std::counting_semaphore<1024> m_slowChecks;
    size_t m_trackedNames;
    std::mutex m_mutex;
    std::map<QString, Failures> m_failures;
    std::map<QString, Remembered> m_remembered;
};

} // namespace mvt
