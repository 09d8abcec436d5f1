/*
 * Turns an image name into a resource path and a pixmap, which is kept in Qt's application-wide
 * pixmap cache. A name that can't be resolved or loaded yields a null pixmap and is not cached, so
 * the next request searches again.
 */
#include "shell/ImageLibrary.h"

#include <QDir>
#include <QFile>
#include <QPixmapCache>

namespace mvt {

namespace {
const QString kRoot = QStringLiteral(":/images/");

// The stem must match exactly: "Logo.png" finds "Logo.PNG" but not "logo.png". A name without a
// dot matches nothing here.
QString caseInsensitiveMatch(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    const QStringList entries = QDir(kRoot).entryList(QDir::Files);
    for (const QString &entry : entries) {
        const int entryDot = entry.lastIndexOf(QLatin1Char('.'));
        if (entryDot < 0 || entry.left(entryDot) != stem)
            continue;
        if (entry.mid(entryDot).compare(extension, Qt::CaseInsensitive) == 0)
            return kRoot + entry;
    }
    return QString();
}
} // namespace

QString ImageLibrary::resourcePath(const QString &name)
{
    if (name.isEmpty())
        return QString();
    if (QFile::exists(kRoot + name))
        return kRoot + name;
    if (const QString found = caseInsensitiveMatch(name); !found.isEmpty())
        return found;
    return caseInsensitiveMatch(name + QStringLiteral(".png"));
}

QPixmap ImageLibrary::pixmap(const QString &name)
{
    QPixmap image;
    // The prefix keeps these keys apart from others in the shared cache.
    const QString key = QStringLiteral("mvt:") + name;
    if (QPixmapCache::find(key, &image))
        return image;
    const QString path = resourcePath(name);
    if (!path.isEmpty() && image.load(path, "PNG"))
        QPixmapCache::insert(key, image);
    return image;
}

} // namespace mvt
