#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QImageIOHandler>

namespace mvt {

// The Orientation tag of a picture's Exif data: a camera stores the picture as its sensor gave it and
// says there how to turn it to be seen upright.
class ExifOrientation
{
public:
    // The turn that the Orientation tag of the first directory of Exif's TIFF structure asks for, in
    // either byte order. None when the tag is missing and when anything on the way to it is malformed.
    static QImageIOHandler::Transformations fromTiff(QByteArrayView tiff);
    // The picture turned: mirrored and flipped as asked, then a quarter turn clockwise when asked.
    static QImage applied(const QImage &image, QImageIOHandler::Transformations turn);
};

} // namespace mvt
