#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace mvt::test {

// A web server on a free loopback port that answers every request with one fixed reply, or with
// nothing at all (reply left empty: connections are held open). It counts the connections made.
class ScriptedSite : public QObject
{
public:
    explicit ScriptedSite(QByteArray reply = {}) : m_reply(std::move(reply))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                m_held << socket;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_requests[socket] += socket->readAll();
                    if (!m_reply.isEmpty() && m_requests[socket].contains("\r\n\r\n")) {
                        socket->write(m_reply);
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }

    // An HTTP reply carrying the service's envelope around the text.
    static QByteArray envelope(const QByteArray &text)
    {
        const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><string>" + text + "</string>";
        return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    int connections = 0;

private:
    QByteArray m_reply;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_held;
    QHash<QTcpSocket *, QByteArray> m_requests;
};

} // namespace mvt::test
