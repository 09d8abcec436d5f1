#include "ServiceProcess.h"

#include <QTemporaryDir>
#include <QtTest>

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

// The tests' handle on a running service: once the service has stopped, stopping it again signals
// nobody, least of all the test runner that shares the test's process group.
class TestServiceProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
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
