#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace mvt {

// Keeps one running program per data folder and lets a second start hand its argument to it.
// The lock file in the data folder also keeps two processes off one database; the channel is a local
// socket in the user's runtime folder that only this user may open.
//
// At launch:
//     SingleInstance instance;
//     if (!instance.tryBecomePrimary()) {
//         if (instance.lockFailure().isEmpty() && instance.handOver(argument))
//             return 0;
//         ... show instance.lockFailure(), exit 1
//     }
//     instance.handleMessage(argument);   // the primary's own "morvantelo:" argument, if any
//     ... connect reopenRequested and linkReceived, finish the launch ...
//     instance.setLaunchFinished();
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // Links are at most this many bytes in UTF-8; longer ones are refused.
    static constexpr qsizetype MaxMessageBytes = 8192;

    // The program's data folder and $XDG_RUNTIME_DIR.
    explicit SingleInstance(QObject *parent = nullptr);
    SingleInstance(const QString &dataFolder, const QString &runtimeFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process now owns the data folder and listens for later starts; false when another
    // running process owns it, or when the folder cannot be locked at all (lockFailure() then tells
    // why, and the program must not open the database). Can be called again after a false answer.
    bool tryBecomePrimary();
    // Why the last tryBecomePrimary() could not lock the data folder, or why handOver() found no copy to take
    // the argument; empty when another copy holds the folder and has not been asked yet.
    const QString &lockFailure() const { return m_lockFailure; }

    // After tryBecomePrimary() found the folder held: hands the argument to the copy holding it. False when
    // none answered (a copy that hangs, or a lock left behind that this start could not take over);
    // lockFailure() then tells the user why this start cannot go on.
    bool handOver(const QString &messageOrEmpty);

    // Hands a "morvantelo:" link, or with an empty text a plain reopen, to the running primary.
    // True once the primary has received it; false when no primary answered (the text is then lost).
    static bool sendToPrimary(const QString &messageOrEmpty);
    static bool sendToPrimary(const QString &messageOrEmpty, const QString &dataFolder, const QString &runtimeFolder);

    // A message as if it had come over the channel: empty is a reopen, a link is delivered (queued until
    // the launch has finished), anything else is refused with a warning and counts as a reopen.
    void handleMessage(const QString &messageOrEmpty);

    // Delivers what arrived during the launch, in arrival order, then delivers at once.
    void setLaunchFinished();

    // A "morvantelo:" link (scheme in any letter case) of bounded length without control characters.
    static bool isLink(const QString &text);

signals:
    void reopenRequested();
    void linkReceived(const QString &link);

private:
    static QString channelName(const QString &dataFolder, const QString &runtimeFolder);
    void acceptConnections();
    void readMessage(QLocalSocket *socket, QByteArray &buffer);

    QString m_dataFolder;
    QString m_runtimeFolder;
    QString m_lockFailure;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_primary = false;
    bool m_launchFinished = false;
    bool m_reopenPending = false;
    QStringList m_pendingLinks;
};

} // namespace mvt
