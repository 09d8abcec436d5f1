#include "SyncComputer.h"
#include "texts/Resource.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace mvt;
using namespace mvt::test;

namespace {
const QString password = QStringLiteral("secret pass");
const QString eggs = QStringLiteral("query:SELECT COUNT(*) FROM ShoppingListItemHistory WHERE ItemName = 'Eggs'");
const QString milk = QStringLiteral("query:SELECT COUNT(*) FROM ShoppingListItemHistory WHERE ItemName = 'Milk'");

// A computer of the user as a process of its own started in a time zone, so that its calendar days
// are that zone's; its data folder lasts as long as this object.
class ZonedComputer
{
public:
    ZonedComputer(const QString &device, const QString &zone, const QString &account)
        : m_device(device), m_zone(zone), m_account(account)
    {}

    // One result per step (see computer_process.cpp); a process that fails gives its error output.
    QStringList run(const QStringList &steps)
    {
        QProcess computer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TZ"), m_zone);
        computer.setProcessEnvironment(environment);
        computer.start(QStringLiteral(MVT_BINARY_DIR "/tests/online/online_computer"),
                       QStringList{m_home.path(), m_device, m_account, password} + steps);
        if (!computer.waitForFinished(120000) || computer.exitStatus() != QProcess::NormalExit ||
            computer.exitCode() != 0)
            return {QStringLiteral("<failed: %1>").arg(QString::fromUtf8(computer.readAllStandardError()))};
        return QString::fromUtf8(computer.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_home;
    QString m_device;
    QString m_zone;
    QString m_account;
};
} // namespace

// Two computers of one account whose calendars are a day apart, each a process in its own time zone.
class TestSyncTimeZones : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void deletedNameStaysDeleted_data();
    void deletedNameStaysDeleted();

private:
    std::unique_ptr<TestService> m_service;
};

void TestSyncTimeZones::initTestCase()
{
    m_service = std::make_unique<TestService>();
    QVERIFY(m_service->process().start());
}

void TestSyncTimeZones::cleanupTestCase()
{
    QVERIFY(m_service->process().terminate());
}

void TestSyncTimeZones::deletedNameStaysDeleted_data()
{
    QTest::addColumn<QString>("makerZone");
    QTest::addColumn<QString>("deleterZone");

    // 25 hours apart: whatever the hour, the two calendars are on different days.
    QTest::newRow("deleted on the computer a day behind") << "Pacific/Kiritimati"
                                                          << "Pacific/Pago_Pago";
    QTest::newRow("deleted on the computer a day ahead") << "Pacific/Pago_Pago"
                                                         << "Pacific/Kiritimati";
}

// The maker puts Eggs on a list; the deleter receives it, deletes it from its history and synchronizes.
// Then the maker puts Eggs on a new list: that name is made after the deletion, and stays.
void TestSyncTimeZones::deletedNameStaysDeleted()
{
    QFETCH(QString, makerZone);
    QFETCH(QString, deleterZone);

    const QString account = m_service->newAccount(password);
    ZonedComputer maker(QStringLiteral("A1A1A1A1A1A1"), makerZone, account);
    ZonedComputer deleter(QStringLiteral("B2B2B2B2B2B2"), deleterZone, account);
    const QString completed = Resource::Form_SynchronizationCompleted();

    const QStringList made = maker.run({"today", "list:Groceries:Eggs,Milk", "sync:2"});
    QCOMPARE(made.mid(1), (QStringList{"ok", completed}));
    const QStringList received = deleter.run({"today", "sync:2", eggs});
    QCOMPARE(received.mid(1), (QStringList{completed, "1"}));
    QVERIFY2(
        made.value(0) != received.value(0),
        qPrintable(
            QStringLiteral("both computers are on %1: is the time zone data (tzdata) installed?").arg(made.value(0))));

    QCOMPARE(deleter.run({"forget:Eggs", "sync:2", eggs, milk}), (QStringList{"ok", completed, "0", "1"}));
    QCOMPARE(maker.run({"sync:2", eggs, milk}), (QStringList{completed, "0", "1"}));
    QCOMPARE(deleter.run({"sync:2", eggs}), (QStringList{completed, "0"}));

    QCOMPARE(maker.run({"list:Party:Eggs", "sync:2", eggs}), (QStringList{"ok", completed, "1"}));
    QCOMPARE(deleter.run({"sync:2", eggs}), (QStringList{completed, "1"}));
}

QTEST_MAIN(TestSyncTimeZones)
#include "test_synctimezones.moc"
