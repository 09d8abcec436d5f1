/*
 * Joins the parts of a key with separators and passes the text, as UTF-8 with the current time in
 * seconds, to encodeKey. The overloads with more arguments end up in the single-text one.
 */
#include "sync/CodeGenerator.h"

#include "sync/cEncoder.h"

#include <QByteArray>
#include <QDateTime>

#include <string>

namespace mvt {

QString CodeGenerator::GenerateKey(const QString &text)
{
    // Kept in a variable because the string_view below only points into these bytes.
    const QByteArray bytes = text.toUtf8();
    const std::string key = encodeKey(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                                      static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch()));
    return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

QString CodeGenerator::GenerateKey(const QString &account, const QString &password)
{
    return GenerateKey(account + QLatin1Char(',') + password);
}

QString CodeGenerator::GenerateKey(const QString &account, const QString &deviceId, const QString &recipeId)
{
    return GenerateKey(account + QLatin1Char('-') + deviceId + QLatin1Char('-') + recipeId);
}

QString CodeGenerator::GenerateKey(const QString &account, const QString &deviceId, const QString &recipeId,
                                   const QString &language)
{
    // Account "a", device "b", recipe "7" and language "en" give the text "a-b-7-en".
    return GenerateKey(account, deviceId, recipeId + QLatin1Char('-') + language);
}

} // namespace mvt
