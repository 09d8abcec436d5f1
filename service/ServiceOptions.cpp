#include "service/ServiceOptions.h"

#include <QDir>
#include <QStandardPaths>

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
        if (i + 1 >= arguments.size()) {
            *error = QStringLiteral("unknown option or missing value: %1").arg(option);
            return std::nullopt;
        }
        const QString value = arguments.at(++i);
        qint64 number = 0;
        if (option == QLatin1String("--db")) {
            options.database = value;
        } else if (option == QLatin1String("--listen")) {
            options.listen = value;
        } else if (option == QLatin1String("--port") && readNumber(value, 0, 65535, number)) {
            options.port = static_cast<int>(number);
        } else if (option == QLatin1String("--tls-cert")) {
            options.tlsCertificate = value;
        } else if (option == QLatin1String("--tls-key")) {
            options.tlsKey = value;
        } else if (option == QLatin1String("--page-size") && readNumber(value, 1, 1000, number)) {
            options.pageSize = static_cast<int>(number);
        } else if (option == QLatin1String("--key-max-age") && readNumber(value, 0, 10LL * 365 * 86400, number)) {
            options.keyMaxAge = number;
        } else if (option == QLatin1String("--update-policy")) {
            options.updatePolicy = value;
        } else if (option == QLatin1String("--threads") && readNumber(value, 1, 1024, number)) {
            options.threads = static_cast<int>(number);
        } else {
            *error = QStringLiteral("unknown option or bad value: %1 %2").arg(option, value);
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
    return QStringLiteral(
        "usage: morvantelo-service [--db FILE] [--listen ADDR] [--port N] [--tls-cert F --tls-key F]\n"
        "                          [--page-size N] [--key-max-age SECONDS] [--update-policy FILE] [--threads N]\n"
        "       morvantelo-service account add NAME [--db FILE]   (password read from standard input)\n"
        "--port 0 picks a free port; --key-max-age 0 accepts keys of any age.\n");
}

QString ServiceOptions::defaultDatabase()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/Morvantelo");
    QDir().mkpath(folder);
    return folder + QLatin1String("/service.sqlite");
}

} // namespace mvt
