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

using namespace mvt;

namespace {

const QString RecipeLink = QStringLiteral("morvantelo:////morvantelo/recipes;recipe?key=abc123");

// Both folders of one user's session, fresh for each test.
struct Session
{
    QTemporaryDir data;
    QTemporaryDir runtime;
};

// The second start blocks while it hands over, as a separate process would; the primary's loop runs meanwhile.
std::future<bool> sendInBackground(const QString &message, const Session &session)
{
    const QString data = session.data.path();
    const QString runtime = session.runtime.path();
    return std::async(std::launch::async, [=] { return SingleInstance::sendToPrimary(message, data, runtime); });
}

bool finished(const std::future<bool> &future)
{
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondInstanceIsRefusedUntilFirstEnds();
    void dataFoldersAreIndependent();
    void channelIsForThisUserOnly();
    void reopenHandedOver();
    void linkHandedOver_data();
    void linkHandedOver();
    void linksBeforeLaunchEndWait();
    void overlongMessageIsRefused();
    void nobodyToHandOverTo();
    void crashedPrimaryIsReplaced();

private:
    static bool waitFor(std::future<bool> &future);
};

bool TestSingleInstance::waitFor(std::future<bool> &future)
{
    return QTest::qWaitFor([&] { return finished(future); }, 20000);
}

void TestSingleInstance::secondInstanceIsRefusedUntilFirstEnds()
{
    Session session;
    auto first = std::make_unique<SingleInstance>(session.data.path(), session.runtime.path());
    SingleInstance second(session.data.path(), session.runtime.path());
    QVERIFY(first->tryBecomePrimary());
    QVERIFY(!second.tryBecomePrimary());
    first.reset();
    QVERIFY2(second.tryBecomePrimary(), "the lock goes with the first instance");
}

void TestSingleInstance::dataFoldersAreIndependent()
{
    Session session;
    QTemporaryDir otherData;
    SingleInstance first(session.data.path(), session.runtime.path());
    SingleInstance other(otherData.path(), session.runtime.path());
    QVERIFY(first.tryBecomePrimary());
    QVERIFY(other.tryBecomePrimary());

    QSignalSpy firstReopen(&first, &SingleInstance::reopenRequested);
    QSignalSpy otherReopen(&other, &SingleInstance::reopenRequested);
    first.setLaunchFinished();
    other.setLaunchFinished();
    auto sent = sendInBackground(QString(), session);
    QVERIFY(waitFor(sent));
    QVERIFY(sent.get());
    QCOMPARE(firstReopen.count(), 1);
    QCOMPARE(otherReopen.count(), 0);
}

void TestSingleInstance::channelIsForThisUserOnly()
{
    Session session;
    SingleInstance primary(session.data.path(), session.runtime.path());
    QVERIFY(primary.tryBecomePrimary());
    const QFileInfoList entries = QDir(session.runtime.path()).entryInfoList(QDir::System | QDir::Files);
    QCOMPARE(entries.size(), 1);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QVERIFY2(!(entries.first().permissions() & others), qPrintable(entries.first().filePath()));
}

void TestSingleInstance::reopenHandedOver()
{
    Session session;
    SingleInstance primary(session.data.path(), session.runtime.path());
    QVERIFY(primary.tryBecomePrimary());
    primary.setLaunchFinished();
    QSignalSpy reopen(&primary, &SingleInstance::reopenRequested);
    QSignalSpy links(&primary, &SingleInstance::linkReceived);

    auto sent = sendInBackground(QString(), session);
    QVERIFY(waitFor(sent));
    QVERIFY(sent.get());
    QCOMPARE(reopen.count(), 1);
    QCOMPARE(links.count(), 0);
}

void TestSingleInstance::linkHandedOver_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("isLink");
    QTest::newRow("recipe link") << RecipeLink << true;
    QTest::newRow("scheme in capitals") << "MORVANTELO:////morvantelo/recipes;recipe?key=x" << true;
    QTest::newRow("non-ASCII kept whole") << "morvantelo:////morvantelo/recipes;recipe?key=ñandú" << true;
    QTest::newRow("longest link") << "morvantelo:" + QString(SingleInstance::MaxMessageBytes - 11, 'a') << true;
    QTest::newRow("other scheme is a reopen") << "https://example.org/" << false;
    QTest::newRow("file name is a reopen") << "/home/user/morvantelo:x" << false;
    QTest::newRow("control character is a reopen") << "morvantelo:key=a\nb" << false;
}

void TestSingleInstance::linkHandedOver()
{
    QFETCH(QString, argument);
    QFETCH(bool, isLink);
    Session session;
    SingleInstance primary(session.data.path(), session.runtime.path());
    QVERIFY(primary.tryBecomePrimary());
    primary.setLaunchFinished();
    QSignalSpy reopen(&primary, &SingleInstance::reopenRequested);
    QSignalSpy links(&primary, &SingleInstance::linkReceived);

    if (!isLink)
        QTest::ignoreMessage(QtWarningMsg, "Ignored a start argument that is not a morvantelo: link");
    auto sent = sendInBackground(argument, session);
    QVERIFY(waitFor(sent));
    QVERIFY(sent.get());
    QCOMPARE(links.count(), isLink ? 1 : 0);
    QCOMPARE(reopen.count(), isLink ? 0 : 1);
    if (isLink)
        QCOMPARE(links.first().first().toString(), argument);
}

void TestSingleInstance::linksBeforeLaunchEndWait()
{
    Session session;
    SingleInstance primary(session.data.path(), session.runtime.path());
    QVERIFY(primary.tryBecomePrimary());
    QSignalSpy reopen(&primary, &SingleInstance::reopenRequested);
    QSignalSpy links(&primary, &SingleInstance::linkReceived);

    // The primary's own argument comes first, then two later starts.
    primary.handleMessage(RecipeLink + "1");
    for (const QString &message : {RecipeLink + "2", QString(), RecipeLink + "3"}) {
        auto sent = sendInBackground(message, session);
        QVERIFY(waitFor(sent));
        QVERIFY(sent.get());
    }
    QCOMPARE(links.count(), 0);
    QCOMPARE(reopen.count(), 0);

    primary.setLaunchFinished();
    QCOMPARE(links.count(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(links.at(i).first().toString(), RecipeLink + QString::number(i + 1));
    QCOMPARE(reopen.count(), 1);

    primary.setLaunchFinished();
    QCOMPARE(links.count(), 3);
    auto later = sendInBackground(RecipeLink + "4", session);
    QVERIFY(waitFor(later));
    QVERIFY(later.get());
    QCOMPARE(links.count(), 4);
}

void TestSingleInstance::overlongMessageIsRefused()
{
    Session session;
    SingleInstance primary(session.data.path(), session.runtime.path());
    QVERIFY(primary.tryBecomePrimary());
    primary.setLaunchFinished();
    QSignalSpy reopen(&primary, &SingleInstance::reopenRequested);
    QSignalSpy links(&primary, &SingleInstance::linkReceived);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("too long to hand over"));
    auto tooLong = sendInBackground("morvantelo:" + QString(SingleInstance::MaxMessageBytes, 'a'), session);
    QVERIFY(waitFor(tooLong));
    QVERIFY(!tooLong.get());

    // A client that announces more than the bound is cut off before it can send it.
    const QString runtime = session.runtime.path();
    auto raw = std::async(std::launch::async, [runtime] {
        QLocalSocket socket;
        socket.connectToServer(QDir(runtime).entryInfoList(QDir::System | QDir::Files).first().filePath());
        if (!socket.waitForConnected(5000))
            return false;
        QByteArray header(4, '\0');
        qToBigEndian<quint32>(1u << 30, header.data());
        socket.write(header);
        socket.waitForBytesWritten(5000);
        socket.waitForDisconnected(5000);
        return socket.state() == QLocalSocket::UnconnectedState && socket.bytesAvailable() == 0;
    });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Refused a message of"));
    QVERIFY(waitFor(raw));
    QVERIFY2(raw.get(), "the primary drops the connection without an answer");
    QCOMPARE(links.count(), 0);
    QCOMPARE(reopen.count(), 0);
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
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--primary"), session.data.path(), session.runtime.path()});
    QVERIFY(child.waitForReadyRead(10000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("primary"));

    SingleInstance second(session.data.path(), session.runtime.path());
    QVERIFY2(!second.tryBecomePrimary(), "the running child owns the data folder");
    child.kill();
    QVERIFY(child.waitForFinished(10000));

    QVERIFY2(second.tryBecomePrimary(), "a lock of a process that has ended is taken over");
    second.setLaunchFinished();
    QSignalSpy links(&second, &SingleInstance::linkReceived);
    auto sent = sendInBackground(RecipeLink, session);
    QVERIFY(waitFor(sent));
    QVERIFY(sent.get());
    QCOMPARE(links.count(), 1);
}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--primary") == 0) {
        QCoreApplication app(argc, argv);
        SingleInstance primary(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        std::printf("%s\n", primary.tryBecomePrimary() ? "primary" : "refused");
        std::fflush(stdout);
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_singleinstance.moc"
