/*
 * Builds page addresses by joining a configured site address, a fixed path and one query pair; the
 * four public page methods differ only in the path and key they pass to page().
 */
#include "sync/ProductSite.h"

#include "sync/MorvanteloWebServices.h"

#include <QUrlQuery>

namespace mvt {

QString ProductSite::baseUrl()
{
    return MorvanteloWebServices::addressSetting("MORVANTELO_SITE_URL");
}

QUrl ProductSite::page(const QString &path, const QString &queryKey, const QString &value)
{
    QUrl url(baseUrl() + path);
    QUrlQuery query;
    // The value is encoded before QUrlQuery sees it, because QUrlQuery leaves a plain "+" alone:
    // "a+b" goes in as "a%2Bb" and cannot be read as "a b".
    query.addQueryItem(queryKey, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    return url;
}

QUrl ProductSite::termsOfUse(const QString &language)
{
    return page(QStringLiteral("/TermsOfUse.aspx"), QStringLiteral("Language"), language);
}

QUrl ProductSite::downloads(const QString &language)
{
    return page(QStringLiteral("/Downloads.aspx"), QStringLiteral("Language"), language);
}

QUrl ProductSite::recipeView(const QString &longLinkKey)
{
    return page(QStringLiteral("/RecipeView.aspx"), QStringLiteral("key"), longLinkKey);
}

QUrl ProductSite::recipeDownload(const QString &linkKey)
{
    return page(QStringLiteral("/DownloadsIphone.aspx"), QStringLiteral("key"), linkKey);
}

} // namespace mvt
