#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace mvt {

// The two links of a shared recipe and their keys. The recipe screen makes them for the link mail;
// the link import reads the app link back.
//
//     const QString key = getKey(account, recipe->deviceId(), QString::number(recipe->primaryKey()));
//     const QString longKey = getLongKey(account, recipe->deviceId(), QString::number(recipe->primaryKey()),
//                                        appLanguage);
//     recipeAppLink(key)       -> "morvantelo:////morvantelo/recipes;recipe?key=..."
//     recipeWebLink(longKey)   -> the site's "/RecipeView.aspx?key=..."

// The link key: account, device identifier and recipe id joined by "-".
QString getKey(const QString &account, const QString &devId, const QString &recId);
// The long link key of the web link: the same three, then the interface language code.
QString getLongKey(const QString &account, const QString &devId, const QString &recId, const QString &lang);

QString recipeAppLink(const QString &linkKey);
QUrl recipeWebLink(const QString &longLinkKey);

// A key the program could have made: only symbols of the key alphabet, a length that is a multiple
// of 8 from 16 to 1,024. Anything else never reaches a request.
bool isRecipeLinkKey(const QString &key);
// The key of an app link: the text between its first and its second "=", when it is a link key.
std::optional<QString> recipeKeyFromLink(const QString &link);

} // namespace mvt
