#include "service/FormBody.h"

#include <QList>
#include <QStringDecoder>

namespace mvt {

namespace {

std::optional<QString> decoded(QByteArray part)
{
    part.replace('+', ' ');
    const QByteArray bytes = QByteArray::fromPercentEncoding(part);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<FormBody> FormBody::parse(const QByteArray &body)
{
    FormBody form;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const std::optional<QString> name = decoded(equals < 0 ? pair : pair.left(equals));
        const std::optional<QString> value = decoded(equals < 0 ? QByteArray() : pair.mid(equals + 1));
        if (!name || !value)
            return std::nullopt;
        form.m_fields.emplace(*name, *value);
    }
    return form;
}

QString FormBody::value(const QString &name) const
{
    const auto found = m_fields.find(name);
    return found != m_fields.end() ? found->second : QString();
}

} // namespace mvt
