#include "service/Accounts.h"
#include "service/ServiceDatabase.h"
#include "service/ServiceOptions.h"
#include "service/ServiceServer.h"
#include "service/UpdatePolicy.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <malloc.h>
#include <pthread.h>
#include <string>
#include <thread>

using namespace mvt;

namespace {

int addAccount(const ServiceOptions &options)
{
    // The password comes on standard input, so it shows in no process list or shell history.
    std::string line;
    std::getline(std::cin, line);
    const QString password = QString::fromUtf8(line).remove(QLatin1Char('\r'));
    ServiceDatabase db(options.database);
    Accounts accounts(db);
    const Accounts::AddResult result = accounts.add(options.accountName, password);
    if (result != Accounts::AddResult::Added) {
        std::fprintf(stderr, "%s\n",
                     ServiceTexts::text(Accounts::notice(result), QStringLiteral("en")).toUtf8().constData());
        return 1;
    }
    std::printf("account %s added\n", options.accountName.toUtf8().constData());
    return 0;
}

int serve(const ServiceOptions &options)
{
    UpdatePolicy policy;
    const QString policyFile = options.updatePolicy;
    if (!policyFile.isEmpty()) {
        QString error;
        std::optional<UpdatePolicy> read = UpdatePolicy::fromFile(policyFile, &error);
        if (!read) {
            std::fprintf(stderr, "morvantelo-service: %s\n", error.toUtf8().constData());
            return 2;
        }
        policy = *read;
    }

    // SIGTERM and SIGINT are taken by one thread that stops the server; every other thread,
    // those of the server included, has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ServiceServer server(options, policy);
    const int port = server.bind();
    if (port < 0) {
        const char *reason = server.bindError() == EADDRINUSE ? ": the address is in use" : "";
        std::fprintf(stderr, "morvantelo-service: cannot listen on %s:%d%s\n", options.listen.toUtf8().constData(),
                     options.port, reason);
        return 2;
    }
    std::printf("morvantelo-service listening on %s:%d\n", options.listen.toUtf8().constData(), port);
    std::fflush(stdout);

    std::thread stopper([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    const bool served = server.listen();
    // When the server ends on its own, the waiting thread is woken with the same signal.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::printf("morvantelo-service stopped\n");
    return served ? 0 : 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // Large buffers (bodies, photos, password hashes) go back to the system when freed. Left to
    // itself the allocator raises this threshold after the first one and keeps every later one in
    // its per-thread heaps, so the memory held would grow with the number of workers.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        std::fputs(ServiceOptions::usage().toUtf8().constData(), stdout);
        return 0;
    }
    QString error;
    const std::optional<ServiceOptions> options = ServiceOptions::parse(arguments, &error);
    if (!options) {
        std::fprintf(stderr, "morvantelo-service: %s\n%s", error.toUtf8().constData(),
                     ServiceOptions::usage().toUtf8().constData());
        return 2;
    }
    try {
        return options->command == ServiceOptions::Command::AddAccount ? addAccount(*options) : serve(*options);
    } catch (const std::exception &fault) {
        std::fprintf(stderr, "morvantelo-service: %s\n", fault.what());
        return 2;
    }
}
