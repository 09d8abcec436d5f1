#pragma once

#include "bench/service/HostileClient.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <array>

namespace mvt {

// The service under abuse: well-behaved clients synchronize an account of 1,000 recipes for a
// while, first alone, then beside hostile connections of every kind; prints their synchronizations
// per second, their failures, the service's peak resident memory and what the hostile clients sent.
class AbuseRun
{
public:
    AbuseRun(int seconds, int clients, int hostilePerKind);
    ~AbuseRun();

    // 0 when the run could be made.
    int run();

private:
    struct Figures
    {
        int syncs = 0;
        int failures = 0;
        double seconds = 0;
        qint64 peakKiB = 0;
        std::array<int, HostileClient::kinds> hostile{};
    };

    bool prepare();
    Figures measure(bool withHostile);
    qint64 peakResidentKiB() const;
    void resetPeak() const;
    static void print(const char *name, const Figures &figures);

    int m_seconds;
    int m_clients;
    int m_hostilePerKind;
    QTemporaryDir m_dir;
    QProcess m_service;
    int m_port = 0;
    QString m_attackerRecipe;
};

} // namespace mvt
