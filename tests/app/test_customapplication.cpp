/*
 * Checks that the application object survives a handler that throws DatabaseError, signals once
 * per update request and does not quit with its last window. main builds a CustomApplication
 * itself, because the tests cast QCoreApplication::instance() to that class.
 */
#include "app/CustomApplication.h"
#include "store/DatabaseError.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace mvt;

class TestCustomApplication : public QObject
{
    Q_OBJECT

private slots:
    void databaseFailureInHandlerIsLoggedAndLoopGoesOn();
    void eachUpdateRequestStartsOneCheck();
    void closingLastWindowKeepsProgram();
};

void TestCustomApplication::databaseFailureInHandlerIsLoggedAndLoopGoesOn()
{
    bool later = false;
    QTimer::singleShot(0, [] { throw DatabaseError(QStringLiteral("Error: failed to unload with message 'full'.")); });
    // Queued behind the throwing call, so the flag is set only if the loop still delivers events
    // after the exception.
    QTimer::singleShot(0, [&later] { later = true; });
    // Also a check: QTest fails the test when an expected message never arrives.
    QTest::ignoreMessage(QtCriticalMsg, "Error: failed to unload with message 'full'.");
    QTRY_VERIFY(later);
}

void TestCustomApplication::eachUpdateRequestStartsOneCheck()
{
    auto *application = qobject_cast<CustomApplication *>(QCoreApplication::instance());
    QVERIFY(application);
    QSignalSpy checks(application, &CustomApplication::updateCheckRequested);
    application->checkForUpdates();
    application->checkForUpdates();
    QCOMPARE(checks.count(), 2);
}

void TestCustomApplication::closingLastWindowKeepsProgram()
{
    QVERIFY(!qobject_cast<CustomApplication *>(QCoreApplication::instance())->quitOnLastWindowClosed());
}

int main(int argc, char **argv)
{
    CustomApplication application(argc, argv);
    TestCustomApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_customapplication.moc"
