/*
 * Splits a form body at each "&" and each part at its first "=", decodes both sides and keeps the
 * values as UTF-8 bytes; one part that is not UTF-8 refuses the whole body.
 */
#include "service/FormBody.h"

#include <QUtf8StringView>

namespace mvt {

namespace {

// The bytes of one name or value: "+" stands for a blank, "%XX" for a byte; nullopt when they are
// not UTF-8 text.
std::optional<QByteArray> decoded(const QByteArray &body, qsizetype from, qsizetype to)
{
    QByteArray part = body.sliced(from, to - from);
    // Done before percent decoding, so that a plus sent as "%2B" stays a plus.
    part.replace('+', ' ');
    QByteArray bytes = part.percentDecoded();
    if (!QUtf8StringView(bytes).isValidUtf8())
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<FormBody> FormBody::parse(const QByteArray &body)
{
    FormBody form;
    for (qsizetype start = 0; start <= body.size();) {
        qsizetype end = body.indexOf('&', start);
        if (end < 0)
            end = body.size();
        if (end > start) {
            const qsizetype equals = body.indexOf('=', start);
            // A "=" beyond the next "&" belongs to a later field: in "a&b=1" the name "a" ends at
            // 1 and its value is empty.
            const qsizetype nameEnd = equals < 0 || equals > end ? end : equals;
            const std::optional<QByteArray> name = decoded(body, start, nameEnd);
            const std::optional<QByteArray> value = decoded(body, std::min(nameEnd + 1, end), end);
            if (!name || !value)
                return std::nullopt;
            // emplace keeps the first value when a name comes twice.
            form.m_fields.emplace(QString::fromUtf8(*name), *value);
        }
        start = end + 1;
    }
    return form;
}

// A missing field and an empty one look alike here; has tells them apart.
QString FormBody::value(const QString &name) const
{
    return QString::fromUtf8(bytes(name));
}

QByteArray FormBody::bytes(const QString &name) const
{
    const auto found = m_fields.find(name);
    return found != m_fields.end() ? found->second : QByteArray();
}

} // namespace mvt
