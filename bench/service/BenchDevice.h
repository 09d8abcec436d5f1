#pragma once

#include "sync/ResponseParser.h"

#include <QString>

#include <functional>
#include <map>

namespace mvt {

class ServiceDatabase;

// One device's side of a synchronization with the reference service, as the program runs it (up to
// five records per phase-1 message, the uploads in phase 2, then paging, the history and the end of
// the session), keeping the versions the service gave it. Recipes are numbered 1, 2, ... on one device.
class BenchDevice
{
public:
    // Sends one "syncData" message and answers the reply payload; empty when the call failed.
    using Transport = std::function<QString(const QString &message)>;

    static constexpr int batchSize = 5;
    static const QString device;

    explicit BenchDevice(Transport transport) : m_transport(std::move(transport)) {}

    std::map<int, int> &versions() { return m_versions; }

    // Sends every record (the first `changed` as modified), uploads what the service asks for,
    // pages the server's records, sends the history and ends the session. A failed call raises
    // std::runtime_error.
    void synchronize(int changed, int edit);
    // Pages until the service says nothing remains.
    void page(ResponseParser &parser);
    void end(ResponseParser &parser);

    // Stores recipes 1 to count for the account as this device uploads them, recipe n at version n.
    static void seed(ServiceDatabase &db, qint64 account, int count);
    static QString key(int id);
    // The complete node of recipe id with five ingredients and two categories, named for the edit.
    static QString fullRecipe(int id, int version, int edit);

private:
    void send(int phase, const QString &body, ResponseParser &parser);
    void takeVersions(ResponseParser &parser);

    Transport m_transport;
    std::map<int, int> m_versions;
};

} // namespace mvt
