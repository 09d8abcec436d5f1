#include "service/ServiceOptions.h"

#include <QDir>
#include <QStandardPaths>

#include <functional>
#include <utility>
#include <vector>

namespace mvt {

namespace {

// Both ends of the range are allowed, and out is written only on success, so a refused value
// leaves the caller's number as it was.
bool readNumber(const QString &text, qint64 low, qint64 high, qint64 &out)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < low || value > high)
        return false;
    out = value;
    return true;
}

// A byte count, plain or with a K, M or G suffix (powers of 1024).
bool readSize(const QString &text, qint64 low, qint64 high, qint64 &out)
{
    static const QString suffixes = QStringLiteral("KMG");
    // The position of the suffix gives the number of steps: K is 0, M is 1, G is 2, and -1 means a
    // plain count. Small letters work too, and the empty text is tested first because back() needs
    // a character.
    const qsizetype unit = text.isEmpty() ? -1 : suffixes.indexOf(text.back().toUpper());
    qint64 number = 0;
    // The lower bound is 0 here because low applies to the finished count: "1K" for a minimum of
    // 1024 starts as 1.
    if (!readNumber(unit < 0 ? text : text.chopped(1), 0, high, number))
        return false;
    // Runs once for K, twice for M and three times for G. "32M" becomes 32768, then 33554432. With
    // a maximum of 64 MiB, "65M" becomes 66560 and is refused at the second step, as that is more
    // than 65536.
    for (qsizetype i = 0; i <= unit; ++i) {
        // Checked before each step, so a large count with a suffix is refused instead of overflowing.
        if (number > high / 1024)
            return false;
        number *= 1024;
    }
    if (number < low || number > high)
        return false;
    out = number;
    return true;
}

enum class Unit
{
    Count,
    Seconds,
    Bytes
};

// Where an option's number goes, and what it holds before the command line is read.
struct NumberField
{
    std::function<void(ServiceOptions &, qint64)> store;
    std::function<qint64(const ServiceOptions &)> current;
};

template <typename Field> NumberField limit(Field ServiceLimits::*field)
{
    return {[field](ServiceOptions &options, qint64 value) { options.limits.*field = static_cast<Field>(value); },
            [field](const ServiceOptions &options) { return static_cast<qint64>(options.limits.*field); }};
}

template <typename Field> NumberField setting(Field ServiceOptions::*field)
{
    return {[field](ServiceOptions &options, qint64 value) { options.*field = static_cast<Field>(value); },
            [field](const ServiceOptions &options) { return static_cast<qint64>(options.*field); }};
}

// One option that takes a number: its range, its unit and use as --help gives them, and where it goes.
// Its default is its field's own, unless a note says how the default is worked out.
struct NumberOption
{
    const char *name;
    qint64 low;
    qint64 high;
    Unit unit;
    const char *help;
    NumberField field;
    const char *defaultNote = nullptr;
};

const std::vector<NumberOption> &numberOptions()
{
    constexpr qint64 day = 86400;
    constexpr qint64 gib = 1024 * ServiceLimits::mib;
    constexpr Unit count = Unit::Count;
    constexpr Unit seconds = Unit::Seconds;
    constexpr Unit bytes = Unit::Bytes;
    static const std::vector<NumberOption> options = {
        {"--port", 0, 65535, count, "0 picks a free port", setting(&ServiceOptions::port)},
        {"--page-size", 1, 1000, count, "records in one page of a reply", setting(&ServiceOptions::pageSize)},
        {"--key-max-age", 0, 10 * 365 * day, seconds, "oldest key accepted; 0 accepts keys of any age",
         setting(&ServiceOptions::keyMaxAge)},
        {"--threads", 1, 1024, count, "workers answering requests that have arrived whole",
         setting(&ServiceOptions::threads)},
        {"--max-body", ServiceLimits::kib, 4 * gib, bytes, "largest request body", limit(&ServiceLimits::maxBodyBytes)},
        {"--max-header", ServiceLimits::kib, 64 * ServiceLimits::mib, bytes, "request line and headers together",
         limit(&ServiceLimits::maxHeaderBytes)},
        {"--header-timeout", 1, day, seconds, "for the request line and headers to arrive",
         limit(&ServiceLimits::headerSeconds)},
        {"--transfer-timeout", 1, day, seconds, "for a body or a reply, plus its size at --min-rate",
         limit(&ServiceLimits::transferSeconds)},
        {"--min-rate", 1, gib, bytes, "slowest transfer accepted, per second",
         limit(&ServiceLimits::minBytesPerSecond)},
        {"--keep-alive-timeout", 1, day, seconds, "an idle connection waits this long",
         limit(&ServiceLimits::keepAliveSeconds)},
        {"--keep-alive-max", 1, 1000000, count, "requests on one connection", limit(&ServiceLimits::keepAliveRequests)},
        {"--max-connections", 2, 1000000, count, "connections at once", limit(&ServiceLimits::maxConnections)},
        {"--buffer-budget", ServiceLimits::mib, 64 * gib, bytes, "request and reply bytes held for all connections",
         limit(&ServiceLimits::bufferBudgetBytes)},
        {"--max-nodes", 5, 1000000, count, "record nodes of one kind in one message", limit(&ServiceLimits::maxNodes)},
        {"--max-reply", ServiceLimits::kib, 64 * gib, bytes, "payload of one reply",
         limit(&ServiceLimits::maxReplyBytes), "page size x 3M"},
        {"--max-attributes", 8, 10000, count, "attributes of one element of a message",
         limit(&ServiceLimits::maxAttributes)},
        {"--max-depth", 8, 10000, count, "nesting of the elements of a message", limit(&ServiceLimits::maxDepth)},
        {"--parse-timeout", 1, day, seconds, "for reading one message", limit(&ServiceLimits::parseSeconds)},
        {"--password-checks", 1, 1024, count, "slow password hashes at once (16 MiB each)",
         limit(&ServiceLimits::passwordChecks)},
    };
    return options;
}

const NumberOption *numberOption(const QString &name)
{
    for (const NumberOption &known : numberOptions()) {
        if (name == QLatin1String(known.name))
            return &known;
    }
    return nullptr;
}

// A byte count in the largest unit that writes it whole, as --help and the messages show it.
QString shownSize(qint64 bytes)
{
    static const char units[] = {'G', 'M', 'K'};
    for (int i = 0; i < 3; ++i) {
        const qint64 unit = qint64(1) << (10 * (3 - i));
        if (bytes > 0 && bytes % unit == 0)
            return QString::number(bytes / unit) + QLatin1Char(units[i]);
    }
    return QString::number(bytes);
}

QString shown(const NumberOption &option, qint64 value)
{
    return option.unit == Unit::Bytes ? shownSize(value) : QString::number(value);
}

QString range(const NumberOption &option)
{
    return shown(option, option.low) + QLatin1String(" to ") + shown(option, option.high);
}

QString shownDefault(const NumberOption &option)
{
    return option.defaultNote ? QLatin1String(option.defaultNote)
                              : shown(option, option.field.current(ServiceOptions()));
}

// What the option takes, as in "a number of seconds from 1 to 86400".
QString takes(const NumberOption &option)
{
    const char *kind = option.unit == Unit::Bytes     ? "a size"
                       : option.unit == Unit::Seconds ? "a number of seconds"
                                                      : "a number";
    return QLatin1String(kind) + QLatin1String(" from ") + range(option);
}

bool readNumberOption(ServiceOptions &options, const NumberOption &option, const QString &value)
{
    qint64 number = 0;
    const bool ok = option.unit == Unit::Bytes ? readSize(value, option.low, option.high, number)
                                               : readNumber(value, option.low, option.high, number);
    if (ok)
        option.field.store(options, number);
    return ok;
}

// The option's field when it takes a text.
QString ServiceOptions::*textOption(const QString &name)
{
    static const std::pair<const char *, QString ServiceOptions::*> options[] = {
        {"--db", &ServiceOptions::database},
        {"--listen", &ServiceOptions::listen},
        {"--tls-cert", &ServiceOptions::tlsCertificate},
        {"--tls-key", &ServiceOptions::tlsKey},
        {"--update-policy", &ServiceOptions::updatePolicy},
    };
    for (const auto &[known, field] : options) {
        if (name == QLatin1String(known))
            return field;
    }
    return nullptr;
}

} // namespace

std::optional<ServiceOptions> ServiceOptions::parse(const QStringList &arguments, QString *error)
{
    ServiceOptions options;
    qsizetype i = 0;
    if (arguments.value(0) == QLatin1String("account")) {
        if (arguments.size() < 3 || arguments.at(1) != QLatin1String("add")) {
            *error = QStringLiteral("expected: account add NAME");
            return std::nullopt;
        }
        options.command = Command::AddAccount;
        options.accountName = arguments.at(2);
        i = 3;
    }
    for (; i < arguments.size(); ++i) {
        const QString &option = arguments.at(i);
        QString ServiceOptions::*text = textOption(option);
        const NumberOption *number = numberOption(option);
        if (!text && !number) {
            *error = QStringLiteral("unknown option: %1").arg(option);
            return std::nullopt;
        }
        if (i + 1 >= arguments.size()) {
            *error = number ? QStringLiteral("%1 needs %2").arg(option, takes(*number))
                            : QStringLiteral("%1 needs a value").arg(option);
            return std::nullopt;
        }
        const QString &value = arguments.at(++i);
        if (text) {
            options.*text = value;
        } else if (!readNumberOption(options, *number, value)) {
            *error = QStringLiteral("%1 takes %2, not %3").arg(option, takes(*number), value);
            return std::nullopt;
        }
    }
    if (options.tlsCertificate.isEmpty() != options.tlsKey.isEmpty()) {
        *error = QStringLiteral("--tls-cert and --tls-key go together");
        return std::nullopt;
    }
    if (options.database.isEmpty())
        options.database = defaultDatabase();
    return options;
}

QString ServiceOptions::usage()
{
    QString text = QStringLiteral(
        "usage: morvantelo-service [--db FILE] [--listen ADDR] [--port N] [--tls-cert F --tls-key F]\n"
        "                          [--page-size N] [--key-max-age SECONDS] [--update-policy FILE] [--threads N]\n"
        "                          [limits...]\n"
        "       morvantelo-service account add NAME [--db FILE]   (password read from standard input)\n"
        "Numbers, with their range and [default] (S in seconds; SIZE in bytes, or with K, M or G):\n");
    for (const NumberOption &option : numberOptions()) {
        const char *placeholder = option.unit == Unit::Bytes ? "SIZE" : option.unit == Unit::Seconds ? "S" : "N";
        const QString name = QLatin1String(option.name) + QLatin1Char(' ') + QLatin1String(placeholder);
        const QString bounds = range(option) + QLatin1String(" [") + shownDefault(option) + QLatin1Char(']');
        text += QStringLiteral("  %1 %2 %3\n").arg(name, -22).arg(bounds, -26).arg(QLatin1String(option.help));
    }
    return text;
}

QString ServiceOptions::defaultDatabase()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/Morvantelo");
    // SQLite creates a missing database file but not the folders above it, so the folder has to
    // exist before the file is opened.
    QDir().mkpath(folder);
    return folder + QLatin1String("/service.sqlite");
}

} // namespace mvt
