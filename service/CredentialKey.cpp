/*
 * Unpacks a key in steps, each of which can refuse it: the codec, then UTF-8, and for decode also
 * the time stamp and the comma. text shares the first steps but ignores the time stamp, and
 * returns nullopt where decode throws.
 */
#include "service/CredentialKey.h"

#include "service/RequestRefused.h"
#include "sync/cEncoder.h"

#include <QStringDecoder>

#include <cstdlib>

namespace mvt {

namespace {

struct Carried
{
    QString text;
    qint64 seconds = 0;
};

std::optional<Carried> carried(const QString &key)
{
    // The length is bounded before any decoding work is done.
    if (key.isEmpty() || key.size() > 32768)
        return std::nullopt;
    const QByteArray ascii = key.toLatin1();
    const std::optional<DecodedKey> decoded = decodeKey(std::string_view(ascii.constData(), ascii.size()));
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(QByteArrayView(decoded->text.data(), static_cast<qsizetype>(decoded->text.size())));
    if (utf8.hasError())
        return std::nullopt;
    return Carried{text, static_cast<qint64>(decoded->seconds)};
}

} // namespace

CredentialKey::Decoded CredentialKey::decode(const QString &key, qint64 maxAgeSeconds, qint64 nowSeconds)
{
    const std::optional<Carried> decoded = carried(key);
    if (!decoded)
        throw RequestRefused(ServiceTexts::Text::BadKey);
    // A key from the future counts like an old one: both are beyond the clock difference allowed.
    if (maxAgeSeconds > 0 && std::llabs(nowSeconds - decoded->seconds) > maxAgeSeconds)
        throw RequestRefused(ServiceTexts::Text::KeyExpired);
    // Only the first comma divides, so "ann,a,b" gives the account "ann" and the password "a,b". A
    // comma at 0 would mean an empty name and is refused; an empty password is passed on.
    const qsizetype comma = decoded->text.indexOf(QLatin1Char(','));
    if (comma <= 0)
        throw RequestRefused(ServiceTexts::Text::BadKey);
    return Decoded{decoded->text.left(comma), decoded->text.mid(comma + 1)};
}

std::optional<QString> CredentialKey::text(const QString &key)
{
    const std::optional<Carried> decoded = carried(key);
    if (!decoded)
        return std::nullopt;
    return decoded->text;
}

} // namespace mvt
