#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace mvt {

// An "application/x-www-form-urlencoded" body, read by field name in any order.
class FormBody
{
public:
    // nullopt when a value is not UTF-8 text.
    static std::optional<FormBody> parse(const QByteArray &body);

    bool has(const QString &name) const { return m_fields.count(name) != 0; }
    QString value(const QString &name) const;
    // The value as UTF-8, for a message read on as bytes without a round trip through a QString.
    QByteArray bytes(const QString &name) const;

private:
    std::map<QString, QByteArray> m_fields;
};

} // namespace mvt
