#include "platform/SingleInstance.h"

#include "store/DatabaseError.h"
#include "store/DatabaseFile.h"
#include "store/OwnerOnlyFiles.h"
#include "texts/Resource.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>

namespace mvt {

namespace {

// The length prefix counts the text alone, so the shortest whole frame is these 4 bytes with a
// zero length: an empty text, which asks for a reopen.
constexpr int HeaderBytes = 4;
const QByteArray Accepted = QByteArrayLiteral("k");
// The primary takes the lock a moment before its channel listens; a second start waits this long for it.
constexpr int ConnectWindowMs = 2000;
// The primary may still be busy with its launch before its event loop reads the channel.
constexpr int AnswerWindowMs = 15000;
// A client that connects and never finishes its message is dropped.
constexpr int ReadWindowMs = 10000;

// Why a folder could not be made, in the user's words.
QString creationFailure(int error)
{
    switch (DatabaseError::causeOfErrno(error)) {
    case DatabaseError::Cause::NoPermission:
        return Resource::Form_NoPermissionToWrite();
    case DatabaseError::Cause::DiskFull:
        return Resource::Form_DiskIsFull();
    case DatabaseError::Cause::NotAFolder:
        return Resource::Form_FileInTheWay();
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString lockFailureText(const QString &folder, const QString &reason)
{
    return Resource::format(Resource::Form_CannotLockDataFolder(), {QDir::toNativeSeparators(folder), reason});
}

// The socket's waitFor calls read -1 as no time limit, so the clamp keeps a negative value from
// becoming an endless wait.
int remaining(const QDeadlineTimer &deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

} // namespace

SingleInstance::SingleInstance(QObject *parent)
    : SingleInstance(DatabaseFile::dataFolder(), QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                     parent)
{}

SingleInstance::SingleInstance(const QString &dataFolder, const QString &runtimeFolder, QObject *parent)
    : QObject(parent), m_dataFolder(dataFolder), m_runtimeFolder(runtimeFolder)
{}

SingleInstance::~SingleInstance() = default;

// The path is made absolute and cleaned before hashing, so "/a/x/../b" and "/a/b" lead to the same
// socket.
QString SingleInstance::channelName(const QString &dataFolder, const QString &runtimeFolder)
{
    // One channel per data folder, since that is what the lock guards.
    const QByteArray folder = QDir::cleanPath(QDir(dataFolder).absolutePath()).toUtf8();
    // Sixteen hex digits, 64 bits of the digest, keep the name equally short for a folder path of
    // any length; Unix allows a socket path only about a hundred bytes.
    const QByteArray digest = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16);
    return QDir(runtimeFolder).filePath(QStringLiteral("morvantelo-%1.sock").arg(QString::fromLatin1(digest)));
}

bool SingleInstance::tryBecomePrimary()
{
    if (m_primary)
        return true;
    m_lockFailure.clear();
    if (const int error = DatabaseFile::createFolder(m_dataFolder)) {
        m_lockFailure = Resource::format(Resource::Form_CannotCreateDataFolder(),
                                         {QDir::toNativeSeparators(m_dataFolder), creationFailure(error)});
        return false;
    }
    m_lock = std::make_unique<QLockFile>(QDir(m_dataFolder).filePath(QStringLiteral("morvantelo.lock")));
    // A lock left by a process that has ended is taken over; a live owner's lock never goes stale.
    m_lock->setStaleLockTime(0);
    if (!OwnerOnlyFiles::create([this] { return m_lock->tryLock(0); })) {
        const QLockFile::LockError error = m_lock->error();
        m_lock.reset();
        // Without the lock a second copy could open the same database, so nothing goes on.
        if (error != QLockFile::LockFailedError)
            m_lockFailure =
                lockFailureText(m_dataFolder, error == QLockFile::PermissionError ? Resource::Form_NoPermissionToWrite()
                                                                                  : Resource::Form_LockFileUnusable());
        return false;
    }
    m_primary = true;

    const QString name = channelName(m_dataFolder, m_runtimeFolder);
    // Holding the lock, any socket file left there is from a process that has ended.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    if (!m_server->listen(name))
        qWarning().noquote() << "Later starts cannot reach this one:" << m_server->errorString();
    return true;
}

bool SingleInstance::handOver(const QString &messageOrEmpty)
{
    if (sendToPrimary(messageOrEmpty, m_dataFolder, m_runtimeFolder))
        return true;
    // A lock whose process has ended is taken over wherever the folder is writable, so in a writable
    // folder the holder is a running copy.
    const bool writable = QFileInfo(m_dataFolder).isWritable();
    m_lockFailure = lockFailureText(m_dataFolder, writable ? Resource::Form_LockHolderSilent()
                                                           : Resource::Form_NoPermissionToWrite());
    return false;
}

void SingleInstance::acceptConnections()
{
    // Several clients may be queued behind one signal; the loop takes them until none is left.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // A frame can arrive in pieces, so each connection has its own buffer; the readyRead
        // handler shares ownership and keeps it alive between signals.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] { readMessage(socket, *buffer); });
        // The socket is the timer's context, so deleting the socket earlier cancels the callback.
        QTimer::singleShot(ReadWindowMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // Bytes that came in before readyRead was connected may raise no further signal, so they
        // are read here.
        if (socket->bytesAvailable() > 0)
            readMessage(socket, *buffer);
    }
}

void SingleInstance::readMessage(QLocalSocket *socket, QByteArray &buffer)
{
    buffer += socket->readAll();
    if (buffer.size() < HeaderBytes)
        return;
    // The announced length is checked before the text is waited for, so an oversized message is
    // refused on its first four bytes and not collected.
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > MaxMessageBytes) {
        qWarning() << "Refused a message of" << length << "bytes from a later start";
        socket->abort();
        socket->deleteLater();
        return;
    }
    // For a length of 5 the buffer must hold 9 bytes; until then it is kept and the next readyRead
    // adds to it.
    if (buffer.size() < HeaderBytes + qsizetype(length))
        return;
    const QString message = QString::fromUtf8(buffer.mid(HeaderBytes, length));
    buffer.clear();
    // The answer is queued before the message is handled, so it confirms receipt, not the outcome.
    // disconnectFromServer() still sends queued bytes before it closes, and the disconnected
    // signal then deletes the socket.
    socket->write(Accepted);
    socket->disconnectFromServer();
    handleMessage(message);
}

bool SingleInstance::sendToPrimary(const QString &messageOrEmpty)
{
    return sendToPrimary(messageOrEmpty, DatabaseFile::dataFolder(),
                         QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
}

bool SingleInstance::sendToPrimary(const QString &messageOrEmpty, const QString &dataFolder,
                                   const QString &runtimeFolder)
{
    const QByteArray payload = messageOrEmpty.toUtf8();
    // The same limit as the receiver's, applied here so that a text it would refuse is not sent.
    if (payload.size() > MaxMessageBytes) {
        qWarning() << "The start argument is too long to hand over:" << payload.size() << "bytes";
        return false;
    }
    const QString name = channelName(dataFolder, runtimeFolder);
    QLocalSocket socket;
    const QDeadlineTimer connectDeadline(ConnectWindowMs);
    // Connecting fails at once while nobody listens, so attempts repeat with 50 ms pauses until
    // the connect window is used up.
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(remaining(connectDeadline)))
            break;
        if (connectDeadline.hasExpired()) {
            qWarning().noquote() << "The running Morvantelo does not answer:" << socket.errorString();
            return false;
        }
        QThread::msleep(50);
    }

    // The text "abc" becomes the bytes 00 00 00 03 followed by its three letters.
    QByteArray frame(HeaderBytes, '\0');
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame += payload;
    // One deadline covers both sending and the answer, so the two loops together wait 15 seconds
    // at most.
    const QDeadlineTimer answerDeadline(AnswerWindowMs);
    socket.write(frame);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(remaining(answerDeadline)))
            break;
    // The primary closes right after answering, so a closed connection ends the wait too. Bytes
    // already received can still be read after that; with none, the comparison below fails.
    while (socket.bytesAvailable() < Accepted.size() && socket.state() == QLocalSocket::ConnectedState)
        if (!socket.waitForReadyRead(remaining(answerDeadline)))
            break;
    if (socket.read(Accepted.size()) == Accepted)
        return true;
    qWarning().noquote() << "The running Morvantelo did not take the start argument:" << socket.errorString();
    return false;
}

void SingleInstance::handleMessage(const QString &messageOrEmpty)
{
    if (isLink(messageOrEmpty)) {
        if (m_launchFinished)
            emit linkReceived(messageOrEmpty);
        else
            m_pendingLinks << messageOrEmpty;
        return;
    }
    if (!messageOrEmpty.isEmpty())
        qWarning() << "Ignored a start argument that is not a morvantelo: link";
    // Reopens during the launch merge into one flag, while each link keeps its own place in the
    // queue.
    if (m_launchFinished)
        emit reopenRequested();
    else
        m_reopenPending = true;
}

void SingleInstance::setLaunchFinished()
{
    if (m_launchFinished)
        return;
    m_launchFinished = true;
    // A slot may hand over more links while these are delivered; those go out directly.
    const QStringList links = std::exchange(m_pendingLinks, {});
    for (const QString &link : links)
        emit linkReceived(link);
    // However many reopens came in during the launch, one is emitted, after the queued links.
    if (std::exchange(m_reopenPending, false))
        emit reopenRequested();
}

bool SingleInstance::isLink(const QString &text)
{
    if (!text.startsWith(QLatin1String("morvantelo:"), Qt::CaseInsensitive))
        return false;
    // Measured in UTF-8 like the channel's limit: an "é" is one character here but counts as two
    // bytes.
    if (text.toUtf8().size() > MaxMessageBytes)
        return false;
    // The control category takes in line breaks, tabs and the null character.
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace mvt
