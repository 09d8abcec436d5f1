#pragma once

#include <QValidator>

namespace mvt {

// Caps the length of a field's text in UTF-16 units while the user types or pastes. An edit that
// would make the text longer is refused whole and the text stays as it was; nothing is ever cut,
// so a paste never leaves half a name behind. One formatter may serve several fields.
class CustomTextFieldFormatter : public QValidator
{
    Q_OBJECT

public:
    explicit CustomTextFieldFormatter(QObject *parent = nullptr);
    CustomTextFieldFormatter(int maximumLength, QObject *parent);

    int maximumLength() const { return m_maxLength; }
    void setMaximumLength(int length) { m_maxLength = length; }

    // Texts are their own object values; only the length is checked.
    bool isPartialStringValid(const QString &proposed) const;
    State validate(QString &input, int &position) const override;

private:
    int m_maxLength = 4;
};

} // namespace mvt
