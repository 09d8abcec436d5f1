/*
 * Composes a mail's subject and body once, at construction, from two links with separate keys: the
 * short key for the app, the long key with the language for the browser.
 */
#include "sync/RecipeLinkMail.h"

#include "sync/RecipeLinks.h"
#include "texts/Resource.h"

namespace mvt {

// The body is built from m_appLink and m_webLink, so those two members must stay declared before
// m_body: members are initialized in the order of their declaration.
RecipeLinkMail::RecipeLinkMail(const QString &recipeName, const QString &account, const QString &deviceId, int recipeId,
                               const QString &language)
    : m_appLink(recipeAppLink(getKey(account, deviceId, QString::number(recipeId)))),
      m_webLink(recipeWebLink(getLongKey(account, deviceId, QString::number(recipeId), language))),
      m_subject(subjectFor(recipeName, account)), m_body(bodyFor(m_appLink, m_webLink))
{}

QString RecipeLinkMail::subjectFor(const QString &recipeName, const QString &account)
{
    return recipeName + QLatin1String(" - ") + account + QLatin1Char(' ') + Resource::Form_MailSubject();
}

QString RecipeLinkMail::bodyFor(const QString &appLink, const QUrl &webLink)
{
    // The full encoding keeps spaces and other special characters out of the printed address.
    return Resource::Form_EmailiPhone() + QLatin1String(", ") + Resource::Form_ClickLink() + QLatin1String(":\n\n") +
           appLink + QLatin1String("\n\n\n") + Resource::Form_EmailComputer() + QLatin1String(", ") +
           Resource::Form_ClickLinkBrowser() + QLatin1String(":\n\n") + webLink.toString(QUrl::FullyEncoded);
}

} // namespace mvt
