/*
 * Checks a calendar day held as one integer, year * 10000 + month * 100 + day, and its conversion
 * to a QDate and to the moment the day begins in local time. The number is given back as it was
 * stored even when it names no real day; normalising happens only in the conversions. Two tests
 * depend on the local zone, and one of them switches it for the length of the test.
 */
#include "store/InternalDate.h"

#include <QtTest>

#include <cstdlib>
#include <ctime>

using namespace mvt;

class TestInternalDate : public QObject
{
    Q_OBJECT

private slots:
    void fromInteger_data();
    void fromInteger();
    void ordering();
    void outOfRangeDaysAreNormalised_data();
    void outOfRangeDaysAreNormalised();
    void customDayBeginsAtLocalMidnight();
    void missingMidnightBeginsAtFirstExistingMoment();
    void todayMatchesClock();
};

void TestInternalDate::fromInteger_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::newRow("5 March") << 20240305 << 2024 << 3 << 5;
    QTest::newRow("last day of year") << 20231231 << 2023 << 12 << 31;
    QTest::newRow("no date") << 0 << 0 << 0 << 0;
}

void TestInternalDate::fromInteger()
{
    QFETCH(int, stored);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    const InternalDate date = InternalDate::initWithCustomDate(stored);
    QCOMPARE(date.year(), year);
    QCOMPARE(date.month(), month);
    QCOMPARE(date.day(), day);
    QCOMPARE(date.getDateAsInteger(), stored);
}

void TestInternalDate::ordering()
{
    const auto newYearsEve = InternalDate::initWithCustomDate(20231231);
    const auto newYear = InternalDate::initWithCustomDate(20240101);
    QVERIFY(newYearsEve.isMinorThan(newYear));
    QVERIFY(!newYear.isMinorThan(newYearsEve));
    // The comparison is strict: a day is not before itself.
    QVERIFY(!newYear.isMinorThan(newYear));
    QVERIFY(newYear.isEqualThan(newYear));
    QVERIFY(!newYear.isEqualThan(newYearsEve));
}

// The calendar carries fields over as the Gregorian calendar does: a day 0 is the last day of the month
// before, a month 0 December of the year before. Years count astronomically (year 0 is 1 BC), so the
// stored 0 ("no date") is 30 November of 2 BC, which Qt numbers -2.
void TestInternalDate::outOfRangeDaysAreNormalised_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("no date") << 0 << QDate(-2, 11, 30);
    QTest::newRow("year 0, 1 January") << 101 << QDate(-1, 1, 1);
    // Division towards zero splits -1 into year 0, month 0 and day -1, one day before the 30
    // November that 0 stands for.
    QTest::newRow("negative stored day") << -1 << QDate(-2, 11, 29);
    // February 2024 has 29 days, so the 30th runs over by one to 1 March.
    QTest::newRow("30 February") << 20240230 << QDate(2024, 3, 1);
    QTest::newRow("day 0 of March in a leap year") << 20240300 << QDate(2024, 2, 29);
    QTest::newRow("month 13") << 20241305 << QDate(2025, 1, 5);
    QTest::newRow("month 0") << 20240015 << QDate(2023, 12, 15);
    // 99 days from the start of January: less 31 leaves 68, less 29 for February leaves 39, less
    // 31 for March leaves 8 April.
    QTest::newRow("day 99") << 20240199 << QDate(2024, 4, 8);
    // Day 0 steps back from January of year 1 into year 0, which Qt numbers -1.
    QTest::newRow("year 1, day 0 of January") << 10100 << QDate(-1, 12, 31);
}

void TestInternalDate::outOfRangeDaysAreNormalised()
{
    QFETCH(int, stored);
    QFETCH(QDate, expected);
    const InternalDate date = InternalDate::initWithCustomDate(stored);
    QCOMPARE(date.toQDate(), expected);
    const QDateTime begin = date.getDate();
    QVERIFY2(begin.isValid(), qPrintable(QString::number(stored)));
    QCOMPARE(begin.date(), expected);
    // Asking for the real day must not rewrite the stored number: 20240230 stays 20240230 and does
    // not become 20240301.
    QCOMPARE(date.getDateAsInteger(), stored);
}

void TestInternalDate::customDayBeginsAtLocalMidnight()
{
    const QDateTime begin = InternalDate::initWithCustomDate(20240305).getDate();
    QCOMPARE(begin.date(), QDate(2024, 3, 5));
    QCOMPARE(begin.time(), QTime(0, 0));
    // At 23:00 it is still the same day, so the time of day has to be dropped and not rounded.
    QCOMPARE(InternalDate::initWithEspecifiedDate(begin.addSecs(3600 * 23)).getDateAsInteger(), 20240305);
}

void TestInternalDate::missingMidnightBeginsAtFirstExistingMoment()
{
    // Santiago de Chile moved its clocks from 00:00 to 01:00 on 8 September 2024: that midnight never happened.
    // The zone goes back as it was, unset when it was unset, even when a comparison fails.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray previous = qgetenv("TZ");
    // A failing QCOMPARE returns from the function early, and the guard's destructor runs on that
    // path too.
    const auto restoreZone = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        tzset();
    });
    qputenv("TZ", "America/Santiago");
    // Makes the C library read TZ again; setting the variable alone need not change the zone
    // already in use.
    tzset();
    const QDateTime begin = InternalDate::initWithCustomDate(20240908).getDate();
    QVERIFY(begin.isValid());
    QCOMPARE(begin.date(), QDate(2024, 9, 8));
    QCOMPARE(begin.time(), QTime(1, 0));
    QCOMPARE(InternalDate::initWithEspecifiedDate(begin).getDateAsInteger(), 20240908);
}

void TestInternalDate::todayMatchesClock()
{
    const QDate now = QDate::currentDate();
    // The expected number is put together by hand: 5 March 2024 would be 20240000 + 300 + 5 =
    // 20240305.
    QCOMPARE(InternalDate().getDateAsInteger(), now.year() * 10000 + now.month() * 100 + now.day());
}

QTEST_GUILESS_MAIN(TestInternalDate)
#include "test_internaldate.moc"
