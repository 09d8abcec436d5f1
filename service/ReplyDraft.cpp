/*
 * Builds a reply as a list of parts, each a text followed by at most one photo, and keeps the
 * final length up to date as parts are added. Photos stay raw bytes until text() encodes them.
 */
#include "service/ReplyDraft.h"

namespace mvt {

namespace {

qint64 base64Length(qsizetype bytes)
{
    // Base64 writes 4 characters for every 3 bytes begun: 10 bytes give (10 + 2) / 3 * 4 = 16, and
    // 0 bytes give 0.
    return (bytes + 2) / 3 * 4;
}

} // namespace

ReplyDraft::ReplyDraft(const QString &text) : m_parts{Part{text, QByteArray()}}, m_size(text.size())
{}

ReplyDraft &ReplyDraft::operator+=(const ReplyDraft &other)
{
    for (const Part &part : other.m_parts) {
        // Texts that follow each other are kept as one, so that a draft has a part per photo.
        if (!m_parts.isEmpty() && m_parts.constLast().photo.isEmpty())
            m_parts.last().text += part.text;
        else
            m_parts.append(Part{part.text, QByteArray()});
        // The last part has no photo at this point in either case, so none is overwritten.
        m_parts.last().photo = part.photo;
    }
    m_size += other.m_size;
    return *this;
}

void ReplyDraft::appendPhoto(const QByteArray &photo)
{
    // A part holds one photo, so a second one in a row needs a part with an empty text.
    if (m_parts.isEmpty() || !m_parts.constLast().photo.isEmpty())
        m_parts.append(Part());
    m_parts.last().photo = photo;
    m_size += base64Length(photo.size());
}

QString ReplyDraft::text() const
{
    QString text;
    text.reserve(m_size);
    for (const Part &part : m_parts) {
        text += part.text;
        if (!part.photo.isEmpty())
            text += QLatin1String(part.photo.toBase64());
    }
    return text;
}

} // namespace mvt
