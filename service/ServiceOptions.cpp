/*
 * Turns the command line into a ServiceOptions, starting from the defaults and overwriting what is
 * given. parse first recognises the account command, then reads the rest as pairs of option and
 * value, trying the text options before the table of number options. The table holds the range of
 * each number and where it is stored, so a value out of range is refused before it reaches the
 * options. Checks that concern several options, and the default database path, come after all
 * pairs are read.
 */
#include "service/ServiceOptions.h"

#include <QDir>
#include <QStandardPaths>

#include <functional>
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

// One option that takes a number: its range, whether it is a byte count, and where it goes.
struct NumberOption
{
    const char *name;
    qint64 low;
    qint64 high;
    bool size;
    std::function<void(ServiceOptions &, qint64)> store;
};

// Makes the store function for one field of ServiceLimits. The cast narrows to int for many of
// them, so an option's highest value in the table must fit the type of its field.
template <typename Field> std::function<void(ServiceOptions &, qint64)> into(Field ServiceLimits::*field)
{
    return [field](ServiceOptions &options, qint64 value) { options.limits.*field = static_cast<Field>(value); };
}

// A new number option needs a row here and a line in usage(). The rows are built once, at the
// first call. The lowest --max-reply is 1 KiB, so the 0 that stands for a full page of records
// comes only from leaving the option out.
const std::vector<NumberOption> &numberOptions()
{
    constexpr qint64 day = 86400;
    constexpr qint64 gib = 1024 * ServiceLimits::mib;
    static const std::vector<NumberOption> options = {
        {"--port", 0, 65535, false, [](ServiceOptions &o, qint64 v) { o.port = static_cast<int>(v); }},
        {"--page-size", 1, 1000, false, [](ServiceOptions &o, qint64 v) { o.pageSize = static_cast<int>(v); }},
        {"--key-max-age", 0, 10 * 365 * day, false, [](ServiceOptions &o, qint64 v) { o.keyMaxAge = v; }},
        {"--threads", 1, 1024, false, [](ServiceOptions &o, qint64 v) { o.threads = static_cast<int>(v); }},
        {"--max-body", ServiceLimits::kib, 4 * gib, true, into(&ServiceLimits::maxBodyBytes)},
        {"--max-header", ServiceLimits::kib, 64 * ServiceLimits::mib, true, into(&ServiceLimits::maxHeaderBytes)},
        {"--header-timeout", 1, day, false, into(&ServiceLimits::headerSeconds)},
        {"--transfer-timeout", 1, day, false, into(&ServiceLimits::transferSeconds)},
        {"--min-rate", 1, gib, true, into(&ServiceLimits::minBytesPerSecond)},
        {"--keep-alive-timeout", 1, day, false, into(&ServiceLimits::keepAliveSeconds)},
        {"--keep-alive-max", 1, 1000000, false, into(&ServiceLimits::keepAliveRequests)},
        {"--max-connections", 2, 1000000, false, into(&ServiceLimits::maxConnections)},
        {"--buffer-budget", ServiceLimits::mib, 64 * gib, true, into(&ServiceLimits::bufferBudgetBytes)},
        {"--max-nodes", 5, 1000000, false, into(&ServiceLimits::maxNodes)},
        {"--max-reply", ServiceLimits::kib, 64 * gib, true, into(&ServiceLimits::maxReplyBytes)},
        {"--max-attributes", 8, 10000, false, into(&ServiceLimits::maxAttributes)},
        {"--max-depth", 8, 10000, false, into(&ServiceLimits::maxDepth)},
        {"--parse-timeout", 1, day, false, into(&ServiceLimits::parseSeconds)},
        {"--password-checks", 1, 1024, false, into(&ServiceLimits::passwordChecks)},
    };
    return options;
}

// False means only that the option is not one of these; parse then tries the numbers. The values
// are stored as given, without a look at whether a file exists or an address can be used.
bool readTextOption(ServiceOptions &options, const QString &option, const QString &value)
{
    if (option == QLatin1String("--db"))
        options.database = value;
    else if (option == QLatin1String("--listen"))
        options.listen = value;
    else if (option == QLatin1String("--tls-cert"))
        options.tlsCertificate = value;
    else if (option == QLatin1String("--tls-key"))
        options.tlsKey = value;
    else if (option == QLatin1String("--update-policy"))
        options.updatePolicy = value;
    else
        return false;
    return true;
}

// False stands for an unknown name as well as for a refused value, which is why parse has one
// message for both. The options change only when the value was accepted.
bool readNumberOption(ServiceOptions &options, const QString &option, const QString &value)
{
    for (const NumberOption &known : numberOptions()) {
        if (option != QLatin1String(known.name))
            continue;
        qint64 number = 0;
        const bool ok = known.size ? readSize(value, known.low, known.high, number)
                                   : readNumber(value, known.low, known.high, number);
        if (ok)
            known.store(options, number);
        return ok;
    }
    return false;
}

} // namespace

// On failure the result is empty and error holds the reason, so error must point to a string; on
// success it is left alone. An option given twice keeps its last value.
std::optional<ServiceOptions> ServiceOptions::parse(const QStringList &arguments, QString *error)
{
    ServiceOptions options;
    qsizetype i = 0;
    // value(0) gives an empty string for an empty list, where at(0) would need an element, so a
    // start without arguments goes on with the defaults.
    if (arguments.value(0) == QLatin1String("account")) {
        if (arguments.size() < 3 || arguments.at(1) != QLatin1String("add")) {
            *error = QStringLiteral("expected: account add NAME");
            return std::nullopt;
        }
        options.command = Command::AddAccount;
        options.accountName = arguments.at(2);
        // Skips "account", "add" and the name; the options after them are read as for the service,
        // so --db works with both commands.
        i = 3;
    }
    for (; i < arguments.size(); ++i) {
        const QString &option = arguments.at(i);
        // Every option takes a value, so a last argument standing alone is an error whatever its
        // name is.
        if (i + 1 >= arguments.size()) {
            *error = QStringLiteral("unknown option or missing value: %1").arg(option);
            return std::nullopt;
        }
        // Moves past the value too, and takes it as it is: in "--db --port", "--port" becomes the
        // database path.
        const QString value = arguments.at(++i);
        if (!readTextOption(options, option, value) && !readNumberOption(options, option, value)) {
            *error = QStringLiteral("unknown option or bad value: %1 %2").arg(option, value);
            return std::nullopt;
        }
    }
    // The two tests differ only when exactly one of the pair was given; both or neither passes.
    if (options.tlsCertificate.isEmpty() != options.tlsKey.isEmpty()) {
        *error = QStringLiteral("--tls-cert and --tls-key go together");
        return std::nullopt;
    }
    // Filled in last because defaultDatabase() creates its folder: a command line that is refused,
    // or that names its own file, leaves the disk untouched.
    if (options.database.isEmpty())
        options.database = defaultDatabase();
    return options;
}

// The defaults in brackets are plain text, so a changed default in ServiceLimits must be changed
// here too.
QString ServiceOptions::usage()
{
    return QStringLiteral(
        "usage: morvantelo-service [--db FILE] [--listen ADDR] [--port N] [--tls-cert F --tls-key F]\n"
        "                          [--page-size N] [--key-max-age SECONDS] [--update-policy FILE] [--threads N]\n"
        "                          [limits...]\n"
        "       morvantelo-service account add NAME [--db FILE]   (password read from standard input)\n"
        "--port 0 picks a free port; --key-max-age 0 accepts keys of any age.\n"
        "Limits (SIZE in bytes, or with K, M or G; defaults in brackets):\n"
        "  --max-body SIZE [32M]            largest request body\n"
        "  --max-header SIZE [32K]          request line and headers together\n"
        "  --header-timeout S [10]          for the request line and headers to arrive\n"
        "  --transfer-timeout S [30]        for a body or a reply, plus its size at --min-rate\n"
        "  --min-rate SIZE [32K]            slowest transfer accepted, per second\n"
        "  --keep-alive-timeout S [5]       an idle connection waits this long\n"
        "  --keep-alive-max N [100]         requests on one connection\n"
        "  --max-connections N [512]        connections at once\n"
        "  --buffer-budget SIZE [256M]      request and reply bytes held for all connections\n"
        "  --max-nodes N [500]              record nodes of one kind in one message\n"
        "  --max-reply SIZE [page size x 3M] payload of one reply\n"
        "  --max-attributes N [16]          attributes of one element of a message\n"
        "  --max-depth N [32]               nesting of the elements of a message\n"
        "  --parse-timeout S [10]           for reading one message\n"
        "  --password-checks N [4]          slow password hashes at once (16 MiB each)\n");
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
