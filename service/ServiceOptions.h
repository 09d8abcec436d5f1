#pragma once

#include "service/ServiceLimits.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace mvt {

// The command line of morvantelo-service.
struct ServiceOptions
{
    enum class Command
    {
        Serve,
        AddAccount
    };

    Command command = Command::Serve;
    QString accountName;
    QString database;
    QString listen = QStringLiteral("127.0.0.1");
    int port = 8733;
    QString tlsCertificate;
    QString tlsKey;
    int pageSize = 20;
    qint64 keyMaxAge = 900;
    QString updatePolicy;
    int threads = 32;
    ServiceLimits limits;

    // arguments without the program name; nullopt with a message in error for a wrong line.
    static std::optional<ServiceOptions> parse(const QStringList &arguments, QString *error);
    static QString usage();
    // The database file when --db is not given: service.sqlite in the user's Morvantelo data folder.
    static QString defaultDatabase();
};

} // namespace mvt
