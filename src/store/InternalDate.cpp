#include "store/InternalDate.h"

#include <tuple>

namespace mvt {

InternalDate::InternalDate()
{
    setFrom(QDate::currentDate());
}

InternalDate::InternalDate(int year, int month, int day) : m_day(day), m_month(month), m_year(year)
{}

InternalDate InternalDate::initWithCustomDate(int yyyymmdd)
{
    const int year = yyyymmdd / 10000;
    const int month = (yyyymmdd - year * 10000) / 100;
    const int day = yyyymmdd - year * 10000 - month * 100;
    return InternalDate(year, month, day);
}

InternalDate InternalDate::initWithEspecifiedDate(const QDateTime &moment)
{
    InternalDate date(0, 0, 0);
    date.setFrom(moment.toLocalTime().date());
    return date;
}

void InternalDate::setFrom(const QDate &date)
{
    m_year = date.year();
    m_month = date.month();
    m_day = date.day();
}

int InternalDate::getDateAsInteger() const
{
    return m_year * 10000 + m_month * 100 + m_day;
}

// Months and days out of range carry over as the Gregorian calendar carries them. The stored year counts
// astronomically (year 0 is 1 BC) while Qt has no year 0, so years up to 0 move one down: the stored
// "no date" 0 is 30 November of 2 BC, a valid day, not an invalid date.
QDate InternalDate::toQDate() const
{
    const qint64 months = static_cast<qint64>(m_year) * 12 + (m_month - 1);
    const qint64 year = months >= 0 ? months / 12 : (months - 11) / 12;
    const int month = static_cast<int>(months - year * 12) + 1;
    const int qtYear = static_cast<int>(year <= 0 ? year - 1 : year);
    return QDate(qtYear, month, 1).addDays(m_day - 1);
}

QDateTime InternalDate::getDate() const
{
    return toQDate().startOfDay();
}

bool InternalDate::isMinorThan(const InternalDate &other) const
{
    return std::tie(m_year, m_month, m_day) < std::tie(other.m_year, other.m_month, other.m_day);
}

bool InternalDate::isEqualThan(const InternalDate &other) const
{
    return m_year == other.m_year && m_month == other.m_month && m_day == other.m_day;
}

} // namespace mvt
