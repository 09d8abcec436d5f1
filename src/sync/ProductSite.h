#pragma once

#include <QString>
#include <QUrl>

namespace mvt {

// The pages of the product site that the program opens or writes into links. The site is the
// setting MORVANTELO_SITE_URL, by default the reference service on this computer. Query values
// always go through a query encoder, never pasted into the address.
class ProductSite
{
public:
    ProductSite() = delete;

    static QString baseUrl();

    // "/TermsOfUse.aspx?Language=xx": the terms of use with the sign-up form.
    static QUrl termsOfUse(const QString &language);
    // "/Downloads.aspx?Language=xx": where a newer version is offered.
    static QUrl downloads(const QString &language);
    // "/RecipeView.aspx?key=K": a shared recipe as a web page, for the long link key.
    static QUrl recipeView(const QString &longLinkKey);
    // "/DownloadsIphone.aspx?key=K": a shared recipe as XML, for the link key.
    static QUrl recipeDownload(const QString &linkKey);

private:
    static QUrl page(const QString &path, const QString &queryKey, const QString &value);
};

} // namespace mvt
