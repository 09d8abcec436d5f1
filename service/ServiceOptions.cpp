#include "service/ServiceOptions.h"

#include <QDir>
#include <QStandardPaths>

#include <functional>
#include <utility>
#include <vector>

namespace mvt {

namespace {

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
    const qsizetype unit = text.isEmpty() ? -1 : suffixes.indexOf(text.back().toUpper());
    qint64 number = 0;
    if (!readNumber(unit < 0 ? text : text.chopped(1), 0, high, number))
        return false;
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

// One option that takes a number: its range, its unit, its default and use as --help gives them, and
// where it goes.
struct NumberOption
{
    const char *name;
    qint64 low;
    qint64 high;
    Unit unit;
    const char *defaultValue;
    const char *help;
    std::function<void(ServiceOptions &, qint64)> store;
};

template <typename Field> std::function<void(ServiceOptions &, qint64)> into(Field ServiceLimits::*field)
{
    return [field](ServiceOptions &options, qint64 value) { options.limits.*field = static_cast<Field>(value); };
}

const std::vector<NumberOption> &numberOptions()
{
    constexpr qint64 day = 86400;
    constexpr qint64 gib = 1024 * ServiceLimits::mib;
    constexpr Unit count = Unit::Count;
    constexpr Unit seconds = Unit::Seconds;
    constexpr Unit bytes = Unit::Bytes;
    static const std::vector<NumberOption> options = {
        {"--port", 0, 65535, count, "8733", "0 picks a free port",
         [](ServiceOptions &o, qint64 v) { o.port = static_cast<int>(v); }},
        {"--page-size", 1, 1000, count, "20", "records in one page of a reply",
         [](ServiceOptions &o, qint64 v) { o.pageSize = static_cast<int>(v); }},
        {"--key-max-age", 0, 10 * 365 * day, seconds, "900", "oldest key accepted; 0 accepts keys of any age",
         [](ServiceOptions &o, qint64 v) { o.keyMaxAge = v; }},
        {"--threads", 1, 1024, count, "32", "workers answering requests that have arrived whole",
         [](ServiceOptions &o, qint64 v) { o.threads = static_cast<int>(v); }},
        {"--max-body", ServiceLimits::kib, 4 * gib, bytes, "32M", "largest request body",
         into(&ServiceLimits::maxBodyBytes)},
        {"--max-header", ServiceLimits::kib, 64 * ServiceLimits::mib, bytes, "32K", "request line and headers together",
         into(&ServiceLimits::maxHeaderBytes)},
        {"--header-timeout", 1, day, seconds, "10", "for the request line and headers to arrive",
         into(&ServiceLimits::headerSeconds)},
        {"--transfer-timeout", 1, day, seconds, "30", "for a body or a reply, plus its size at --min-rate",
         into(&ServiceLimits::transferSeconds)},
        {"--min-rate", 1, gib, bytes, "32K", "slowest transfer accepted, per second",
         into(&ServiceLimits::minBytesPerSecond)},
        {"--keep-alive-timeout", 1, day, seconds, "5", "an idle connection waits this long",
         into(&ServiceLimits::keepAliveSeconds)},
        {"--keep-alive-max", 1, 1000000, count, "100", "requests on one connection",
         into(&ServiceLimits::keepAliveRequests)},
        {"--max-connections", 2, 1000000, count, "512", "connections at once", into(&ServiceLimits::maxConnections)},
        {"--buffer-budget", ServiceLimits::mib, 64 * gib, bytes, "256M",
         "request and reply bytes held for all connections", into(&ServiceLimits::bufferBudgetBytes)},
        {"--max-nodes", 5, 1000000, count, "500", "record nodes of one kind in one message",
         into(&ServiceLimits::maxNodes)},
        {"--max-reply", ServiceLimits::kib, 64 * gib, bytes, "page size x 3M", "payload of one reply",
         into(&ServiceLimits::maxReplyBytes)},
        {"--max-attributes", 8, 10000, count, "16", "attributes of one element of a message",
         into(&ServiceLimits::maxAttributes)},
        {"--max-depth", 8, 10000, count, "32", "nesting of the elements of a message", into(&ServiceLimits::maxDepth)},
        {"--parse-timeout", 1, day, seconds, "10", "for reading one message", into(&ServiceLimits::parseSeconds)},
        {"--password-checks", 1, 1024, count, "4", "slow password hashes at once (16 MiB each)",
         into(&ServiceLimits::passwordChecks)},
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

QString range(const NumberOption &option)
{
    const auto shown = [&](qint64 value) {
        return option.unit == Unit::Bytes ? shownSize(value) : QString::number(value);
    };
    return shown(option.low) + QLatin1String(" to ") + shown(option.high);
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
        option.store(options, number);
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
        const QString bounds =
            range(option) + QLatin1String(" [") + QLatin1String(option.defaultValue) + QLatin1Char(']');
        text += QStringLiteral("  %1 %2 %3\n").arg(name, -22).arg(bounds, -26).arg(QLatin1String(option.help));
    }
    return text;
}

QString ServiceOptions::defaultDatabase()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/Morvantelo");
    QDir().mkpath(folder);
    return folder + QLatin1String("/service.sqlite");
}

} // namespace mvt
