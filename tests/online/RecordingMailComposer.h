#pragma once

#include "platform/MailComposer.h"

#include <QByteArray>
#include <QStringList>

namespace mvt::test {

// Stands in for the user's mail program while it lives: the URI it was handed is kept.
class RecordingMailComposer : public MailComposer
{
public:
    RecordingMailComposer() { MailComposer::setCurrent(this); }
    ~RecordingMailComposer() override { MailComposer::setCurrent(nullptr); }
    RecordingMailComposer(const RecordingMailComposer &) = delete;
    RecordingMailComposer &operator=(const RecordingMailComposer &) = delete;

    bool openMessage(const QString &mailtoUri) override
    {
        uris << mailtoUri;
        return true;
    }

    // The decoded value of a field ("subject", "body") of the URI handed over at index.
    QString field(int index, const QString &name) const
    {
        const QString query = uris.value(index).section(QLatin1Char('?'), 1);
        for (const QString &pair : query.split(QLatin1Char('&'))) {
            if (pair.section(QLatin1Char('='), 0, 0) == name)
                return QString::fromUtf8(QByteArray::fromPercentEncoding(pair.section(QLatin1Char('='), 1).toLatin1()));
        }
        return QString();
    }

    // The line of that body that holds the recipe app link, or empty.
    QString appLink(int index) const { return lineStarting(index, QStringLiteral("morvantelo:")); }
    // The line of that body that holds the recipe web link, or empty.
    QString webLink(int index) const { return lineStarting(index, QStringLiteral("http")); }

    QStringList uris;

private:
    QString lineStarting(int index, const QString &start) const
    {
        for (const QString &line : field(index, QStringLiteral("body")).split(QLatin1Char('\n'))) {
            if (line.startsWith(start))
                return line;
        }
        return QString();
    }
};

} // namespace mvt::test
