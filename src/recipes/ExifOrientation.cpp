#include "recipes/ExifOrientation.h"

#include <QTransform>
#include <QtEndian>

#include <optional>

namespace mvt {

namespace {
constexpr quint16 kTiffMagic = 42;
constexpr quint16 kOrientationTag = 0x0112;
constexpr quint16 kShortType = 3;
constexpr qsizetype kEntrySize = 12;

// Numbers of the structure in its byte order; nothing for one that lies past its end.
class TiffNumbers
{
public:
    TiffNumbers(QByteArrayView bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}

    std::optional<quint16> u16(qint64 at) const
    {
        if (at < 0 || at + 2 > m_bytes.size())
            return std::nullopt;
        const void *data = m_bytes.data() + at;
        return m_bigEndian ? qFromBigEndian<quint16>(data) : qFromLittleEndian<quint16>(data);
    }

    std::optional<quint32> u32(qint64 at) const
    {
        if (at < 0 || at + 4 > m_bytes.size())
            return std::nullopt;
        const void *data = m_bytes.data() + at;
        return m_bigEndian ? qFromBigEndian<quint32>(data) : qFromLittleEndian<quint32>(data);
    }

private:
    QByteArrayView m_bytes;
    bool m_bigEndian;
};

QImageIOHandler::Transformations fromTag(quint16 value)
{
    switch (value) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}
} // namespace

QImageIOHandler::Transformations ExifOrientation::fromTiff(QByteArrayView tiff)
{
    const QImageIOHandler::Transformations none = QImageIOHandler::TransformationNone;
    if (!tiff.startsWith("II") && !tiff.startsWith("MM"))
        return none;
    const TiffNumbers numbers(tiff, tiff.startsWith("MM"));
    const auto directory = numbers.u32(4);
    if (numbers.u16(2) != kTiffMagic || !directory)
        return none;
    const auto entries = numbers.u16(*directory);
    if (!entries)
        return none;
    for (qint64 entry = qint64(*directory) + 2, end = entry + qint64(*entries) * kEntrySize; entry < end;
         entry += kEntrySize) {
        const auto tag = numbers.u16(entry);
        if (!tag)
            return none;
        if (*tag != kOrientationTag)
            continue;
        const auto value = numbers.u16(entry + 8);
        if (numbers.u16(entry + 2) != kShortType || numbers.u32(entry + 4) != 1u || !value)
            return none;
        return fromTag(*value);
    }
    return none;
}

QImage ExifOrientation::applied(const QImage &image, QImageIOHandler::Transformations turn)
{
    QImage turned = image.mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
                                   turn.testFlag(QImageIOHandler::TransformationFlip));
    if (turn.testFlag(QImageIOHandler::TransformationRotate90))
        turned = turned.transformed(QTransform().rotate(90));
    return turned;
}

} // namespace mvt
