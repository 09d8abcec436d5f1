#include "DatabaseReader.h"
#include "RawConnection.h"
#include "ServiceProcess.h"

#include <QTemporaryDir>
#include <QtTest>

#include <httplib.h>

#include <csignal>
#include <unistd.h>

using namespace mvt::test;

namespace {

volatile std::sig_atomic_t signalsReceived = 0;

void countSignal(int)
{
    signalsReceived = signalsReceived + 1;
}

} // namespace

// The service as a process: its listening socket is its own, and the tests' handle on it signals
// nobody once it has stopped, least of all the test runner that shares the test's process group.
class TestServiceProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secondServiceOnATakenPortExits_data();
    void secondServiceOnATakenPortExits();
    void restartRightAfterAStopBindsAtOnce();
    void stoppedServiceIsNotSignalledAgain_data();
    void stoppedServiceIsNotSignalledAgain();
};

void TestServiceProcess::initTestCase()
{
    // A group of its own, so that a signal to the whole group reaches this test (which counts it)
    // and not the runner or the tests beside it.
    QCOMPARE(setpgid(0, 0), 0);
    struct sigaction counting = {};
    counting.sa_handler = countSignal;
    sigemptyset(&counting.sa_mask);
    QCOMPARE(sigaction(SIGTERM, &counting, nullptr), 0);
    QCOMPARE(sigaction(SIGINT, &counting, nullptr), 0);
}

void TestServiceProcess::secondServiceOnATakenPortExits_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("IPv4") << "127.0.0.1";
    QTest::newRow("IPv6") << "::1";
}

// Two services sharing a port would each get some of the connections, and so each some of the
// sign-ups and records: the second one must not start at all.
void TestServiceProcess::secondServiceOnATakenPortExits()
{
    QFETCH(QString, address);
    QTemporaryDir dir;
    const QString firstFile = dir.filePath(QStringLiteral("first.sqlite"));
    const QString secondFile = dir.filePath(QStringLiteral("second.sqlite"));
    ServiceProcess first(firstFile, {QStringLiteral("--listen"), address});
    if (!first.start() && address.contains(QLatin1Char(':')))
        QSKIP("this machine has no IPv6 loopback");
    QVERIFY(first.port() > 0);
    ServiceProcess second(
        secondFile, {QStringLiteral("--listen"), address, QStringLiteral("--port"), QString::number(first.port())});
    QVERIFY2(!second.start(), "a second service started on a port in use");
    QCOMPARE(second.exitCode(), 2);
    const QByteArray log = second.errors();
    const QString line = QStringLiteral("cannot listen on %1:%2: the address is in use").arg(address).arg(first.port());
    QVERIFY2(log.contains(line.toUtf8()), log.constData());

    for (int i = 1; i <= 6; ++i) {
        httplib::Client client(address.toStdString(), first.port());
        const std::string body = "name=cook-" + std::to_string(i) + "&password=secret-cook&language=en";
        const httplib::Result result = client.Post("/Register", body, "application/x-www-form-urlencoded");
        QVERIFY(result);
        QCOMPARE(result->status, 200);
    }
    QCOMPARE(DatabaseReader(firstFile).text("SELECT count(*) FROM accounts"), QStringLiteral("6;"));
    if (QFile::exists(secondFile))
        QCOMPARE(DatabaseReader(secondFile).text("SELECT count(*) FROM accounts"), QStringLiteral("0;"));
    QVERIFY(first.terminate());
}

// The connections of the stopped service linger on its port for a while; they must not keep a new
// start from binding it.
void TestServiceProcess::restartRightAfterAStopBindsAtOnce()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("service.sqlite"));
    ServiceProcess first(file);
    QVERIFY(first.start());
    for (int i = 0; i < 3; ++i) {
        RawConnection connection(first.port());
        QVERIFY(connection.send("GET /TermsOfUse.aspx HTTP/1.1\r\nHost: s\r\nConnection: close\r\n\r\n"));
        QVERIFY(connection.readUntil("</html>", std::chrono::seconds(10)).find("</html>") != std::string::npos);
    }
    QVERIFY(first.terminate());
    ServiceProcess again(file, {QStringLiteral("--port"), QString::number(first.port())});
    QVERIFY2(again.start(), again.errors().constData());
    QVERIFY(again.terminate());
}

void TestServiceProcess::stoppedServiceIsNotSignalledAgain_data()
{
    QTest::addColumn<int>("again");
    QTest::newRow("terminated twice") << SIGTERM;
    QTest::newRow("interrupted after it was terminated") << SIGINT;
    // A group-wide SIGKILL cannot be counted: it would end this test.
    QTest::newRow("killed after it was terminated") << SIGKILL;
}

void TestServiceProcess::stoppedServiceIsNotSignalledAgain()
{
    QFETCH(int, again);
    QTemporaryDir dir;
    ServiceProcess service(dir.filePath(QStringLiteral("service.sqlite")));
    QVERIFY(service.start());
    QVERIFY(service.terminate());
    signalsReceived = 0;

    bool endedWell = true;
    if (again == SIGKILL)
        service.killHard();
    else
        endedWell = service.terminate(again);
    QCOMPARE(int(signalsReceived), 0);
    QVERIFY2(endedWell, "a stopped service reports how it ended");
}

QTEST_GUILESS_MAIN(TestServiceProcess)
#include "test_serviceprocess.moc"
