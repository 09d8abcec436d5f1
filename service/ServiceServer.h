#pragma once

#include "service/Accounts.h"
#include "service/ConnectionFront.h"
#include "service/ServiceDatabase.h"
#include "service/ServiceOptions.h"
#include "service/ShareHandler.h"
#include "service/SyncHandler.h"
#include "service/UpdatePolicy.h"

#include <atomic>
#include <memory>

namespace httplib {
class ContentReader;
struct Request;
struct Response;
} // namespace httplib

namespace mvt {

class FormBody;
class FrontServer;
class TlsContext;

// The HTTP server: every web method and page of the service over one database.
class ServiceServer
{
public:
    // Opens the database; a failure raises DatabaseError, a bad TLS pair std::runtime_error.
    ServiceServer(const ServiceOptions &options, const UpdatePolicy &policy);
    ~ServiceServer();

    // Binds the listening socket; answers the port, or -1 when it cannot be bound, with the system's
    // error number in bindError().
    int bind();
    int bindError() const { return m_bindError; }
    // Serves until stop(); false when the server could not run.
    bool listen();
    // Ends listen(), whether it is running already or called later; listen() must be called.
    void stop();

private:
    void routes();
    ConnectionFront::Reply answerRequest(FramedRequest &&request, const PeerAddress &peer, bool closeAfter);
    void synchronize(const httplib::Request &request, const httplib::ContentReader &reader,
                     httplib::Response &response);
    void shareRecipe(const httplib::Request &request, const httplib::ContentReader &reader,
                     httplib::Response &response);
    void checkForUpdates(const httplib::Request &request, const httplib::ContentReader &reader,
                         httplib::Response &response);
    void downloadRecipe(const httplib::Request &request, httplib::Response &response);
    void viewRecipe(const httplib::Request &request, httplib::Response &response);
    void registerAccount(const httplib::Request &request, const httplib::ContentReader &reader,
                         httplib::Response &response);
    qint64 verifiedAccount(const FormBody &form, const httplib::Request &request);

    ServiceOptions m_options;
    UpdatePolicy m_policy;
    ServiceDatabase m_db;
    Accounts m_accounts;
    SyncHandler m_sync;
    ShareHandler m_share;
    std::unique_ptr<TlsContext> m_tls;
    std::unique_ptr<FrontServer> m_server;
    std::unique_ptr<ConnectionFront> m_front;
    int m_bindError = 0;
    std::atomic<bool> m_stopRequested = false;
    std::atomic<bool> m_listenEnded = false;
};

} // namespace mvt
