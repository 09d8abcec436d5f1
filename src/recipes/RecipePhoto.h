#pragma once

#include <QImage>
#include <QString>

#include <memory>

namespace mvt {

class LocalStore;
class Recipe;

// The photo files of one recipe screen's edit. A chosen photo is written as a 200 x 200 PNG to a
// staging file; the recipe's own photo file changes only when the edit is saved. The backup taken
// when the edit begins, and its restore at Cancel, are byte copies: a photo is never re-encoded by
// them and the recipe is not marked changed.
class RecipePhoto
{
public:
    static constexpr char kBackupName[] = "TemporaryImage.png";
    static constexpr char kStagingName[] = "StagedImage.png";
    static constexpr int kSide = 200;

    // What became of a chosen photo.
    enum class StageResult
    {
        Staged,
        // Not of an image type read here, damaged, or not readable.
        NotAnImage,
        DiskFull,
        // The data folder takes no new file.
        NoPermission,
        // The data folder is gone, or writing failed for another reason.
        NotStored,
    };

    explicit RecipePhoto(LocalStore &store);

    // Files a screen left behind when the program ended in the middle of an edit.
    void removeLeftovers() const;

    void backUp(const std::shared_ptr<Recipe> &recipe);
    // Reads the file as an image, whatever its dimensions, and stages it; when that fails, nothing is
    // staged and nothing changes.
    StageResult stage(const QString &sourcePath);
    // "X": the photo goes at Save; a photo chosen later in the edit takes its place again.
    void markRemoved();
    bool removed() const { return m_removed; }
    bool staged() const { return m_staged; }
    // The image the screen shows during the edit: the staged photo, or nothing for the stored one.
    QImage stagedImage() const;

    // Save: the staged photo replaces the recipe's photo file, or "X" deletes it. True when the
    // photo file changed.
    bool commit(const std::shared_ptr<Recipe> &recipe);
    // Cancel, another recipe, the screen going: the photo file is as it was when the edit began.
    void discard(const std::shared_ptr<Recipe> &recipe);

    // The whole image stretched to 200 x 200 on both axes and encoded as PNG.
    static QByteArray scaledPng(const QImage &image);

private:
    QString folderPath(const QString &fileName) const;
    QString photoPath(const std::shared_ptr<Recipe> &recipe) const;
    void removeStaging();

    LocalStore &m_store;
    bool m_staged = false;
    bool m_removed = false;
};

} // namespace mvt
