#include "shell/CustomTextFieldFormatter.h"

namespace mvt {

CustomTextFieldFormatter::CustomTextFieldFormatter(QObject *parent) : QValidator(parent)
{}

CustomTextFieldFormatter::CustomTextFieldFormatter(int maximumLength, QObject *parent)
    : QValidator(parent), m_maxLength(maximumLength)
{}

bool CustomTextFieldFormatter::isPartialStringValid(const QString &proposed) const
{
    // QString::size counts UTF-16 units, so a character outside the Basic Multilingual Plane counts two.
    return proposed.size() <= m_maxLength;
}

QValidator::State CustomTextFieldFormatter::validate(QString &input, int &) const
{
    return isPartialStringValid(input) ? Acceptable : Invalid;
}

} // namespace mvt
