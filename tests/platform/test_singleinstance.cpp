/*
 * Checks that one instance per data folder becomes the primary and that later starts hand their
 * argument to it. The primary holds a lock in the data folder and listens on a local socket in the
 * runtime folder. Sending blocks until the primary answers, so the tests send from a second thread
 * while this one turns the primary's event loop. What arrives comes out as reopenRequested or
 * linkReceived, but not before setLaunchFinished(). Where a process has to be killed, main() lets
 * this same program play that part.
 */
#include "LockHolder.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstdio>
#include <future>
#include <unistd.h>

using namespace mvt;

namespace {

const QString RecipeLink = QStringLiteral("morvantelo:////morvantelo/recipes;recipe?key=abc123");

// Both folders of one user's session, fresh for each test.
struct Session
{
    QTemporaryDir data;
    QTemporaryDir runtime;
};

// Runs this thread's loop, as the primary's, until the other side has finished.
bool waitFor(std::future<bool> &future)
{
    // Polls without blocking. Calling get() right away would stop the very loop that has to
    // answer, and both sides would wait for each other.
    return QTest::qWaitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                           20000);
}

// A primary of a fresh session, with what it delivers recorded; each test makes it primary itself.
struct Primary
{
    // The order of the members matters: they are built from the top and destroyed from the bottom.
    // The folders therefore exist for as long as the instance does, and the spies attach to an
    // instance that is already there.
    Session session;
    SingleInstance instance{session.data.path(), session.runtime.path()};
    QSignalSpy reopens{&instance, &SingleInstance::reopenRequested};
    QSignalSpy links{&instance, &SingleInstance::linkReceived};
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondInstanceIsRefusedUntilFirstEnds();
    void unusableLockIsAFailureNotASecondCopy_data();
    void unusableLockIsAFailureNotASecondCopy();
    void anotherRunningCopyIsNoFailure();
    void lockWithoutAnAnsweringCopyIsAFailure_data();
    void lockWithoutAnAnsweringCopyIsAFailure();
    void dataFoldersAreIndependent();
    void channelIsForThisUserOnly();
    void reopenHandedOver();
    void linkHandedOver_data();
    void linkHandedOver();
    void linksBeforeLaunchEndWait();
    void overlongMessageIsRefused();
    void nobodyToHandOverTo();
    void crashedPrimaryIsReplaced();

public:
    // A timeout has its own value, so a primary that never answers is not taken for one that
    // refuses.
    enum class HandOver
    {
        Taken,
        Refused,
        NoAnswerInTime
    };
    // Lets QCOMPARE print the names of the values when a check fails.
    Q_ENUM(HandOver)

private:
    static HandOver handOver(const QString &message, const Session &session);
};

// The second start blocks while it hands over, as a separate process would; the primary's loop runs meanwhile.
TestSingleInstance::HandOver TestSingleInstance::handOver(const QString &message, const Session &session)
{
    const QString data = session.data.path();
    const QString runtime = session.runtime.path();
    // The lambda copies the message and both paths, so the thread shares no strings with the test.
    // A future from std::async waits for its thread when destroyed, so even the early return below
    // does not leave one running.
    auto sent = std::async(std::launch::async, [=] { return SingleInstance::sendToPrimary(message, data, runtime); });
    if (!waitFor(sent))
        return HandOver::NoAnswerInTime;
    return sent.get() ? HandOver::Taken : HandOver::Refused;
}

void TestSingleInstance::secondInstanceIsRefusedUntilFirstEnds()
{
    Session session;
    auto first = std::make_unique<SingleInstance>(session.data.path(), session.runtime.path());
    // Both instances live in this process, so the refusal cannot rest on the lock belonging to
    // another process id.
    SingleInstance second(session.data.path(), session.runtime.path());
    QVERIFY(first->tryBecomePrimary());
    QVERIFY(!second.tryBecomePrimary());
    first.reset();
    QVERIFY2(second.tryBecomePrimary(), "the lock goes with the first instance");
}

void TestSingleInstance::unusableLockIsAFailureNotASecondCopy_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    // No folder can be created where a file already has the name, so the lock has no place to go.
    QTest::newRow("a file where the data folder should be") << false;
    QTest::newRow("a read-only data folder") << true;
}

void TestSingleInstance::unusableLockIsAFailureNotASecondCopy()
{
    QFETCH(bool, readOnlyFolder);
    Session session;
    // A folder below the temporary one, so its rights can be taken away or its name blocked while
    // the temporary folder itself stays writable.
    const QString folder = session.data.filePath(QStringLiteral("Morvantelo"));
    if (readOnlyFolder) {
        // Root writes into read-only folders all the same.
        if (::geteuid() == 0)
            QSKIP("a read-only folder stops no one running as root");
        QVERIFY(QDir().mkpath(folder));
        // The folder can still be listed and entered, but no lock file can be created in it.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    SingleInstance instance(folder, session.runtime.path());
    QVERIFY(!instance.tryBecomePrimary());
    QVERIFY2(instance.lockFailure().startsWith(QStringLiteral("Cannot ")), qPrintable(instance.lockFailure()));
    QVERIFY(instance.lockFailure().contains(folder));
    QVERIFY(QDir(session.runtime.path()).isEmpty());
    // Gives write access back before the temporary folder is removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestSingleInstance::anotherRunningCopyIsNoFailure()
{
    Session session;
    SingleInstance first(session.data.path(), session.runtime.path());
    SingleInstance second(session.data.path(), session.runtime.path());
    QVERIFY(first.tryBecomePrimary());
    QVERIFY(!second.tryBecomePrimary());
    // A refusal with an empty lockFailure() means that another copy runs; with a text, that the
    // lock could not be used at all. Callers need the difference to choose between handing over
    // and reporting.
    QVERIFY(second.lockFailure().isEmpty());
}

void TestSingleInstance::lockWithoutAnAnsweringCopyIsAFailure_data()
{
    QTest::addColumn<bool>("holderEnded");
    QTest::addColumn<QString>("reason");
    // The reason is compared word for word, as the part in brackets of the full message.
    QTest::newRow("lock of a live process that does not answer")
        << false << "another Morvantelo holds its lock and does not answer";
    QTest::newRow("lock left in a read-only folder by a process that ended") << true << "no permission to write there";
}

// A child process of this test holds the lock without a channel: no later start can take the folder over or
// hand its argument to it. Ended, it leaves the lock behind, which a read-only folder keeps.
void TestSingleInstance::lockWithoutAnAnsweringCopyIsAFailure()
{
    QFETCH(bool, holderEnded);
    QFETCH(QString, reason);
    if (holderEnded && ::geteuid() == 0)
        QSKIP("a read-only folder stops no one running as root");
    Session session;
    const QString folder = session.data.filePath(QStringLiteral("Morvantelo"));
    QProcess holder;
    QVERIFY(test::startLockHolder(holder, folder));
    if (holderEnded) {
        // A killed process gets no chance to clean up, so its lock file stays. The folder is made
        // read-only only afterwards, so that the next start can neither remove nor replace the
        // file.
        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    SingleInstance later(folder, session.runtime.path());
    QVERIFY(!later.tryBecomePrimary());
    // So far this looks just like a second copy, because a lock is there in both rows. Only the
    // failed handOver() below shows that nobody answers, and only then is the failure text set.
    QVERIFY(later.lockFailure().isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not answer"));
    // Called on this thread without a running loop, as no primary in this process has to answer.
    QVERIFY(!later.handOver(RecipeLink));
    QCOMPARE(later.lockFailure(),
             QStringLiteral("Cannot lock the data folder %1 (%2).").arg(QDir::toNativeSeparators(folder), reason));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // For the row whose holder has already ended, both calls do nothing.
    holder.kill();
    holder.waitForFinished(10000);
}

void TestSingleInstance::dataFoldersAreIndependent()
{
    Primary first;
    QTemporaryDir otherData;
    // Both share the runtime folder, so the sockets' names have to differ by data folder. With one
    // common name, the second could not listen or would receive what is meant for the first.
    SingleInstance other(otherData.path(), first.session.runtime.path());
    QVERIFY(first.instance.tryBecomePrimary());
    QVERIFY(other.tryBecomePrimary());

    QSignalSpy otherReopen(&other, &SingleInstance::reopenRequested);
    first.instance.setLaunchFinished();
    other.setLaunchFinished();
    QCOMPARE(handOver(QString(), first.session), HandOver::Taken);
    QCOMPARE(first.reopens.count(), 1);
    QCOMPARE(otherReopen.count(), 0);
}

void TestSingleInstance::channelIsForThisUserOnly()
{
    Primary primary;
    QVERIFY(primary.instance.tryBecomePrimary());
    // QDir::System is needed because a socket is not a regular file and would otherwise be left
    // out of the list.
    const QFileInfoList entries = QDir(primary.session.runtime.path()).entryInfoList(QDir::System | QDir::Files);
    QCOMPARE(entries.size(), 1);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // One right for the group or for others is enough to fail, since whoever can open the socket
    // could send links to this program.
    QVERIFY2(!(entries.first().permissions() & others), qPrintable(entries.first().filePath()));
}

void TestSingleInstance::reopenHandedOver()
{
    Primary primary;
    QVERIFY(primary.instance.tryBecomePrimary());
    primary.instance.setLaunchFinished();

    // An empty message stands for a start without an argument.
    QCOMPARE(handOver(QString(), primary.session), HandOver::Taken);
    QCOMPARE(primary.reopens.count(), 1);
    QCOMPARE(primary.links.count(), 0);
}

void TestSingleInstance::linkHandedOver_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("isLink");
    QTest::newRow("recipe link") << RecipeLink << true;
    // The scheme is matched in any case, but the link has to arrive as it was typed, capitals
    // included.
    QTest::newRow("scheme in capitals") << "MORVANTELO:////morvantelo/recipes;recipe?key=x" << true;
    QTest::newRow("non-ASCII kept whole") << "morvantelo:////morvantelo/recipes;recipe?key=ñandú" << true;
    // "morvantelo:" has 11 characters, one byte each, so the whole link is exactly MaxMessageBytes
    // long and has to pass.
    QTest::newRow("longest link") << "morvantelo:" + QString(SingleInstance::MaxMessageBytes - 11, 'a') << true;
    QTest::newRow("other scheme is a reopen") << "https://example.org/" << false;
    // Contains the scheme but does not begin with it, so a search anywhere in the text would get
    // this row wrong.
    QTest::newRow("file name is a reopen") << "/home/user/morvantelo:x" << false;
    // Starts like a link, yet the line break inside rules it out.
    QTest::newRow("control character is a reopen") << "morvantelo:key=a\nb" << false;
}

void TestSingleInstance::linkHandedOver()
{
    QFETCH(QString, argument);
    QFETCH(bool, isLink);
    Primary primary;
    QVERIFY(primary.instance.tryBecomePrimary());
    primary.instance.setLaunchFinished();

    if (!isLink)
        QTest::ignoreMessage(QtWarningMsg, "Ignored a start argument that is not a morvantelo: link");
    // Taken in every row: an argument that is no link is dropped by the primary, but the start
    // itself still counts and asks for a reopen.
    QCOMPARE(handOver(argument, primary.session), HandOver::Taken);
    QCOMPARE(primary.links.count(), isLink ? 1 : 0);
    QCOMPARE(primary.reopens.count(), isLink ? 0 : 1);
    if (isLink)
        QCOMPARE(primary.links.first().first().toString(), argument);
}

void TestSingleInstance::linksBeforeLaunchEndWait()
{
    Primary primary;
    QVERIFY(primary.instance.tryBecomePrimary());

    // The primary's own argument comes first, then two later starts.
    primary.instance.handleMessage(RecipeLink + "1");
    // Each sender is told that its message was taken although nothing is signalled yet, so a
    // second start can end while the first is still launching.
    for (const QString &message : {RecipeLink + "2", QString(), RecipeLink + "3"})
        QCOMPARE(handOver(message, primary.session), HandOver::Taken);
    QCOMPARE(primary.links.count(), 0);
    QCOMPARE(primary.reopens.count(), 0);

    primary.instance.setLaunchFinished();
    QCOMPARE(primary.links.count(), 3);
    // The links come out in the order they arrived, the primary's own first: the one at 0 ends in
    // 1, the one at 2 ends in 3.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(primary.links.at(i).first().toString(), RecipeLink + QString::number(i + 1));
    QCOMPARE(primary.reopens.count(), 1);

    // A second call must find the queue empty and deliver nothing twice.
    primary.instance.setLaunchFinished();
    QCOMPARE(primary.links.count(), 3);
    // From here on messages no longer wait, so the fourth link is there as soon as the hand-over
    // is done.
    QCOMPARE(handOver(RecipeLink + "4", primary.session), HandOver::Taken);
    QCOMPARE(primary.links.count(), 4);
}

void TestSingleInstance::overlongMessageIsRefused()
{
    Primary primary;
    QVERIFY(primary.instance.tryBecomePrimary());
    primary.instance.setLaunchFinished();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("too long to hand over"));
    // The same link as the longest one allowed, but 11 bytes over the bound, as the scheme now
    // comes on top of MaxMessageBytes letters.
    QCOMPARE(handOver("morvantelo:" + QString(SingleInstance::MaxMessageBytes, 'a'), primary.session),
             HandOver::Refused);

    // A client that announces more than the bound is cut off before it can send it.
    const QString runtime = primary.session.runtime.path();
    auto raw = std::async(std::launch::async, [runtime] {
        QLocalSocket socket;
        socket.connectToServer(QDir(runtime).entryInfoList(QDir::System | QDir::Files).first().filePath());
        if (!socket.waitForConnected(5000))
            return false;
        QByteArray header(4, '\0');
        // A message starts with its length in four bytes, highest first. This one announces
        // 1,073,741,824 bytes and sends none, so the primary has to refuse on the header alone,
        // before it sets memory aside for the rest.
        qToBigEndian<quint32>(1u << 30, header.data());
        socket.write(header);
        socket.waitForBytesWritten(5000);
        socket.waitForDisconnected(5000);
        // Closed with nothing to read means that the primary hung up without sending a reply.
        return socket.state() == QLocalSocket::UnconnectedState && socket.bytesAvailable() == 0;
    });
    // Early enough although the client already runs: the primary works on this thread and reads
    // nothing before waitFor() turns the loop.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Refused a message of"));
    QVERIFY(waitFor(raw));
    QVERIFY2(raw.get(), "the primary drops the connection without an answer");
    QCOMPARE(primary.links.count(), 0);
    QCOMPARE(primary.reopens.count(), 0);
}

void TestSingleInstance::nobodyToHandOverTo()
{
    Session session;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not answer"));
    QVERIFY(!SingleInstance::sendToPrimary(RecipeLink, session.data.path(), session.runtime.path()));
}

// A child process of this test becomes the primary and is killed, leaving its lock and socket behind.
void TestSingleInstance::crashedPrimaryIsReplaced()
{
    Session session;
    QProcess child;
    // A real process is needed here, because an instance destroyed inside the test would give up
    // its lock in good order.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--primary"), session.data.path(), session.runtime.path()});
    // The child prints its line after trying for the lock, so once it has been read the lock is
    // held and the check below does not race with the start.
    QVERIFY(child.waitForReadyRead(10000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("primary"));

    SingleInstance second(session.data.path(), session.runtime.path());
    QVERIFY2(!second.tryBecomePrimary(), "the running child owns the data folder");
    child.kill();
    QVERIFY(child.waitForFinished(10000));

    // The same object tries again, so an earlier refusal must not be final. The hand-over below
    // then shows that the socket file left behind does not stop the new primary from listening.
    QVERIFY2(second.tryBecomePrimary(), "a lock of a process that has ended is taken over");
    second.setLaunchFinished();
    QSignalSpy links(&second, &SingleInstance::linkReceived);
    QCOMPARE(handOver(RecipeLink, session), HandOver::Taken);
    QCOMPARE(links.count(), 1);
}

int main(int argc, char **argv)
{
    // The child's two arguments are the data folder and the runtime folder. Both this mode and the
    // lock holder's are dealt with before Qt Test sees the arguments, as it would not know them.
    if (argc == 4 && qstrcmp(argv[1], "--primary") == 0) {
        QCoreApplication app(argc, argv);
        SingleInstance primary(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        std::printf("%s\n", primary.tryBecomePrimary() ? "primary" : "refused");
        // Standard output is a pipe here and so is buffered. exec() does not return before the
        // kill, so without the flush the parent would wait for the line in vain.
        std::fflush(stdout);
        return app.exec();
    }
    if (test::isLockHolder(argc, argv))
        return test::runLockHolder(argc, argv);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_singleinstance.moc"
