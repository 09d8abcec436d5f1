#include "sync/MorvanteloWebServices.h"
#include "sync/WSClient.h"
#include "sync/cEncoder.h"
#include "texts/Resource.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <functional>
#include <optional>

using namespace mvt;
using namespace std::chrono_literals;

namespace {

// A server on 127.0.0.1 that records each request and answers it as the test scripts.
class ScriptedServer : public QObject
{
    Q_OBJECT

public:
    // Answer sends the whole reply and closes, Silent records the request and leaves the
    // connection open without a word, and Drip spreads the body over time.
    enum class Mode
    {
        Answer,
        Silent,
        Drip
    };

    // Without a port given, listen() lets the system choose a free one, so test runs do not
    // collide. root() therefore has to ask for the port afterwards.
    ScriptedServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &ScriptedServer::accept);
        m_server.listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return m_server.serverPort(); }
    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    void answer(const QByteArray &body, int status = 200)
    {
        m_mode = Mode::Answer;
        m_body = body;
        m_status = status;
    }
    void silent() { m_mode = Mode::Silent; }
    // Sends the header at once and then the body a few bytes at a time (one unless told), with a pause
    // before each piece.
    void drip(const QByteArray &body, int pauseMs, int piece = 1)
    {
        answer(body);
        m_mode = Mode::Drip;
        m_pauseMs = pauseMs;
        m_piece = piece;
    }

    // Counts connections even when no request follows, which makes 0 the proof that nothing left
    // the client. The list below holds only requests that arrived completely.
    int connections = 0;
    QList<QByteArray> requests;

private:
    void accept()
    {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++connections;
            // Collects the bytes of one socket across several signals, so it has to outlive this
            // function. It is freed when the socket is destroyed.
            auto *buffer = new QByteArray;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // TCP may deliver a request in pieces. Until the blank line after the headers is
                // there, the handler just waits for the next signal.
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                qsizetype length = 0;
                for (const QByteArray &line : buffer->left(end).split('\n')) {
                    // Header names ignore case, hence the lowering. The 15 is the length of
                    // "content-length:", and trimming also removes the carriage return that
                    // splitting at the line feed leaves behind.
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                }
                // The 4 covers the blank line's own bytes. With 200 bytes before it and a body of
                // 50, the request is complete at 254.
                if (buffer->size() < end + 4 + length)
                    return;
                // Recorded before the reply goes out, so a test that has its response can already
                // read the request.
                requests.append(*buffer);
                buffer->clear();
                respond(socket);
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QObject::destroyed, this, [buffer] { delete buffer; });
        }
    }

    void respond(QTcpSocket *socket)
    {
        if (m_mode == Mode::Silent)
            return;
        const QByteArray reason = m_status == 200 ? "OK" : "Internal Server Error";
        const QByteArray reply =
            "HTTP/1.1 " + QByteArray::number(m_status) + " " + reason +
            "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + QByteArray::number(m_body.size()) +
            "\r\nConnection: close\r\n\r\n" + m_body;
        if (m_mode == Mode::Answer) {
            socket->write(reply);
            socket->disconnectFromHost();
            return;
        }
        socket->write(reply.left(reply.size() - m_body.size()));
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(reply.size() - m_body.size());
        connect(timer, &QTimer::timeout, socket, [socket, timer, reply, sent, piece = m_piece] {
            socket->write(reply.mid(*sent, piece));
            *sent = qMin(*sent + piece, reply.size());
            if (*sent == reply.size()) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start(m_pauseMs);
    }

    QTcpServer m_server;
    Mode m_mode = Mode::Answer;
    QByteArray m_body;
    int m_status = 200;
    int m_pauseMs = 0;
    int m_piece = 1;
};

// Inserts the text as it stands, without escaping. A test that wants < in the payload has to write
// &lt; itself, and raw markup becomes a child element.
QByteArray envelope(const QByteArray &inner)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<string xmlns=\"http://morvantelo.example/\">" + inner +
           "</string>";
}

QString unreadableText()
{
    return Resource::Form_UnableToProcessServerResponse1() + Resource::Form_UnableToProcessServerResponse2();
}

// Runs the call on a worker thread while this thread serves the scripted server.
WSResponse onWorker(const std::function<WSResponse()> &call, bool cancelFirst = false)
{
    // Written by the worker and read here only after the thread has ended, so no lock is needed.
    std::optional<WSResponse> result;
    QSemaphore go;
    QThread *thread = QThread::create([&] {
        // An interruption request has no effect on a thread that is not running. The thread is
        // therefore started first and held here until the request is in place, so the call begins
        // already cancelled.
        if (cancelFirst)
            go.acquire();
        result = call();
    });
    thread->start();
    if (cancelFirst) {
        thread->requestInterruption();
        go.release();
    }
    // The server lives on this thread, so one long wait would keep it from accepting or answering
    // and the call could only time out. Short waits of 10 ms alternate with event handling
    // instead.
    while (!thread->wait(QDeadlineTimer(10)))
        QCoreApplication::processEvents();
    delete thread;
    return *result;
}

// The 4 skips the blank line that ends the headers.
QByteArray bodyOf(const QByteArray &request)
{
    return request.mid(request.indexOf("\r\n\r\n") + 4);
}

// Matches the name without regard to case and gives the value of the first such header, or an
// empty array when there is none.
QByteArray header(const QByteArray &request, const QByteArray &name)
{
    for (const QByteArray &line : request.left(request.indexOf("\r\n\r\n")).split('\n')) {
        if (line.toLower().startsWith(name.toLower() + ':'))
            return line.mid(name.size() + 1).trimmed();
    }
    return QByteArray();
}

} // namespace

class TestWSClient : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void syncRequest();
    void updaterRequest();
    void envelopes_data();
    void envelopes();
    void plainHttpKeyOnlyToThisComputer_data();
    void plainHttpKeyOnlyToThisComputer();
    void keyRefusedOverPlainHttpElsewhere();
    void callsToThisComputerBypassTheProxy();
    void idleTimeout();
    void slowButSteadyReplyArrives();
    void tricklingReplyEndsAtTheSpeedFloor();
    void cancelledBeforeSendsNothing();
    void cancelledWhileWaiting();
    void idleTimeoutAtTheRealValue();

private:
    WSClient client(int *optionReads = nullptr);
    // Points at the server owned by the next member, so it changes with each init().
    ScriptedServer *m_server = nullptr;
    std::unique_ptr<ScriptedServer> m_owned;
    // The password holds an umlaut, a space, an ampersand and a digit, so that a slip in encoding
    // the key shows after decoding.
    WSClientOptions m_options{QStringLiteral("ann"), QStringLiteral("pä ss&1"), QStringLiteral("es")};
};

void TestWSClient::init()
{
    // The scripted server is reached directly, never through a proxy of the environment.
    for (const char *proxy : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(proxy);
    m_owned = std::make_unique<ScriptedServer>();
    m_server = m_owned.get();
    // Each test has a new server on a new port, so the address is set anew. It ends in a slash
    // here, and the request line must still hold /services/ with single slashes.
    qputenv("MORVANTELO_SERVICE_URL", m_server->root().toUtf8() + "/");
}

// The callback runs on the worker while the test waits in onWorker(), so options and counter are
// not touched from two threads at once. The counter is optional for tests that do not look at it.
WSClient TestWSClient::client(int *optionReads)
{
    return WSClient(
        [this, optionReads] {
            if (optionReads)
                ++*optionReads;
            return m_options;
        },
        QStringLiteral("Linux-x86_64"), QStringLiteral("1.2.2"));
}

void TestWSClient::syncRequest()
{
    m_server->answer(envelope("true||done|payload"));
    int reads = 0;
    const WSResponse response = onWorker([&] {
        return client(&reads).callMorvanteloWebService(MorvanteloWebServices::syncService,
                                                       QStringLiteral("a&b;c/d+e f é 100%#"));
    });
    QVERIFY(response.success());
    QCOMPARE(reads, 1);
    QCOMPARE(m_server->requests.size(), 1);
    const QByteArray request = m_server->requests.first();
    QVERIFY2(request.startsWith("POST /services/syncservice.asmx/Synchronize HTTP/1.1\r\n"),
             request.left(80).constData());
    QCOMPARE(header(request, "Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    const QByteArray body = bodyOf(request);
    QCOMPARE(header(request, "Content-Length"), QByteArray::number(body.size()));

    // Splitting at & works only because an ampersand inside a value is encoded; a raw one would
    // give more than five fields.
    const QList<QByteArray> fields = body.split('&');
    QCOMPARE(fields.size(), 5);
    // In form data a plain + is read as a space, so the + must become %2B. The space is written as
    // %20, and é as the two bytes of its UTF-8 form.
    QCOMPARE(fields[0], QByteArray("syncData=a%26b%3Bc%2Fd%2Be%20f%20%C3%A9%20100%25%23"));
    QVERIFY(fields[1].startsWith("key="));
    // The key is compared after decoding, not in its encoded form. The offset 4 skips "key=", and
    // the text inside is the account and the password joined by a comma.
    const auto decoded = decodeKey(fields[1].mid(4).toStdString());
    QVERIFY(decoded.has_value());
    QCOMPARE(QString::fromStdString(decoded->text), QStringLiteral("ann,pä ss&1"));
    QCOMPARE(fields[2], QByteArray("appId=Linux-x86_64"));
    QCOMPARE(fields[3], QByteArray("appVersion=1.2.2"));
    QCOMPARE(fields[4], QByteArray("language=es"));

    // The options row is read again by each call, so a changed account is used at once.
    m_options.userAccount = QStringLiteral("bob");
    onWorker([&] {
        return client(&reads).callMorvanteloWebService(MorvanteloWebServices::shareService, QStringLiteral("r"));
    });
    // The same counter goes on from 1, so 2 means exactly one reading for the second call.
    QCOMPARE(reads, 2);
    const QByteArray share = m_server->requests.last();
    QVERIFY(share.startsWith("POST /services/shareservice.asmx/ShareRecipe HTTP/1.1\r\n"));
    QVERIFY(bodyOf(share).startsWith("recipeData=r&key="));
    const auto shareKey = decodeKey(bodyOf(share).split('&')[1].mid(4).toStdString());
    QVERIFY(shareKey.has_value());
    QCOMPARE(QString::fromStdString(shareKey->text), QStringLiteral("bob,pä ss&1"));
}

// The updater's request has no key field and ends with an empty platformConfiguration. In the
// reply only the first three bars separate fields, so true|||OK|1.2.2 has empty instructions, an
// empty message and the payload OK|1.2.2.
void TestWSClient::updaterRequest()
{
    m_server->answer(envelope("true|||OK|1.2.2"));
    const WSResponse response = onWorker([&] {
        return client().callMorvanteloUpdaterService(MorvanteloWebServices::updaterService, QStringLiteral("x y"));
    });
    QVERIFY(response.success());
    QCOMPARE(response.response(), QStringLiteral("OK|1.2.2"));
    const QByteArray request = m_server->requests.first();
    QVERIFY(request.startsWith("POST /services/updaterservice.asmx/CheckForUpdates HTTP/1.1\r\n"));
    QCOMPARE(bodyOf(request),
             QByteArray("updaterData=x%20y&appId=Linux-x86_64&appVersion=1.2.2&language=es&platformConfiguration="));
}

// The text inside the envelope is flag, instructions, message and payload, divided by the first
// three bars. Where that form is broken, the expected outcome is a failure whose message is the
// fixed unreadable text, with the other fields empty.
void TestWSClient::envelopes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("instructions");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("response");
    const QString unreadable = unreadableText();

    QTest::newRow("success, empty instructions and payload")
        << envelope("true||Saved|") << 200 << true << QString() << QStringLiteral("Saved") << QString();
    // The bars after the third belong to the payload, so a|b|c stays in one piece. The flag is
    // compared without regard to case.
    QTest::newRow("success in capitals, payload holding |")
        << envelope("TRUE|i|m|a|b|c") << 200 << true << QStringLiteral("i") << QStringLiteral("m")
        << QStringLiteral("a|b|c");
    QTest::newRow("refused by the service") << envelope("false||Wrong password|") << 200 << false << QString()
                                            << QStringLiteral("Wrong password") << QString();
    // Unlike an unreadable reply, this one keeps its own message and payload; only the success
    // flag is false.
    QTest::newRow("flag other than true")
        << envelope("yes||m|p") << 200 << false << QString() << QStringLiteral("m") << QStringLiteral("p");
    QTest::newRow("only two |") << envelope("true|m|p") << 200 << false << QString() << unreadable << QString();
    // The closing tag must be the very end of the reply, so even one line break after it is
    // refused.
    QTest::newRow("line break after the envelope") << envelope("true||m|p") + "\n"
                                                   << 200 << false << QString() << unreadable << QString();
    QTest::newRow("escaped payload arrives as XML")
        << envelope("true||m|&lt;Recipes Remain=&apos;0&apos;&gt;&amp;&lt;/Recipes&gt;") << 200 << true << QString()
        << QStringLiteral("m") << QStringLiteral("<Recipes Remain='0'>&</Recipes>");
    QTest::newRow("child element makes it unreadable")
        << envelope("true||m|<b>x</b>") << 200 << false << QString() << unreadable << QString();
    // The byte c3 opens a two-byte sequence, but the bar after it cannot continue one.
    QTest::newRow("not valid UTF-8") << envelope("true||caf\xc3|p") << 200 << false << QString() << unreadable
                                     << QString();
    QTest::newRow("UTF-8 text") << envelope("true||café|p") << 200 << true << QString() << QStringLiteral("café")
                                << QStringLiteral("p");
    // The envelope decides and not the HTTP status: an error status with a readable text inside
    // still succeeds.
    QTest::newRow("status 500 with a valid envelope")
        << envelope("true||m|p") << 500 << true << QString() << QStringLiteral("m") << QStringLiteral("p");
    QTest::newRow("element name in capitals")
        << QByteArray("<STRING>true||m|p</string>") << 200 << false << QString() << unreadable << QString();
    // A reply that merely ends in the right closing tag is not enough; the string element must
    // really be there.
    QTest::newRow("no string element") << QByteArray("<other>true||m|p</other></string>") << 200 << false << QString()
                                       << unreadable << QString();
    // 300000 bytes are meant to arrive in several portions, which the client has to join before it
    // looks at the envelope.
    QTest::newRow("payload larger than one read")
        << envelope("true||m|" + QByteArray(300000, 'x')) << 200 << true << QString() << QStringLiteral("m")
        << QString(300000, QLatin1Char('x'));
    QTest::newRow("empty reply") << QByteArray() << 200 << false << QString() << unreadable << QString();
}

void TestWSClient::envelopes()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    m_server->answer(body, status);
    const QString url = MorvanteloWebServices::getUrl(MorvanteloWebServices::syncService);
    const WSResponse response = onWorker([&] {
        // Uses the general call with one made-up field, as only the reply matters here.
        return client().callWebServiceMethod(url, QStringLiteral("Synchronize"), {{"syncData", "x"}});
    });
    QTEST(response.success(), "success");
    QTEST(response.instructionsBucket(), "instructions");
    QTEST(response.message(), "message");
    QTEST(response.response(), "response");
}

void TestWSClient::plainHttpKeyOnlyToThisComputer_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https anywhere") << "https://sync.example.com/services/" << true;
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8733/services/" << true;
    // The whole 127 range is loopback, not just 127.0.0.1.
    QTest::newRow("http to another loopback address") << "http://127.4.5.6/services/" << true;
    QTest::newRow("http to localhost") << "http://LocalHost:1/services/" << true;
    QTest::newRow("http to ::1") << "http://[::1]:8733/services/" << true;
    QTest::newRow("http elsewhere") << "http://sync.example.com/services/" << false;
    // The host has to be judged as a whole; comparing only its beginning would let this name
    // through.
    QTest::newRow("http to a name that starts like loopback") << "http://127.0.0.1.example.com/" << false;
    QTest::newRow("http to the any address") << "http://0.0.0.0:8733/" << false;
    // The address is loopback, but the scheme is neither http nor https, so the host alone does
    // not decide.
    QTest::newRow("other scheme") << "ftp://127.0.0.1/" << false;
}

void TestWSClient::plainHttpKeyOnlyToThisComputer()
{
    QFETCH(QString, url);
    QTEST(WSClient::mayCarryKey(url), "allowed");
}

void TestWSClient::keyRefusedOverPlainHttpElsewhere()
{
    // 0.0.0.0 would reach the scripted server, so a connection there shows a key that left.
    qputenv("MORVANTELO_SERVICE_URL", QStringLiteral("http://0.0.0.0:%1").arg(m_server->port()).toUtf8());
    m_server->answer(envelope("true||m|p"));
    const WSResponse response = onWorker(
        [&] { return client().callMorvanteloWebService(MorvanteloWebServices::syncService, QStringLiteral("x")); });
    // Lets the server accept a connection that may still be waiting; otherwise the count of 0
    // below could be reached too early.
    QCoreApplication::processEvents();
    QVERIFY(!response.success());
    QCOMPARE(response.message(), unreadableText());
    QCOMPARE(m_server->connections, 0);
}

void TestWSClient::callsToThisComputerBypassTheProxy()
{
    // A proxy of the environment would be handed the request, key and all, in the clear.
    ScriptedServer proxy;
    proxy.answer(envelope("true||through the proxy|p"));
    // Both servers would give a valid reply, so the message alone tells which way the request
    // took.
    qputenv("http_proxy", proxy.root().toUtf8());
    m_server->answer(envelope("true||direct|p"));
    const WSResponse response = onWorker(
        [&] { return client().callMorvanteloWebService(MorvanteloWebServices::syncService, QStringLiteral("x")); });
    // Removed before the checks, because a failed check returns at once and would leave the
    // variable set.
    qunsetenv("http_proxy");
    QCOMPARE(response.message(), QStringLiteral("direct"));
    QCOMPARE(m_server->requests.size(), 1);
    QCOMPARE(proxy.connections, 0);
}

void TestWSClient::idleTimeout()
{
    m_server->silent();
    QElapsedTimer clock;
    clock.start();
    const WSResponse response = onWorker([&] {
        WSClient silentClient = client();
        silentClient.setIdleTimeout(1s);
        return silentClient.callMorvanteloWebService(MorvanteloWebServices::syncService, QStringLiteral("x"));
    });
    QVERIFY(!response.success());
    QCOMPARE(response.message(), unreadableText());
    // The request did arrive, so the failure comes from the missing reply and not from a failed
    // connection.
    QCOMPARE(m_server->requests.size(), 1);
    // The lower bound shows that the client waited its full second, the upper one that the
    // shortened limit was used and not the default of over 30 seconds.
    QVERIFY2(clock.elapsed() >= 1000 && clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

void TestWSClient::slowButSteadyReplyArrives()
{
    // Every byte resets the idle count, so a reply slower overall than the time-out still arrives.
    m_server->drip(envelope("true||m|p"), 20);
    QElapsedTimer clock;
    clock.start();
    const WSResponse response = onWorker([&] {
        WSClient slowClient = client();
        slowClient.setIdleTimeout(1s);
        return slowClient.callMorvanteloWebService(MorvanteloWebServices::syncService, QStringLiteral("x"));
    });
    // Guards the test itself: had the reply come faster than this, it would prove nothing about
    // the idle count.
    QVERIFY2(clock.elapsed() > 1500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(response.success());
    QCOMPARE(response.response(), QStringLiteral("p"));
}

// One wait of the real limits for both: a reply at 1 byte a second, which never leaves the idle
// time-out a whole second, ends as a silent one does, while a longer one at 4 KiB/s arrives whole.
void TestWSClient::tricklingReplyEndsAtTheSpeedFloor()
{
    ScriptedServer steady;
    const QByteArray large(40 * 4096, 'x');
    steady.drip(envelope("true||m|" + large), 125, 512);
    m_server->drip(envelope("true||m|" + QByteArray(3000, 'x')), 1000);
    const QString url = MorvanteloWebServices::getUrl(MorvanteloWebServices::syncService);
    std::optional<WSResponse> trickled;
    std::optional<WSResponse> arrived;
    qint64 trickledAfter = 0;
    QElapsedTimer clock;
    clock.start();
    const auto call = [&](const QString &serviceUrl, std::optional<WSResponse> &result) {
        return QThread::create([&, serviceUrl] {
            result = client().callWebServiceMethod(serviceUrl, QStringLiteral("Synchronize"), {{"syncData", "x"}});
        });
    };
    const std::unique_ptr<QThread> trickling(call(url, trickled));
    const std::unique_ptr<QThread> steadyCall(call(steady.root() + "/services/syncservice.asmx", arrived));
    connect(trickling.get(), &QThread::finished, this, [&] { trickledAfter = clock.elapsed(); });
    trickling->start();
    steadyCall->start();
    while (!(trickling->isFinished() && steadyCall->isFinished()) && clock.elapsed() < 90000)
        QTest::qWait(50);
    const bool stuck = !trickling->isFinished();
    trickling->requestInterruption();
    steadyCall->requestInterruption();
    trickling->wait();
    steadyCall->wait();
    QVERIFY2(!stuck, "the trickling reply was still coming after 90 s");
    QVERIFY(!trickled->success());
    QCOMPARE(trickled->message(), unreadableText());
    QVERIFY2(trickledAfter >= 32000 && trickledAfter < 45000, qPrintable(QString::number(trickledAfter)));
    QVERIFY(arrived.has_value());
    QVERIFY(arrived->success());
    QCOMPARE(arrived->response().size(), large.size());
    QVERIFY2(clock.elapsed() > 38000, qPrintable(QString::number(clock.elapsed())));
}

void TestWSClient::cancelledBeforeSendsNothing()
{
    m_server->answer(envelope("true||m|p"));
    const WSResponse response = onWorker(
        [&] { return client().callMorvanteloWebService(MorvanteloWebServices::syncService, QStringLiteral("x")); },
        true);
    // Leaves time for a late connection to show up before the count is read.
    QTest::qWait(100);
    QVERIFY(!response.success());
    QCOMPARE(response.message(), unreadableText());
    QCOMPARE(m_server->connections, 0);
}

void TestWSClient::cancelledWhileWaiting()
{
    m_server->silent();
    QThread *thread = nullptr;
    std::optional<WSResponse> result;
    // Written out without onWorker(), since the interruption has to come in the middle of the call
    // and not before it.
    thread = QThread::create(
        [&] { result = client().callMorvanteloWebService(MorvanteloWebServices::syncService, QStringLiteral("x")); });
    QElapsedTimer clock;
    clock.start();
    thread->start();
    // Keeps handling events until the server has the complete request, so the client is certainly
    // past sending and waiting for its reply.
    QTRY_COMPARE(m_server->requests.size(), 1);
    thread->requestInterruption();
    while (!thread->wait(QDeadlineTimer(10)))
        QCoreApplication::processEvents();
    delete thread;
    QVERIFY(result.has_value() && !result->success());
    // Far below the default idle time, so it was the interruption that ended the wait.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

// Leaves the idle time at its default, which must end the call after at least 32 and before 36
// seconds. This test therefore takes over half a minute, and a change of the default means
// changing these bounds.
void TestWSClient::idleTimeoutAtTheRealValue()
{
    m_server->silent();
    QElapsedTimer clock;
    clock.start();
    const WSResponse response = onWorker(
        [&] { return client().callMorvanteloWebService(MorvanteloWebServices::syncService, QStringLiteral("x")); });
    QVERIFY(!response.success());
    QVERIFY2(clock.elapsed() >= 32000 && clock.elapsed() < 36000, qPrintable(QString::number(clock.elapsed())));
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT classes are defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestWSClient)
#include "test_wsclient.moc"
