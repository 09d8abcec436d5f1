#pragma once

#include <QString>
#include <QUrl>

namespace mvt {

// The mail that hands a shared recipe on: the subject "name - account sent you a recipe...", and a
// body with the recipe app link (for the program) and the recipe web link (for a browser). Texts
// are in the current interface language; names are taken as they are, never as formats.
// The recipe screen composes it once the recipe is on the service:
//     const RecipeLinkMail mail(recipeName, account, deviceId, recipeId, appLanguage);
//     MailComposer::composeMessage(mail.subject(), mail.body());
class RecipeLinkMail
{
public:
    RecipeLinkMail(const QString &recipeName, const QString &account, const QString &deviceId, int recipeId,
                   const QString &language);

    const QString &subject() const { return m_subject; }
    const QString &body() const { return m_body; }
    const QString &appLink() const { return m_appLink; }
    const QUrl &webLink() const { return m_webLink; }

    static QString subjectFor(const QString &recipeName, const QString &account);
    static QString bodyFor(const QString &appLink, const QUrl &webLink);

private:
    QString m_appLink;
    QUrl m_webLink;
    QString m_subject;
    QString m_body;
};

} // namespace mvt
