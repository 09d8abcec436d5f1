#pragma once

#include <QString>

namespace mvt {

// Opens a new message in the user's mail program. The message travels as one "mailto:" URI whose
// fields are percent-encoded in full, so no text of the user's can add a field or a recipient.
// Code calls MailComposer::composeMessage(); tests install their own composer and read the URI.
class MailComposer
{
public:
    virtual ~MailComposer() = default;
    // False when no mail program could be asked.
    virtual bool openMessage(const QString &mailtoUri) = 0;

    // "mailto:?subject=...&body=..." with no recipient.
    static QString mailtoUri(const QString &subject, const QString &body);
    static bool composeMessage(const QString &subject, const QString &body);

    // The composer in use: the desktop's unless one was installed.
    static MailComposer &current();
    // Installs a composer the caller keeps alive; nullptr goes back to the desktop's.
    static void setCurrent(MailComposer *composer);
};

} // namespace mvt
