#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace mvt::test {

// A web server on a free loopback port that answers every request with one fixed reply, or with
// nothing at all (reply left empty: connections are held open). It counts the connections made.
class ScriptedSite : public QObject
{
public:
    explicit ScriptedSite(QByteArray reply = {}) : ScriptedSite(QList<QByteArray>{std::move(reply)}) {}

    // The n-th connection gets the n-th reply, and every connection after the last reply gets that one.
    explicit ScriptedSite(QList<QByteArray> replies) : m_replies(std::move(replies))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                const QByteArray reply = m_replies.at(qMin(connections, m_replies.size() - 1));
                ++connections;
                m_held << socket;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, reply] {
                    m_requests[socket] += socket->readAll();
                    if (!reply.isEmpty() && m_requests[socket].contains("\r\n\r\n") && !m_answering.contains(socket))
                        answer(socket, reply);
                });
            }
        });
    }

    // Every reply's header goes out at once and its body one byte at a time, with this pause before
    // each byte, as from a service that trickles; 0 (the default) sends each reply at once.
    void trickle(int pauseMs) { m_pauseMs = pauseMs; }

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
    void answer(QTcpSocket *socket, const QByteArray &reply)
    {
        m_answering << socket;
        if (m_pauseMs <= 0) {
            socket->write(reply);
            socket->disconnectFromHost();
            return;
        }
        const qsizetype header = reply.indexOf("\r\n\r\n") + 4;
        socket->write(reply.left(header));
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket, timer, reply, sent = header]() mutable {
            socket->write(reply.mid(sent++, 1));
            if (sent == reply.size()) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        connect(socket, &QTcpSocket::disconnected, timer, &QTimer::stop);
        timer->start(m_pauseMs);
    }

    QList<QByteArray> m_replies;
    int m_pauseMs = 0;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_held;
    QHash<QTcpSocket *, QByteArray> m_requests;
    QSet<QTcpSocket *> m_answering;
};

} // namespace mvt::test
