#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace mvt {

// A reply put together inside a request's transaction: its texts, and the photos of the full copies
// it holds, which are written out as Base64 only when the text is asked for, after the transaction,
// so that the database is not held while photos are encoded. Its size is known all along.
class ReplyDraft
{
public:
    ReplyDraft() = default;
    // A text with nothing to write out later.
    ReplyDraft(const QString &text); // NOLINT(google-explicit-constructor): a draft is built from texts
    ReplyDraft &operator+=(const ReplyDraft &other);
    // A photo, to be written as Base64 at this place.
    void appendPhoto(const QByteArray &photo);

    bool isEmpty() const { return m_size == 0; }
    // The length of text() to the character.
    qint64 size() const { return m_size; }
    QString text() const;

private:
    struct Part
    {
        QString text;
        QByteArray photo;
    };

    QList<Part> m_parts;
    qint64 m_size = 0;
};

} // namespace mvt
