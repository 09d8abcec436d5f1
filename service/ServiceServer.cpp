#include "service/ServiceServer.h"

#include "service/BufferedStream.h"
#include "service/CredentialKey.h"
#include "service/Envelope.h"
#include "service/FormBody.h"
#include "service/FrontServer.h"
#include "service/MessageReader.h"
#include "service/Pages.h"
#include "service/RequestRefused.h"
#include "service/TlsContext.h"
#include "store/DatabaseError.h"

#include <QDateTime>

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace mvt {

namespace {

using Text = ServiceTexts::Text;

// Success and failure both go out with status 200, so a client learns the outcome from the
// envelope and not from the HTTP status.
void sendEnvelope(httplib::Response &response, const QByteArray &envelope)
{
    response.status = 200;
    response.set_content(envelope.toStdString(), Envelope::contentType);
}

void sendPage(httplib::Response &response, int status, const QByteArray &page)
{
    response.status = status;
    response.set_content(page.toStdString(), Pages::contentType);
}

// A parameter missing from the request reads as an empty string, the same as one sent without a
// value.
QString param(const httplib::Request &request, const char *name)
{
    return QString::fromStdString(request.get_param_value(name));
}

// A form body as far as it is read: a body past the limit is read no further than the limit.
struct ReadBody
{
    QByteArray bytes;
    bool complete = false;
    bool tooLarge = false;
};

// The body is read here rather than by the HTTP layer, whose own limit for form bodies is far
// below a phase-2 message with photos, and whose answer past it is a bare error status.
ReadBody readBody(const httplib::Request &request, const httplib::ContentReader &reader, qint64 limit)
{
    ReadBody body;
    // A body stated longer than the limit is too large however much of it comes; past the service's
    // body limit the HTTP layer reads none of it.
    body.tooLarge = QByteArray::fromStdString(request.get_header_value("Content-Length")).toLongLong() > limit;
    body.complete = reader([&](const char *data, size_t length) {
        const qint64 room = limit - body.bytes.size();
        body.bytes.append(data, static_cast<qsizetype>(std::min<qint64>(room, static_cast<qint64>(length))));
        if (static_cast<qint64>(length) > room) {
            body.tooLarge = true;
            return false;
        }
        return true;
    });
    return body;
}

// Runs one web method: a refusal becomes a failure envelope with its text in the request's
// language; a fault of the server is logged (never with the request's fields) and reported.
template <class Body>
void answer(const httplib::Request &request, httplib::Response &response, const httplib::ContentReader &reader,
            qint64 maxBodyBytes, Body &&body)
{
    const ReadBody read = readBody(request, reader, maxBodyBytes);
    if (!read.complete || read.tooLarge) {
        sendEnvelope(response, Envelope::failure(
                                   ServiceTexts::text(read.tooLarge ? Text::TooLarge : Text::Unreadable, QString())));
        return;
    }
    const std::optional<FormBody> form = FormBody::parse(read.bytes);
    const QString language = form ? form->value(QStringLiteral("language")) : QString();
    try {
        if (!form)
            throw RequestRefused(Text::NotUtf8);
        sendEnvelope(response, body(*form));
    } catch (const RequestRefused &refused) {
        sendEnvelope(response, Envelope::failure(ServiceTexts::text(refused.reason(), language)));
    } catch (const std::exception &fault) {
        std::fprintf(stderr, "morvantelo-service: request failed: %s\n", fault.what());
        sendEnvelope(response, Envelope::failure(ServiceTexts::text(Text::ServerFault, language)));
    }
}

// The language of a form cut short, from the fields that came whole before the cut: a browser
// sends the terms page's hidden language field first.
QString leadingLanguage(const QByteArray &start)
{
    const std::optional<FormBody> fields = FormBody::parse(start.left(std::max<qsizetype>(start.lastIndexOf('&'), 0)));
    return fields ? fields->value(QStringLiteral("language")) : QString();
}

// Gives the field's undecoded bytes, so the caller chooses between parsing them and decoding them
// as UTF-8. Call it inside answer(), which turns the refusal into an envelope.
QByteArray required(const FormBody &form, const char *name)
{
    const QString field = QString::fromLatin1(name);
    if (!form.has(field))
        throw RequestRefused(Text::MissingField);
    return form.bytes(field);
}

} // namespace

// The database is built before the account, sync and share objects that take it, an order set by
// the member declarations in the header.
ServiceServer::ServiceServer(const ServiceOptions &options, const UpdatePolicy &policy)
    : m_options(options), m_policy(policy), m_db(options.database), m_accounts(m_db, options.limits.passwordChecks),
      m_sync(m_db, options.pageSize, options.limits), m_share(m_db, m_accounts)
{
    // A client that goes away while its TLS reply is written must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Without a certificate m_tls stays null, and the connection front is given a null pointer in
    // its place.
    if (!options.tlsCertificate.isEmpty())
        m_tls = std::make_unique<TlsContext>(options.tlsCertificate, options.tlsKey);
    // The callback looks up m_front when a socket arrives, not now, so the server can be made
    // before the front exists. No socket arrives until listen() runs.
    m_server = std::make_unique<FrontServer>([this](int socket) { m_front->admit(socket); });
    // The same limit as the one answer() counts against, so the declared length and the bytes
    // really read are judged alike.
    m_server->set_payload_max_length(static_cast<size_t>(options.limits.maxBodyBytes));
    m_server->set_keep_alive_max_count(static_cast<size_t>(options.limits.keepAliveRequests));
    m_server->set_keep_alive_timeout(options.limits.keepAliveSeconds);
    routes();
    // Made last because it takes the TLS context as a plain pointer and calls back into a server
    // whose routes must be in place.
    m_front = std::make_unique<ConnectionFront>(
        m_options.limits, options.threads,
        [this](FramedRequest &&request, const PeerAddress &peer, bool closeAfter) {
            return answerRequest(std::move(request), peer, closeAfter);
        },
        m_tls.get());
}

// Defined here because the header only forward-declares FrontServer and TlsContext, and unique_ptr
// needs the full types to delete them. Members go in reverse order, so the front is destroyed
// before the server and the TLS context it uses.
ServiceServer::~ServiceServer() = default;

int ServiceServer::bind()
{
    const std::string host = m_options.listen.toStdString();
    errno = 0;
    const int port = m_options.port == 0                            ? m_server->bind_to_any_port(host)
                     : m_server->bind_to_port(host, m_options.port) ? m_options.port
                                                                    : -1;
    m_bindError = port > 0 ? 0 : errno;
    if (port > 0)
        m_server->setBacklog(m_options.limits.maxConnections);
    return port;
}

bool ServiceServer::listen()
{
    // A stop that came first skips the loop and still counts as served, so listen() answers true
    // without accepting a connection.
    const bool served = m_stopRequested || m_server->listen_after_bind();
    // Set before the front is stopped, so that a stop() waiting for the loop is released at once,
    // also when the loop failed to start.
    m_listenEnded = true;
    m_front->stop();
    return served;
}

ConnectionFront::Reply ServiceServer::answerRequest(FramedRequest &&request, const PeerAddress &peer, bool closeAfter)
{
    // The request is moved into the stream, which stands in for a socket: the HTTP server reads
    // from it and its reply is collected there.
    BufferedStream stream(std::move(request), peer);
    bool closed = false;
    const bool answered = m_server->answer(stream, closeAfter, closed);
    // The connection stays open only if all three agree: the front did not ask to close, the
    // server did not close, and the request was answered.
    return {stream.takeReply(), closeAfter || closed || !answered};
}

void ServiceServer::stop()
{
    // The HTTP layer's stop only ends a loop that runs already; a stop (a signal) that comes
    // before the loop has started waits for it, so that it is never lost.
    m_stopRequested = true;
    // Either flag ends the wait: the loop is running and can be stopped, or listen() is past it
    // and there is nothing left to stop.
    while (!m_server->is_running() && !m_listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_server->stop();
}

void ServiceServer::routes()
{
    using httplib::ContentReader;
    using httplib::Request;
    using httplib::Response;
    m_server->Post("/services/syncservice.asmx/Synchronize",
                   [this](const Request &q, Response &r, const ContentReader &c) { synchronize(q, c, r); });
    m_server->Post("/services/shareservice.asmx/ShareRecipe",
                   [this](const Request &q, Response &r, const ContentReader &c) { shareRecipe(q, c, r); });
    m_server->Post("/services/updaterservice.asmx/CheckForUpdates",
                   [this](const Request &q, Response &r, const ContentReader &c) { checkForUpdates(q, c, r); });
    m_server->Get("/DownloadsIphone.aspx", [this](const Request &q, Response &r) { downloadRecipe(q, r); });
    m_server->Get("/RecipeView.aspx", [this](const Request &q, Response &r) { viewRecipe(q, r); });
    m_server->Get("/TermsOfUse.aspx",
                  [](const Request &q, Response &r) { sendPage(r, 200, Pages::terms(param(q, "Language"))); });
    m_server->Get("/Downloads.aspx", [this](const Request &q, Response &r) {
        sendPage(r, 200, Pages::downloads(param(q, "Language"), m_policy.versions(QString()).latest));
    });
    m_server->Get("/AboutUs.aspx", [](const Request &q, Response &r) {
        sendPage(r, 200, Pages::about(param(q, "L"), QStringLiteral(MVT_SERVICE_VERSION)));
    });
    m_server->Post("/Register",
                   [this](const Request &q, Response &r, const ContentReader &c) { registerAccount(q, c, r); });

    // The web methods answer a body over the limit themselves (see answer()), with an envelope.
    m_server->set_error_handler([](const Request &, Response &r) {
        if (r.body.empty())
            sendPage(r, r.status, Pages::notFound(QString()));
    });
    m_server->set_exception_handler([](const Request &, Response &r, std::exception_ptr fault) {
        try {
            std::rethrow_exception(fault);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "morvantelo-service: page failed: %s\n", e.what());
        }
        r.status = 500;
        r.set_content(std::string("Internal error"), "text/plain; charset=utf-8");
    });
}

qint64 ServiceServer::verifiedAccount(const FormBody &form, const httplib::Request &request)
{
    // The key is decoded before any password check, with the current time in seconds to judge its
    // age against keyMaxAge.
    const CredentialKey::Decoded credentials = CredentialKey::decode(
        QString::fromUtf8(required(form, "key")), m_options.keyMaxAge, QDateTime::currentSecsSinceEpoch());
    const Accounts::Verdict verdict =
        m_accounts.verify(credentials.account, credentials.password, QString::fromStdString(request.remote_addr));
    switch (verdict.outcome) {
    case Accounts::Outcome::Accepted:
        return verdict.account;
    case Accounts::Outcome::Throttled:
        throw RequestRefused(Text::TooManyAttempts);
    case Accounts::Outcome::Refused:
        // A refusal leaves the switch for the throw below it, so an outcome without a case of its
        // own can never be taken as accepted.
        break;
    }
    throw RequestRefused(Text::WrongCredentials);
}

void ServiceServer::synchronize(const httplib::Request &request, const httplib::ContentReader &reader,
                                httplib::Response &response)
{
    answer(request, response, reader, m_options.limits.maxBodyBytes, [&](const FormBody &form) {
        // The order matters: a missing field is refused before a password check is spent on it,
        // and the message is parsed only once the account is verified.
        const QByteArray data = required(form, "syncData");
        const qint64 account = verifiedAccount(form, request);
        const SyncMessage message = MessageReader::readSync(data, ParseLimits::from(m_options.limits));
        return Envelope::success(m_sync.handle(account, message, QDateTime::currentSecsSinceEpoch()));
    });
}

void ServiceServer::shareRecipe(const httplib::Request &request, const httplib::ContentReader &reader,
                                httplib::Response &response)
{
    answer(request, response, reader, m_options.limits.maxBodyBytes, [&](const FormBody &form) {
        const QByteArray data = required(form, "recipeData");
        const qint64 account = verifiedAccount(form, request);
        m_share.share(account, data, QDateTime::currentSecsSinceEpoch(), ParseLimits::from(m_options.limits));
        // The envelope has no data to return, so its first part is empty and the confirmation goes
        // in the second.
        return Envelope::success(QString(), ServiceTexts::text(Text::Shared, form.value(QStringLiteral("language"))));
    });
}

void ServiceServer::checkForUpdates(const httplib::Request &request, const httplib::ContentReader &reader,
                                    httplib::Response &response)
{
    answer(request, response, reader, m_options.limits.maxBodyBytes, [&](const FormBody &form) {
        // No account is needed here. A missing appVersion is refused, while appId is read without
        // that check.
        return Envelope::success(
            m_policy.answer(form.value(QStringLiteral("appId")), QString::fromUtf8(required(form, "appVersion"))));
    });
}

void ServiceServer::downloadRecipe(const httplib::Request &request, httplib::Response &response)
{
    // This "key" comes from the recipe's link and is looked up as it is; it is not the credential
    // key that the web methods decode. Whoever has the link needs no account.
    const std::optional<ShareHandler::Linked> linked = m_share.linked(param(request, "key"));
    if (!linked) {
        sendPage(response, 404, Pages::notFound(QString()));
        return;
    }
    response.status = 200;
    response.set_content(ShareHandler::downloadXml(linked->recipe).toStdString(), "text/xml; charset=utf-8");
}

void ServiceServer::viewRecipe(const httplib::Request &request, httplib::Response &response)
{
    const std::optional<ShareHandler::Linked> linked = m_share.linked(param(request, "key"));
    if (!linked) {
        sendPage(response, 404, Pages::notFound(QString()));
        return;
    }
    // The page uses the language kept with the shared recipe, not one from the visitor's request.
    sendPage(response, 200, Pages::recipe(linked->recipe, linked->language));
}

void ServiceServer::registerAccount(const httplib::Request &request, const httplib::ContentReader &reader,
                                    httplib::Response &response)
{
    const ReadBody read = readBody(request, reader, std::min(Accounts::signUpFormBytes, m_options.limits.maxBodyBytes));
    if (read.tooLarge || !read.complete) {
        const QString language = leadingLanguage(read.bytes);
        const Text notice = read.tooLarge ? Text::SignUpFormTooLarge : Text::Unreadable;
        sendPage(response, read.tooLarge ? 413 : 400, Pages::terms(language, ServiceTexts::text(notice, language)));
        return;
    }
    const std::optional<FormBody> form = FormBody::parse(read.bytes);
    const QString language = form ? form->value(QStringLiteral("language")) : QString();
    if (!form) {
        sendPage(response, 400, Pages::terms(language, ServiceTexts::text(Text::NotUtf8, language)));
        return;
    }
    const Accounts::AddResult result =
        m_accounts.add(form->value(QStringLiteral("name")), form->value(QStringLiteral("password")));
    const bool taken = result == Accounts::AddResult::Taken || result == Accounts::AddResult::TakenInOtherCase;
    const int status = result == Accounts::AddResult::Added ? 200 : taken ? 409 : 400;
    sendPage(response, status, Pages::terms(language, ServiceTexts::text(Accounts::notice(result), language)));
}

} // namespace mvt
