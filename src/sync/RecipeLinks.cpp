/*
 * Makes the keys and links of a shared recipe and takes a key back out of an app link. On the way
 * in, the text is cut at its "=" signs and the piece found must pass isRecipeLinkKey().
 */
#include "sync/RecipeLinks.h"

#include "sync/CodeGenerator.h"
#include "sync/ProductSite.h"
#include "sync/cEncoder.h"

#include <QStringList>

#include <algorithm>

namespace mvt {

namespace {
constexpr qsizetype shortestKey = 16;
constexpr qsizetype longestKey = 1024;
} // namespace

QString getKey(const QString &account, const QString &devId, const QString &recId)
{
    return CodeGenerator::GenerateKey(account, devId, recId);
}

QString getLongKey(const QString &account, const QString &devId, const QString &recId, const QString &lang)
{
    return CodeGenerator::GenerateKey(account, devId, recId, lang);
}

QString recipeAppLink(const QString &linkKey)
{
    return QStringLiteral("morvantelo:////morvantelo/recipes;recipe?key=") + linkKey;
}

QUrl recipeWebLink(const QString &longLinkKey)
{
    return ProductSite::recipeView(longLinkKey);
}

bool isRecipeLinkKey(const QString &key)
{
    // A length of 24 passes, while 20 fails because it leaves a remainder of 4.
    if (key.size() < shortestKey || key.size() > longestKey || key.size() % 8 != 0)
        return false;
    const QLatin1String alphabet(keyAlphabet);
    return std::all_of(key.cbegin(), key.cend(), [&](QChar c) { return alphabet.contains(c); });
}

std::optional<QString> recipeKeyFromLink(const QString &link)
{
    // A link without "=" gives a single part and thus no key; anything after a second "=" is
    // ignored.
    const QStringList parts = link.split(QLatin1Char('='));
    if (parts.size() < 2 || !isRecipeLinkKey(parts.at(1)))
        return std::nullopt;
    return parts.at(1);
}

} // namespace mvt
