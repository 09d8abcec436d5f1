#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace mvt {

// Form fields in the order they are sent; the service reads them by name.
using FormFields = QList<QPair<QString, QString>>;

// The blocking form POST to one web method of the service.
class WebServices
{
public:
    WebServices() = delete;

    // A call gives up after this long without a byte moving either way.
    static constexpr std::chrono::milliseconds defaultIdleTimeout{std::chrono::seconds(32)};
    // A call also gives up when fewer bytes than this move each second, both ways together, for as long
    // as its idle time-out (and never less than the default one): a service that trickles its reply
    // would otherwise hold the call, and the main thread with it, for hours.
    static constexpr long speedFloorBytesPerSecond = 1024;

    // Posts the fields to serviceUrl + "/" + method and answers the reply text; the empty text on any
    // failure: cancellation of the calling thread (before each field and on every turn of the transfer;
    // never on the main thread), the idle time-out, the speed floor, a failed transfer, or a reply that
    // is not valid UTF-8. The reply's HTTP status is not looked at: the envelope tells the outcome. A call
    // to this computer never goes through a proxy of the environment.
    static QString callWebService(const QString &serviceUrl, const QString &method, const FormFields &params,
                                  std::chrono::milliseconds idleTimeout = defaultIdleTimeout);

    // A page fetched whole: its HTTP status and its bytes.
    struct Page
    {
        int status = 0;
        QByteArray body;
    };
    // A blocking GET with the same rules as a call (cancellation, idle time-out, speed floor, no proxy
    // for this computer); nullopt when no reply came.
    static std::optional<Page> getPage(const QUrl &url, std::chrono::milliseconds idleTimeout = defaultIdleTimeout);

    // Whether the calling thread has been asked to stop; the main thread never is.
    static bool isCallCancelled();

    // "localhost", "::1" or an IPv4 address 127.x.y.z: a host on this computer.
    static bool isLoopbackHost(const QString &host);
};

} // namespace mvt
