#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <optional>

namespace mvt::test {

// A loopback HTTP proxy in front of the reference service that loses chosen answers on the way back:
// the service receives and handles such a request in full, then the program's connection is closed
// with nothing sent, as a connection that drops after the request arrived. It can lose the request
// itself instead, which the service then never sees. It runs on a thread of its own, since the
// program's calls block the thread that makes them. One request per connection.
class AnswerDroppingProxy : public QThread
{
public:
    explicit AnswerDroppingProxy(quint16 servicePort) : m_servicePort(servicePort)
    {
        start();
        m_listening.acquire();
    }
    ~AnswerDroppingProxy() override
    {
        requestInterruption();
        wait();
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    enum class Lost
    {
        Answer,
        Request
    };

    // The answers (or the requests) of the next count requests whose "syncData" holds the text are lost.
    void lose(Lost what, const QString &text, int count = 1)
    {
        QMutexLocker lock(&m_mutex);
        m_lost = what;
        m_dropText = text;
        m_dropCount = count;
    }

    int dropped() const
    {
        QMutexLocker lock(&m_mutex);
        return m_dropped;
    }

    // The "syncData" of every request forwarded, in order.
    QStringList messages() const
    {
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        m_listening.release();
        while (!isInterruptionRequested()) {
            if (!server.waitForNewConnection(20))
                continue;
            while (QTcpSocket *client = server.nextPendingConnection()) {
                serve(*client);
                delete client;
            }
        }
    }

private:
    // Headers and a body of the length they give; nothing when the peer stops sending first.
    static std::optional<QByteArray> readMessage(QTcpSocket &socket)
    {
        QByteArray bytes;
        for (;;) {
            const qsizetype end = bytes.indexOf("\r\n\r\n");
            if (end >= 0) {
                qsizetype length = 0;
                for (const QByteArray &line : bytes.left(end).split('\n')) {
                    if (line.trimmed().toLower().startsWith("content-length:"))
                        length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
                }
                if (bytes.size() >= end + 4 + length)
                    return bytes;
            }
            if (!socket.waitForReadyRead(10000))
                return std::nullopt;
            bytes += socket.readAll();
        }
    }

    static QString syncData(const QByteArray &request)
    {
        const QByteArray body = request.mid(request.indexOf("\r\n\r\n") + 4);
        for (const QByteArray &field : body.split('&')) {
            if (field.startsWith("syncData="))
                return QString::fromUtf8(QByteArray::fromPercentEncoding(field.mid(9).replace('+', ' ')));
        }
        return QString();
    }

    void serve(QTcpSocket &client)
    {
        const std::optional<QByteArray> request = readMessage(client);
        if (!request)
            return;
        const QString message = syncData(*request);
        bool drop = false;
        Lost lost = Lost::Answer;
        {
            QMutexLocker lock(&m_mutex);
            m_messages << message;
            drop = m_dropCount > 0 && !m_dropText.isEmpty() && message.contains(m_dropText);
            if (drop) {
                --m_dropCount;
                ++m_dropped;
                lost = m_lost;
            }
        }
        if (drop && lost == Lost::Request) {
            hangUp(client);
            return;
        }
        QTcpSocket service;
        service.connectToHost(QHostAddress::LocalHost, m_servicePort);
        if (!service.waitForConnected(5000))
            return;
        service.write(*request);
        const std::optional<QByteArray> answer = readMessage(service);
        if (answer && !drop) {
            client.write(*answer);
            client.waitForBytesWritten(5000);
        }
        hangUp(client);
    }

    static void hangUp(QTcpSocket &socket)
    {
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(1000);
    }

    const quint16 m_servicePort;
    quint16 m_port = 0;
    QSemaphore m_listening;
    mutable QMutex m_mutex;
    Lost m_lost = Lost::Answer;
    QString m_dropText;
    int m_dropCount = 0;
    int m_dropped = 0;
    QStringList m_messages;
};

} // namespace mvt::test
