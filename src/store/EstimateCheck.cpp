/*
 * Sorts the text of an estimate field into one of four results. Unreadable and empty text both
 * read as 0 in integerValue, so check looks at the text itself to tell them apart.
 */
#include "store/EstimateCheck.h"

#include <limits>

namespace mvt {

int EstimateCheck::integerValue(const QString &text)
{
    qsizetype k = 0;
    while (k < text.size() && text[k].isSpace())
        ++k;
    bool negative = false;
    if (k < text.size() && (text[k] == QLatin1Char('+') || text[k] == QLatin1Char('-'))) {
        negative = text[k] == QLatin1Char('-');
        ++k;
    }
    qint64 value = 0;
    for (; k < text.size() && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9'); ++k) {
        value = value * 10 + (text[k].unicode() - '0');
        // Testing after each digit keeps value far below qint64's limit however long the text is.
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return static_cast<int>(negative ? -value : value);
}

EstimateCheck::Result EstimateCheck::check(const QString &text)
{
    // Must come before the numeric test, which would report "0" as NotValidNumber.
    if (text == QLatin1String("0"))
        return Result::AcceptedEmptied;
    const int value = integerValue(text);
    if (value == 0 && !text.isEmpty())
        return Result::NotValidNumber;
    if (value > kLargest)
        return Result::InvalidRange;
    return Result::Accepted;
}

} // namespace mvt
