#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include <zlib.h>

namespace mvt::test {

// Exif data as a camera writes it: a TIFF structure whose first directory holds the Orientation tag
// (0x0112, one SHORT) alone, in Intel ("II") or Motorola ("MM") byte order.
inline QByteArray exifWithOrientation(quint16 orientation, bool bigEndian)
{
    QByteArray tiff;
    const auto put16 = [&](quint16 value) {
        const quint16 ordered = bigEndian ? qToBigEndian(value) : qToLittleEndian(value);
        tiff.append(reinterpret_cast<const char *>(&ordered), 2);
    };
    const auto put32 = [&](quint32 value) {
        const quint32 ordered = bigEndian ? qToBigEndian(value) : qToLittleEndian(value);
        tiff.append(reinterpret_cast<const char *>(&ordered), 4);
    };
    tiff.append(bigEndian ? "MM" : "II");
    put16(42);
    put32(8);
    put16(1);
    put16(0x0112);
    put16(3);
    put32(1);
    put16(orientation);
    put16(0);
    put32(0);
    return tiff;
}

inline QByteArray encoded(const QImage &picture, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format, 95);
    return bytes;
}

// A JPEG of the picture with the Exif data in an APP1 segment right after its start marker; Qt's
// writer puts no Orientation tag of its own.
inline QByteArray jpegWithExif(const QImage &picture, const QByteArray &exif)
{
    QByteArray jpeg = encoded(picture, "JPEG");
    const QByteArray payload = QByteArray("Exif\0\0", 6) + exif;
    const quint16 length = qToBigEndian(static_cast<quint16>(payload.size() + 2));
    QByteArray segment("\xFF\xE1", 2);
    segment.append(reinterpret_cast<const char *>(&length), 2);
    segment.append(payload);
    return jpeg.insert(2, segment);
}

// A PNG of the picture with the Exif data in an eXIf chunk, right after the header or right before
// the end chunk (after the picture's data, which the format also allows).
inline QByteArray pngWithExif(const QImage &picture, const QByteArray &exif, bool afterPicture)
{
    QByteArray png = encoded(picture, "PNG");
    QByteArray typeAndData = "eXIf" + exif;
    const quint32 length = qToBigEndian(static_cast<quint32>(exif.size()));
    const quint32 crc = qToBigEndian(static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef *>(typeAndData.constData()), static_cast<uInt>(typeAndData.size()))));
    QByteArray chunk(reinterpret_cast<const char *>(&length), 4);
    chunk.append(typeAndData);
    chunk.append(reinterpret_cast<const char *>(&crc), 4);
    // The signature (8 bytes) and the header chunk (25) come first; the end chunk is the last 12 bytes.
    return png.insert(afterPicture ? png.size() - 12 : 33, chunk);
}

// The picture as a camera stores it when it tags it with the orientation: the tag tells where the
// stored rows and columns lie in the upright picture (for 6, the first stored row is its right side).
inline QImage storedAs(const QImage &upright, int orientation)
{
    const int w = upright.width();
    const int h = upright.height();
    const bool transposed = orientation >= 5;
    QImage stored(transposed ? QSize(h, w) : QSize(w, h), QImage::Format_RGB32);
    for (int y = 0; y < stored.height(); ++y) {
        for (int x = 0; x < stored.width(); ++x) {
            QPoint seen;
            switch (orientation) {
            case 2:
                seen = {w - 1 - x, y};
                break;
            case 3:
                seen = {w - 1 - x, h - 1 - y};
                break;
            case 4:
                seen = {x, h - 1 - y};
                break;
            case 5:
                seen = {y, x};
                break;
            case 6:
                seen = {w - 1 - y, x};
                break;
            case 7:
                seen = {w - 1 - y, h - 1 - x};
                break;
            case 8:
                seen = {y, h - 1 - x};
                break;
            default:
                seen = {x, y};
            }
            stored.setPixel(x, y, upright.pixel(seen));
        }
    }
    return stored;
}

} // namespace mvt::test
