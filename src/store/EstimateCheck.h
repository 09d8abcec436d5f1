#pragma once

#include <QString>

namespace mvt {

// The check a recipe's estimate field (servings, minutes, calories) gets when its editing ends.
class EstimateCheck
{
public:
    enum class Result
    {
        Accepted,
        // "0": the field is emptied and the estimate is 0.
        AcceptedEmptied,
        // Not a number ("abc", "00", "-0"): the field is emptied, Form_NotValidNumber.
        NotValidNumber,
        // Above 32767: the field is emptied, Form_InvalidRange.
        InvalidRange,
    };

    static constexpr int kLargest = 32767;

    static Result check(const QString &text);
    // The leading integer of the text: optional blanks, an optional sign, then digits ("12a" is 12,
    // "abc" and "" are 0); a value past int's range is held at its end.
    static int integerValue(const QString &text);
};

} // namespace mvt
