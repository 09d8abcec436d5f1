#include "sync/WebServices.h"

#include "sync/CurlLibrary.h"
#include "sync/Formatters.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <QtGlobal>

#include <algorithm>
#include <memory>

namespace mvt {

namespace {

// Replies are held whole in memory; one larger than this is refused rather than exhausting memory.
constexpr qsizetype maximumReplySize = 256 * 1024 * 1024;

struct Transfer
{
    QByteArray reply;
    std::chrono::milliseconds idleTimeout;
    std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
    curl_off_t downloaded = 0;
    curl_off_t uploaded = 0;
    bool cancelled = false;
    bool idle = false;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};
};

// libcurl hands over the body in pieces and takes a return value other than the piece's size as an
// order to abort, so returning 0 ends the transfer. The flag set first keeps the real reason.
size_t collectReply(char *data, size_t size, size_t count, void *userData)
{
    auto *transfer = static_cast<Transfer *>(userData);
    if (WebServices::isCallCancelled()) {
        transfer->cancelled = true;
        return 0;
    }
    const size_t bytes = size * count;
    // Tested before the append, so the buffer never grows past the limit; a reply of exactly that
    // size still passes.
    if (transfer->reply.size() + static_cast<qsizetype>(bytes) > maximumReplySize) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->reply.append(data, static_cast<qsizetype>(bytes));
    transfer->lastActivity = std::chrono::steady_clock::now();
    return bytes;
}

// Header bytes count as activity but stay out of the reply. The full size must be returned, or
// libcurl would abort.
size_t noteHeader(char *, size_t size, size_t count, void *userData)
{
    static_cast<Transfer *>(userData)->lastActivity = std::chrono::steady_clock::now();
    return size * count;
}

// Called by the transfer at least about once a second, also while nothing moves.
int watchTransfer(void *userData, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto *transfer = static_cast<Transfer *>(userData);
    if (WebServices::isCallCancelled()) {
        transfer->cancelled = true;
        return 1;
    }
    const auto now = std::chrono::steady_clock::now();
    // libcurl passes running totals, so a change in either one means bytes have moved. With a
    // time-out of 32 s and the last activity at 10 s, the first check at or after 42 s stops the
    // transfer.
    if (downloaded != transfer->downloaded || uploaded != transfer->uploaded) {
        transfer->downloaded = downloaded;
        transfer->uploaded = uploaded;
        transfer->lastActivity = now;
    } else if (now - transfer->lastActivity >= transfer->idleTimeout) {
        transfer->idle = true;
        return 1;
    }
    return 0;
}

// One deleter serves both handles and header lists, since the functions that free them are reached
// through the library object.
struct CurlDeleter
{
    const CurlLibrary *curl;
    void operator()(CURL *handle) const { curl->easyCleanup(handle); }
    void operator()(curl_slist *list) const { curl->slistFreeAll(list); }
};

using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// A fresh transfer handle, or none (with a log line) when the library or the handle cannot be had.
CurlHandle newHandle(const CurlLibrary *curl, const char *call)
{
    CURL *handle = curl ? curl->easyInit() : nullptr;
    if (!handle)
        qWarning("%s not made: the HTTP client could not be set up", call);
    // Without a library the deleter holds a null pointer, which is not used: unique_ptr skips its
    // deleter for a null handle.
    return CurlHandle(handle, CurlDeleter{curl});
}

// Only the address is logged: the body carries the key and the user's data.
QString logAddress(const QString &url)
{
    return QUrl(url).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

// What every transfer shares: http and https only, the reply collected, the cancellation and idle
// watch, the speed floor, no proxy for this computer, certificates checked.
void setUpTransfer(const CurlLibrary &curl, CURL *handle, const QByteArray &urlBytes, Transfer &transfer)
{
    const auto setopt = curl.easySetopt;
    setopt(handle, CURLOPT_URL, urlBytes.constData());
    setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    setopt(handle, CURLOPT_WRITEFUNCTION, collectReply);
    setopt(handle, CURLOPT_WRITEDATA, &transfer);
    setopt(handle, CURLOPT_HEADERFUNCTION, noteHeader);
    setopt(handle, CURLOPT_HEADERDATA, &transfer);
    setopt(handle, CURLOPT_NOPROGRESS, 0L);
    setopt(handle, CURLOPT_XFERINFOFUNCTION, watchTransfer);
    setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(transfer.idleTimeout.count()));
    // The floor is held for no shorter than the idle time-out, so a silent service still ends as that says.
    const auto floorTime =
        std::chrono::ceil<std::chrono::seconds>(std::max(transfer.idleTimeout, WebServices::defaultIdleTimeout));
    setopt(handle, CURLOPT_LOW_SPEED_LIMIT, WebServices::speedFloorBytesPerSecond);
    setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(floorTime.count()));
    setopt(handle, CURLOPT_ERRORBUFFER, transfer.error);
    setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // A proxy elsewhere cannot reach this computer's service, and must not see the key sent to it in the clear.
    if (WebServices::isLoopbackHost(QUrl(QString::fromUtf8(urlBytes)).host()))
        setopt(handle, CURLOPT_NOPROXY, "*");
    // Certificates and host names are checked (libcurl's defaults, set here so no one turns them off).
    setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
}

const char *failureReason(const CurlLibrary &curl, const Transfer &transfer, CURLcode result)
{
    return transfer.cancelled  ? "cancelled"
           : transfer.idle     ? "no data within the idle time-out"
           : transfer.tooLarge ? "reply too large"
           : transfer.error[0] ? transfer.error
                               : curl.easyStrerror(result);
}

} // namespace

bool WebServices::isCallCancelled()
{
    QThread *current = QThread::currentThread();
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && current == application->thread())
        return false;
    return current->isInterruptionRequested();
}

bool WebServices::isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.first() != QLatin1String("127"))
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value > 255)
            return false;
    }
    return true;
}

QString WebServices::callWebService(const QString &serviceUrl, const QString &method, const FormFields &params,
                                    std::chrono::milliseconds idleTimeout)
{
    QByteArray body;
    for (const auto &[name, value] : params) {
        if (isCallCancelled())
            return QString();
        if (!body.isEmpty())
            body.append('&');
        // Names go out as they stand and only values are formatted, so a name must not contain
        // characters such as "&" or "=".
        body.append(name.toUtf8());
        body.append('=');
        body.append(Formatters::formatStringForURL(value).toLatin1());
    }

    const CurlLibrary *curl = CurlLibrary::instance();
    const CurlHandle handle = newHandle(curl, "Web service call");
    if (!handle)
        return QString();
    const QString url = serviceUrl + QLatin1Char('/') + method;
    const QByteArray urlBytes = url.toUtf8();
    // Without "Expect:" a larger body would wait for the server's go-ahead first.
    const std::unique_ptr<curl_slist, CurlDeleter> headers(
        curl->slistAppend(nullptr, "Content-Type: application/x-www-form-urlencoded"), CurlDeleter{curl});
    // Appending to a list that has entries returns the same head, so the result is only tested; on
    // failure the existing list is still freed by its owner.
    if (!headers || !curl->slistAppend(headers.get(), "Expect:")) {
        qWarning("Web service call not made: out of memory");
        return QString();
    }

    Transfer transfer{QByteArray(), idleTimeout};
    setUpTransfer(*curl, handle.get(), urlBytes, transfer);
    curl->easySetopt(handle.get(), CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the bytes, so the body must stay alive and
    // unchanged until easyPerform() returns.
    curl->easySetopt(handle.get(), CURLOPT_POSTFIELDS, body.constData());
    curl->easySetopt(handle.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl->easySetopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());

    const CURLcode result = curl->easyPerform(handle.get());
    if (result != CURLE_OK) {
        qWarning("Web service call to %s failed: %s", qPrintable(logAddress(url)),
                 failureReason(*curl, transfer, result));
        return QString();
    }

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result becomes a QString, so hasError() has to come after
    // this line. Being stateless, the decoder also reports a character cut off at the end of the
    // reply.
    QString reply = decoder.decode(transfer.reply);
    if (decoder.hasError()) {
        qWarning("Web service reply from %s is not valid UTF-8", qPrintable(logAddress(url)));
        return QString();
    }
    return reply;
}

std::optional<WebServices::Page> WebServices::getPage(const QUrl &url, std::chrono::milliseconds idleTimeout)
{
    if (isCallCancelled())
        return std::nullopt;
    const CurlLibrary *curl = CurlLibrary::instance();
    const CurlHandle handle = newHandle(curl, "Page fetch");
    if (!handle)
        return std::nullopt;
    const QByteArray urlBytes = url.toEncoded();
    Transfer transfer{QByteArray(), idleTimeout};
    setUpTransfer(*curl, handle.get(), urlBytes, transfer);
    curl->easySetopt(handle.get(), CURLOPT_HTTPGET, 1L);
    const CURLcode result = curl->easyPerform(handle.get());
    if (result != CURLE_OK) {
        qWarning("Fetching %s failed: %s", qPrintable(logAddress(url.toString())),
                 failureReason(*curl, transfer, result));
        return std::nullopt;
    }
    // An error status is still a page: a 404 comes back with its body, and a redirect is returned
    // rather than followed.
    long status = 0;
    curl->easyGetinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    return Page{static_cast<int>(status), transfer.reply};
}

} // namespace mvt
