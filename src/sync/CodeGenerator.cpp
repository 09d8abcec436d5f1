#include "sync/CodeGenerator.h"

#include "sync/cEncoder.h"

#include <QByteArray>

#include <memory>

namespace mvt {

QString CodeGenerator::GenerateKey(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Two byte strings of 32 KiB each: kept off the stack of worker threads.
    auto input = std::make_unique<uStr>();
    auto output = std::make_unique<uStr>();
    // Over-long input is refused by the append and leaves the empty input's key.
    uStrAppendBytes(*input, reinterpret_cast<const unsigned char *>(bytes.constData()),
                    static_cast<size_t>(bytes.size()));
    strEncode(*output, *input);
    return QString::fromLatin1(reinterpret_cast<const char *>(output->buffer), output->length);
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
    return GenerateKey(account, deviceId, recipeId + QLatin1Char('-') + language);
}

} // namespace mvt
