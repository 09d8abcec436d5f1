#pragma once

#include <QString>

namespace mvt {

// Keys of lower-case letters and digits that carry a short text to the web service, which turns
// them back into the text. Every key is stamped with the second it was made in.
class CodeGenerator
{
public:
    CodeGenerator() = delete;

    static QString GenerateKey(const QString &text);
    // The credential key: account and password joined by a comma.
    static QString GenerateKey(const QString &account, const QString &password);
    // The link key of a shared recipe: account, device identifier and recipe id joined by "-".
    static QString GenerateKey(const QString &account, const QString &deviceId, const QString &recipeId);
    // The web link key: the same followed by "-" and the language code.
    static QString GenerateKey(const QString &account, const QString &deviceId, const QString &recipeId,
                               const QString &language);
};

} // namespace mvt
