#include "FileModes.h"
#include "RecipeScreenFixture.h"
#include "RecordingDialogs.h"
#include "recipes/RecipeView.h"
#include "store/Recipe.h"

#include <QFile>
#include <QImage>
#include <QtTest>

using namespace mvt;

// The files the recipe screen writes into the data folder while a photo is edited: the backup of the
// photo ("TemporaryImage.png"), the chosen photo staged for Save, and the recipe's photo itself.
class TestPhotoFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void photoFilesAreTheOwnersAlone_data();
    void photoFilesAreTheOwnersAlone();

private:
    QString dataFile(const QString &name) const { return m_program->dataFolder() + QLatin1Char('/') + name; }

    std::unique_ptr<test::UsualUmask> m_umask;
    std::unique_ptr<test::LaunchedProgram> m_program;
    std::unique_ptr<test::RecordingDialogs> m_dialogs;
};

void TestPhotoFiles::init()
{
    m_umask = std::make_unique<test::UsualUmask>();
    m_program = std::make_unique<test::LaunchedProgram>();
    QVERIFY(m_program->launched());
    m_dialogs = std::make_unique<test::RecordingDialogs>();
}

void TestPhotoFiles::cleanup()
{
    m_dialogs.reset();
    m_program.reset();
    m_umask.reset();
}

void TestPhotoFiles::photoFilesAreTheOwnersAlone_data()
{
    QTest::addColumn<bool>("earlierPhoto");
    QTest::addColumn<bool>("save");
    QTest::newRow("a first photo, saved") << false << true;
    QTest::newRow("a photo readable by all, replaced") << true << true;
    QTest::newRow("a photo readable by all, kept by Cancel") << true << false;
}

// Each file is created readable by its owner only, as the database is; a photo of an earlier release,
// readable by all, is still shown, backed up and restored, and what is written over it is the owner's alone.
void TestPhotoFiles::photoFilesAreTheOwnersAlone()
{
    QFETCH(bool, earlierPhoto);
    QFETCH(bool, save);
    const auto recipe = m_program->addRecipe(QStringLiteral("Pie"));
    const QString photo =
        dataFile(QStringLiteral("Recipe-%1-%2.png").arg(recipe->deviceId()).arg(recipe->primaryKey()));
    QByteArray before;
    if (earlierPhoto) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(photo, "PNG"));
        QCOMPARE(test::fileMode(photo), QStringLiteral("644"));
        QFile file(photo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        before = file.readAll();
    }
    QTemporaryDir source;
    QImage picture(50, 50, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    m_dialogs->chosenFile = source.filePath(QStringLiteral("blue.png"));
    QVERIFY(picture.save(m_dialogs->chosenFile));

    m_program->app().changeViewWithTag(RecipeView::kViewTag, 0, 0);
    auto *screen = m_program->screenAs<RecipeView>();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    QCOMPARE(test::fileMode(dataFile(QStringLiteral("TemporaryImage.png"))),
             earlierPhoto ? QStringLiteral("600") : QStringLiteral("missing"));
    screen->chooseFileActionSelector();
    QCOMPARE(test::fileMode(dataFile(QStringLiteral("StagedImage.png"))), QStringLiteral("600"));
    if (save)
        screen->saveActionSelector();
    else
        screen->cancelActionSelector();

    QCOMPARE(test::fileMode(photo), QStringLiteral("600"));
    const QImage stored(photo);
    QCOMPARE(stored.size(), save ? QSize(200, 200) : QSize(40, 30));
    if (!save) {
        QFile file(photo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
}

QTEST_MAIN(TestPhotoFiles)
#include "test_photofiles.moc"
