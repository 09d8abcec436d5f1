#include "recipes/RecipePhoto.h"

#include "recipes/ScaledPngReader.h"
#include "store/DatabaseFile.h"
#include "store/LocalStore.h"
#include "store/OwnerOnlyFiles.h"
#include "store/Recipe.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QStorageInfo>

namespace mvt {

namespace {
using StageResult = RecipePhoto::StageResult;

// Why a file of that size was not written into the folder. A write cut short by a full disk does not
// always leave an error behind, so the free space is asked as well.
StageResult writeFailure(const QSaveFile &file, const QString &folder, qint64 size)
{
    if (!QFileInfo(folder).isWritable())
        return StageResult::NoPermission;
    if (file.error() == QFileDevice::ResourceError || QStorageInfo(folder).bytesAvailable() < size)
        return StageResult::DiskFull;
    return StageResult::NotStored;
}

// Written whole or not at all, so a failed write never leaves half a photo.
StageResult writeFile(const QString &path, const QByteArray &bytes)
{
    const QString folder = DatabaseFile::dataFolder();
    if (!QDir(folder).exists()) {
        qWarning("Documents directory not found!");
        return StageResult::NotStored;
    }
    OwnerOnlyFiles::restrictExisting(path);
    QSaveFile file(path);
    if (!OwnerOnlyFiles::create([&file] { return file.open(QIODevice::WriteOnly); }) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning("Cannot write the photo file %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return writeFailure(file, folder, bytes.size());
    }
    return StageResult::Staged;
}

bool copyBytes(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        qWarning("Cannot read the photo file %s: %s", qPrintable(from), qPrintable(source.errorString()));
        return false;
    }
    return writeFile(to, source.readAll()) == StageResult::Staged;
}

// The chosen file is reduced to the photo's size while it is decoded, so that a picture of any size
// its format allows is read in little memory: a PNG row by row, a JPEG at down to an eighth of its
// size by its decoder; the decoders of other formats scale what they read. The reduced picture is turned
// upright as its Exif data says: the photo's square is filled the same way before or after the turn.
QImage readReduced(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return QImage();
    }
    const QSize side(RecipePhoto::kSide, RecipePhoto::kSide);
    if (ScaledPngReader::isPng(file)) {
        ScaledPngReader reader(file, side);
        QImage image = reader.read();
        error = reader.errorString();
        return image;
    }
    QImageReader reader(&file);
    reader.setScaledSize(side);
    // A camera's JPEG says in its Exif data how to turn it; the picture is turned once reduced.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    error = reader.errorString();
    return image;
}
} // namespace

RecipePhoto::RecipePhoto(LocalStore &store) : m_store(store)
{}

QString RecipePhoto::folderPath(const QString &fileName) const
{
    return QDir(DatabaseFile::dataFolder()).filePath(fileName);
}

QString RecipePhoto::photoPath(const std::shared_ptr<Recipe> &recipe) const
{
    const auto name = LocalStore::photoFileName(recipe->primaryKey(), recipe->deviceId());
    // An empty path means the recipe has no photo name; discard tests for it before copying.
    return name ? folderPath(*name) : QString();
}

void RecipePhoto::removeLeftovers() const
{
    m_store.deleteImageNamed(QString::fromLatin1(kBackupName));
    m_store.deleteImageNamed(QString::fromLatin1(kStagingName));
}

void RecipePhoto::backUp(const std::shared_ptr<Recipe> &recipe)
{
    // Both flags are cleared so that a choice from an earlier edit cannot reach this one.
    m_staged = false;
    m_removed = false;
    const QString photo = m_store.getRecipeImagePath(recipe);
    // This name stands for a recipe without a photo of its own, so there is nothing to back up.
    if (photo != QLatin1String("DefaultImage.png"))
        copyBytes(photo, folderPath(QString::fromLatin1(kBackupName)));
}

QByteArray RecipePhoto::scaledPng(const QImage &image)
{
    QImage scaled(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and drawing a translucent picture over them would let
    // them show through.
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRect(0, 0, kSide, kSide), image);
    // Painting has to be finished before the image is encoded.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    scaled.save(&buffer, "PNG");
    return png;
}

RecipePhoto::StageResult RecipePhoto::stage(const QString &sourcePath)
{
    QString error;
    const QImage image = readReduced(sourcePath, error);
    if (image.isNull()) {
        qWarning("Cannot read %s as an image: %s", qPrintable(sourcePath), qPrintable(error));
        return StageResult::NotAnImage;
    }
    const StageResult written = writeFile(folderPath(QString::fromLatin1(kStagingName)), scaledPng(image));
    if (written != StageResult::Staged)
        return written;
    m_staged = true;
    m_removed = false;
    return StageResult::Staged;
}

void RecipePhoto::markRemoved()
{
    // A staged photo stays staged; the removal still wins because commit tests m_removed first.
    m_removed = true;
}

QImage RecipePhoto::stagedImage() const
{
    // Without a staged photo the result is a null image, even if a staging file exists.
    return m_staged ? QImage(folderPath(QString::fromLatin1(kStagingName))) : QImage();
}

void RecipePhoto::removeStaging()
{
    m_store.deleteImageNamed(QString::fromLatin1(kStagingName));
    m_staged = false;
}

bool RecipePhoto::commit(const std::shared_ptr<Recipe> &recipe)
{
    bool changed = false;
    const auto name = LocalStore::photoFileName(recipe->primaryKey(), recipe->deviceId());
    // Removal is tested before staging. With "X" pressed after choosing a photo, the recipe's file
    // is deleted and the staged one is dropped below.
    if (m_removed) {
        changed = name && m_store.deleteImageNamed(*name);
    } else if (m_staged && name) {
        changed = copyBytes(folderPath(QString::fromLatin1(kStagingName)), photoPath(recipe));
    }
    removeStaging();
    m_removed = false;
    // A backup left here would be copied over the saved photo by a later discard.
    m_store.deleteImageNamed(QString::fromLatin1(kBackupName));
    return changed;
}

void RecipePhoto::discard(const std::shared_ptr<Recipe> &recipe)
{
    removeStaging();
    m_removed = false;
    // The store answers with either the backup's path or the default image's name, and the latter
    // means there is nothing to restore.
    const QString backup = m_store.imageExists(QString::fromLatin1(kBackupName));
    if (backup != QLatin1String("DefaultImage.png")) {
        const QString photo = photoPath(recipe);
        if (!photo.isEmpty())
            copyBytes(backup, photo);
        m_store.deleteImageNamed(QString::fromLatin1(kBackupName));
    }
}

} // namespace mvt
