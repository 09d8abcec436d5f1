#pragma once

#include "service/RecipeCopy.h"

#include <QByteArray>
#include <QString>

namespace mvt {

// The product site's HTML pages, in the request's language. Every text that comes from a user or
// an account is escaped.
class Pages
{
public:
    Pages() = delete;

    // The terms of use with the sign-up form; notice, when given, reports the last sign-up.
    static QByteArray terms(const QString &language, const QString &notice = QString());
    static QByteArray downloads(const QString &language, const QString &latestVersion);
    // The maker's page, which the program's footer links to, with the program's version.
    static QByteArray about(const QString &language, const QString &version);
    static QByteArray recipe(const RecipeCopy &recipe, const QString &language);
    static QByteArray notFound(const QString &language);

    static constexpr const char *contentType = "text/html; charset=utf-8";
};

} // namespace mvt
