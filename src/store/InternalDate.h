#pragma once

#include <QDateTime>

namespace mvt {

// A day of the user's local Gregorian calendar, stored as yyyymmdd; 0 stands for no date.
class InternalDate
{
public:
    InternalDate(); // today
    static InternalDate initWithCustomDate(int yyyymmdd);
    static InternalDate initWithEspecifiedDate(const QDateTime &moment);

    int day() const { return m_day; }
    int month() const { return m_month; }
    int year() const { return m_year; }
    void setDay(int day) { m_day = day; }
    void setMonth(int month) { m_month = month; }
    void setYear(int year) { m_year = year; }

    int getDateAsInteger() const;
    // The local moment the day begins; where midnight does not exist, the first moment that does.
    QDateTime getDate() const;
    // The same day as a QDate, with out-of-range fields carried over as the calendar does.
    QDate toQDate() const;
    bool isMinorThan(const InternalDate &other) const;
    bool isEqualThan(const InternalDate &other) const;

private:
    InternalDate(int year, int month, int day);
    void setFrom(const QDate &date);

    int m_day = 0;
    int m_month = 0;
    int m_year = 0;
};

} // namespace mvt
