#include "service/Accounts.h"

#include "service/PasswordHash.h"
#include "service/ServiceDatabase.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>

#include <arpa/inet.h>

namespace mvt {

namespace {

constexpr int maxNameLength = 64;
constexpr int minPasswordLength = 8;
// Far above any password typed, and far below what the program's key can carry.
constexpr int maxPasswordLength = 1024;
// The first three failures cost no wait; the fourth starts the back-off.
constexpr int freeFailures = 3;
constexpr int maxWaitSeconds = 60;
// Counted from the last slow check: a login answered from memory does not extend it.
constexpr auto rememberFor = std::chrono::minutes(10);

// Checked for names without an account, so that a wrong name costs as long as a wrong password.
const QByteArray &decoyHash()
{
    // Made once, on first use; the language makes that initialization safe between threads.
    static const QByteArray hash = PasswordHash::make(QStringLiteral("no account has this password"));
    return hash;
}

// One of the slow checks that may run at once, for as long as it lives.
class SlowCheckTurn
{
public:
    // Blocks until a turn is free. The destructor gives it back, also when the hashing throws.
    explicit SlowCheckTurn(std::counting_semaphore<1024> &turns) : m_turns(turns) { m_turns.acquire(); }
    ~SlowCheckTurn() { m_turns.release(); }
    // A copy would give back a turn it never took.
    SlowCheckTurn(const SlowCheckTurn &) = delete;
    SlowCheckTurn &operator=(const SlowCheckTurn &) = delete;

private:
    std::counting_semaphore<1024> &m_turns;
};

} // namespace

// slowChecks must lie between 1 and the semaphore's limit of 1024; with 0, every hash would wait
// forever.
Accounts::Accounts(ServiceDatabase &db, int slowChecks, size_t trackedNames)
    : m_db(db), m_slowChecks(slowChecks), m_trackedNames(trackedNames)
{
    m_secret.resize(32);
    // fillRange counts 32-bit numbers, not bytes: 32 / 4 = 8. The secret is new for each object,
    // so digests mean nothing outside it.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_secret.data()), m_secret.size() / 4);
}

Accounts::AddResult Accounts::nameRule(const QString &name)
{
    if (name.isEmpty())
        return AddResult::EmptyName;
    if (name.toUcs4().size() > maxNameLength)
        return AddResult::LongName;
    if (name.contains(QLatin1Char(',')))
        return AddResult::CommaInName;
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return AddResult::ControlInName;
    // Zero-width characters and direction marks would let a name read as another one in a mail.
    const QList<uint> codePoints = name.toUcs4();
    if (std::any_of(codePoints.begin(), codePoints.end(),
                    [](uint c) { return QChar::category(c) == QChar::Other_Format; }))
        return AddResult::FormatInName;
    if (name != name.trimmed())
        return AddResult::BlankAroundName;
    return AddResult::Added;
}

Accounts::AddResult Accounts::passwordRule(const QString &password)
{
    const qsizetype length = password.toUcs4().size();
    if (length < minPasswordLength)
        return AddResult::ShortPassword;
    if (length > maxPasswordLength)
        return AddResult::LongPassword;
    return AddResult::Added;
}

ServiceTexts::Text Accounts::notice(AddResult result)
{
    switch (result) {
    case AddResult::Added:
        return ServiceTexts::Text::SignUpDone;
    case AddResult::EmptyName:
        return ServiceTexts::Text::SignUpEmptyName;
    case AddResult::LongName:
        return ServiceTexts::Text::SignUpLongName;
    case AddResult::CommaInName:
        return ServiceTexts::Text::SignUpCommaInName;
    case AddResult::ControlInName:
        return ServiceTexts::Text::SignUpControlInName;
    case AddResult::FormatInName:
        return ServiceTexts::Text::SignUpFormatInName;
    case AddResult::BlankAroundName:
        return ServiceTexts::Text::SignUpBlankAroundName;
    case AddResult::ShortPassword:
        return ServiceTexts::Text::SignUpShortPassword;
    case AddResult::LongPassword:
        return ServiceTexts::Text::SignUpLongPassword;
    case AddResult::Taken:
        return ServiceTexts::Text::SignUpTaken;
    case AddResult::TakenInOtherCase:
        return ServiceTexts::Text::SignUpTakenInOtherCase;
    }
    return ServiceTexts::Text::ServerFault;
}

Accounts::AddResult Accounts::add(const QString &name, const QString &password)
{
    if (const AddResult fault = nameRule(name); fault != AddResult::Added)
        return fault;
    if (const AddResult fault = passwordRule(password); fault != AddResult::Added)
        return fault;
    const QByteArray hash = hashed(password);
    return m_db.transaction([&] {
        auto exists = m_db.statement("SELECT 1 FROM accounts WHERE name = ?");
        exists->bind(1, name);
        if (exists->next())
            return AddResult::Taken;
        // The database's own case-blind comparison knows ASCII letters only.
        auto names = m_db.statement("SELECT name FROM accounts");
        while (names->next()) {
            if (names->columnText(0).compare(name, Qt::CaseInsensitive) == 0)
                return AddResult::TakenInOtherCase;
        }
        auto insert = m_db.statement("INSERT INTO accounts(name, password_hash, created) VALUES(?, ?, ?)");
        insert->bind(1, name);
        insert->bind(2, QString::fromLatin1(hash));
        ServiceDatabase::bindInt64(*insert, 3, QDateTime::currentSecsSinceEpoch());
        ServiceDatabase::run(*insert);
        return AddResult::Added;
    });
}

Accounts::Verdict Accounts::verify(const QString &name, const QString &password, const QString &client)
{
    const QByteArray digest = digestOf(name, password);
    // Failures count per name and client group, so guesses from one network do not delay the owner
    // on another.
    const QString failureKey = name + QChar(0) + clientGroup(client);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto failures = m_failures.find(failureKey);
        // Answers before looking at the password: during the wait even the right one is turned
        // away, and the attempt does not count as a failure.
        if (failures != m_failures.end() && Clock::now() < failures->second.notBefore)
            return {Outcome::Throttled, 0};
        const auto remembered = m_remembered.find(name);
        // A different password does not match the digest and goes on to the slow check, so it is
        // not refused from memory.
        if (remembered != m_remembered.end() && Clock::now() < remembered->second.until &&
            remembered->second.digest == digest)
            return {Outcome::Accepted, remembered->second.account};
    }

    struct Stored
    {
        qint64 account = 0;
        QByteArray hash;
    };
    // Copies the row out so that the transaction is over before the hash starts.
    const std::optional<Stored> stored = m_db.transaction([&]() -> std::optional<Stored> {
        auto select = m_db.statement("SELECT id, password_hash FROM accounts WHERE name = ?");
        select->bind(1, name);
        if (!select->next())
            return std::nullopt;
        return Stored{ServiceDatabase::columnInt64(*select, 0), select->columnText(1).toLatin1()};
    });

    // The slow check runs outside the database lock, so other requests go on meanwhile.
    const bool right = matches(stored ? stored->hash : decoyHash(), password);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The test for a stored account is needed too: a password that matched the decoy must not open
    // an account that does not exist.
    if (!stored || !right) {
        noteFailure(failureKey);
        return {Outcome::Refused, 0};
    }
    m_failures.erase(failureKey);
    // Forgets everyone at once when full, which costs each of them only one more slow check.
    if (m_remembered.size() >= m_trackedNames)
        m_remembered.clear();
    m_remembered[name] = Remembered{stored->account, digest, Clock::now() + rememberFor};
    return {Outcome::Accepted, stored->account};
}

std::optional<qint64> Accounts::find(const QString &name)
{
    return m_db.transaction([&]() -> std::optional<qint64> {
        auto select = m_db.statement("SELECT id FROM accounts WHERE name = ?");
        select->bind(1, name);
        if (!select->next())
            return std::nullopt;
        return ServiceDatabase::columnInt64(*select, 0);
    });
}

QByteArray Accounts::hashed(const QString &password)
{
    const SlowCheckTurn turn(m_slowChecks);
    return PasswordHash::make(password);
}

bool Accounts::matches(const QByteArray &stored, const QString &password)
{
    const SlowCheckTurn turn(m_slowChecks);
    return PasswordHash::matches(stored, password);
}

QByteArray Accounts::digestOf(const QString &name, const QString &password) const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(m_secret);
    hash.addData(name.toUtf8());
    // The separator keeps pairs apart that would otherwise join to the same bytes, such as "ab"
    // with "c" and "a" with "bc". The explicit length is needed because the byte is itself a
    // terminator.
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(password.toUtf8());
    return hash.result();
}

// Text that is not an IPv6 address is returned unchanged. An IPv4 address mapped into IPv6 becomes
// plain IPv4, so both spellings share a group.
QString Accounts::clientGroup(const QString &address)
{
    const QByteArray text = address.toLatin1();
    in6_addr ipv6{};
    if (inet_pton(AF_INET6, text.constData(), &ipv6) != 1)
        return address;
    static const unsigned char mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    char written[INET6_ADDRSTRLEN] = {};
    if (std::equal(mappedPrefix, mappedPrefix + 12, ipv6.s6_addr))
        return QString::fromLatin1(inet_ntop(AF_INET, ipv6.s6_addr + 12, written, sizeof written));
    // Clears the last 8 of 16 bytes, so all addresses with the same first 64 bits count as one
    // client.
    std::fill(ipv6.s6_addr + 8, ipv6.s6_addr + 16, 0);
    return QString::fromLatin1(inet_ntop(AF_INET6, &ipv6, written, sizeof written)) + QLatin1String("/64");
}

void Accounts::noteFailure(const QString &failureKey)
{
    // The owner's remembered password stays: someone else's failure must not make the owner's next
    // request pay the slow check again.
    if (!m_failures.empty() && m_failures.size() >= m_trackedNames && !m_failures.contains(failureKey))
        makeRoomForFailure();
    Failures &failures = m_failures[failureKey];
    ++failures.count;
    if (failures.count > freeFailures) {
        // The wait doubles with each failure: the 4th gives 1 << 0 = 1 second, the 5th 2, the 9th
        // 32, and the 10th 64, cut to 60. The inner limit keeps the shift small however high the
        // count climbs.
        const int wait = std::min(maxWaitSeconds, 1 << std::min(failures.count - freeFailures - 1, 6));
        failures.notBefore = Clock::now() + std::chrono::seconds(wait);
    }
}

// The names failed least often go first: failing once on many names must not wipe the back-off of
// a name that is being guessed.
void Accounts::makeRoomForFailure()
{
    // Needs a map that is not empty, which the caller has checked.
    const auto fewest = std::min_element(m_failures.cbegin(), m_failures.cend(), [](const auto &a, const auto &b) {
                            return a.second.count < b.second.count;
                        })->second.count;
    // Removes every entry with the lowest count, not just one: counts 1, 1 and 5 leave only the 5,
    // while equal counts empty the map.
    std::erase_if(m_failures, [fewest](const auto &entry) { return entry.second.count == fewest; });
}

} // namespace mvt
