/*
 * Looks up pictures by name through the image library and inspects the decoded pixels. One
 * data-driven test goes through a table of names and sizes, another checks which corners of the
 * view switch pictures are transparent, and a third covers the lookup rules alone. Both
 * data-driven tests take the same path, from a name to a pixmap to a QImage whose alpha values can
 * be read.
 */
#include "shell/ImageLibrary.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

using namespace mvt;

// Every image the screens name, under exactly that name, at the size of the frame that shows it.
class TestImageNames : public QObject
{
    Q_OBJECT

private slots:
    void everyNamedImageResolves_data();
    void everyNamedImageResolves();
    void lookupIgnoresTheExtensionsCase();
    void viewSwitchPicturesShowThroughAtTheirCorners_data();
    void viewSwitchPicturesShowThroughAtTheirCorners();
};

void TestImageNames::everyNamedImageResolves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    // Names are written exactly as they are asked for, including those without an extension and
    // the one ending in .PNG. A picture with a new name or size needs its row changed here too.
    const QList<QPair<const char *, QSize>> images = {
        {"Icon.png", {256, 256}},
        {"AppMarca.png", {179, 43}},
        {"MainPageMarca.png", {208, 68}},
        {"MenuImage.png", {800, 192}},
        {"MenuButtonRecipe.png", {82, 81}},
        {"MenuButtonShopping.png", {82, 81}},
        {"MenuButtonSync.png", {82, 81}},
        {"MenuButtonSettings.png", {82, 81}},
        {"FrameMenuButtonBack.png", {88, 24}},
        {"FrameMenuButtonLower.png", {66, 17}},
        {"FrameMenuButtonLower2.png", {88, 17}},
        {"FrameMenuButtonGeneral.png", {66, 24}},
        {"FrameMenuButtonNew.png", {66, 24}},
        {"FrameMenuButtonDelete.png", {66, 24}},
        {"FrameMenuButtonEdit.png", {66, 24}},
        {"FrameMenuButtonList.png", {66, 24}},
        {"FrameMenuButtonShare.PNG", {66, 24}},
        {"FrameMenuButtonEmail.png", {66, 24}},
        {"FrameMenuButtonPrint.png", {66, 24}},
        {"FrameMenuButtonCancel.png", {66, 24}},
        {"FrameMenuButtonHistory.png", {66, 24}},
        {"FrameMenuButtonSave.png", {88, 24}},
        {"FrameMenuButtonDone.png", {88, 24}},
        {"FrameMenuButtonSuggestions.png", {88, 24}},
        {"FrameButtonViewList.png", {42, 24}},
        {"FrameButtonViewList2.png", {42, 24}},
        {"FrameButtonViewFilter.jpg", {42, 24}},
        {"FrameButtonViewFilter2.jpg", {42, 24}},
        {"FrameButtonViewDetails.png", {42, 24}},
        {"FrameButtonViewDetails2.png", {42, 24}},
        {"BulletGo.png", {20, 20}},
        {"BulletCheck.png", {18, 18}},
        {"BulletCheckOn.png", {18, 18}},
        {"ButtonDelete1", {20, 20}},
        {"ButtonDelete2", {20, 20}},
        {"ButtonDeleteIngredients", {18, 18}},
        {"NewButtonAdd", {19, 19}},
        {"Move.png", {20, 20}},
        {"DefaultImage.png", {200, 190}},
    };
    // The name doubles as the row's label, so a failure tells which picture it concerns.
    for (const auto &[name, size] : images)
        QTest::newRow(name) << QString::fromLatin1(name) << size;
}

void TestImageNames::everyNamedImageResolves()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    // Checked apart from decoding, so that a name that can't be found and a file that can't be
    // read give different failures.
    QVERIFY2(!ImageLibrary::resourcePath(name).isEmpty(), qPrintable(name));
    const QPixmap image = ImageLibrary::pixmap(name);
    QVERIFY2(!image.isNull(), qPrintable(name + QStringLiteral(" does not decode")));
    QCOMPARE(image.size(), size);
    // Not a blank placeholder: some pixel is drawn.
    const QImage pixels = image.toImage().convertToFormat(QImage::Format_ARGB32);
    // Counts pixels that are not fully transparent; the comparison adds 1 or 0.
    int drawn = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            drawn += qAlpha(pixels.pixel(x, y)) > 0;
    // More than a fifth of the area must be drawn. For a 20 by 20 picture that means at least 81
    // of its 400 pixels, so a few stray dots are not enough.
    QVERIFY2(drawn > pixels.width() * pixels.height() / 5, qPrintable(name));
}

void TestImageNames::lookupIgnoresTheExtensionsCase()
{
    // The answer carries the stored spelling, not the requested one. Qt resource paths are
    // case-sensitive, so a path ending in .png would not open this file.
    QCOMPARE(ImageLibrary::resourcePath(QStringLiteral("FrameMenuButtonShare.png")),
             QStringLiteral(":/images/FrameMenuButtonShare.PNG"));
    // A name without an extension is found as it stands, with none added.
    QCOMPARE(ImageLibrary::resourcePath(QStringLiteral("ButtonDelete1")), QStringLiteral(":/images/ButtonDelete1"));
    // An unknown name gives an empty path, which is what the check in everyNamedImageResolves()
    // relies on.
    QVERIFY(ImageLibrary::resourcePath(QStringLiteral("TemporaryImage.png")).isEmpty());
}

void TestImageNames::viewSwitchPicturesShowThroughAtTheirCorners_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("roundLeft");
    QTest::addColumn<bool>("roundRight");
    // Two passes over three pictures make six rows: list, filter and details, then the same with 2
    // at the end of the name. Both variants of a picture must have the same corners.
    for (const char *suffix : {"", "2"}) {
        const QString own = QString::fromLatin1(suffix);
        // List is rounded on the left only, details on the right only, and filter on both sides.
        QTest::newRow(qPrintable(QStringLiteral("list") + own))
            << QStringLiteral("FrameButtonViewList%1.png").arg(own) << true << false;
        QTest::newRow(qPrintable(QStringLiteral("filter") + own))
            << QStringLiteral("FrameButtonViewFilter%1.jpg").arg(own) << true << true;
        QTest::newRow(qPrintable(QStringLiteral("details") + own))
            << QStringLiteral("FrameButtonViewDetails%1.png").arg(own) << false << true;
    }
}

// The segments sit on the header's background: a rounded corner lets it show through.
void TestImageNames::viewSwitchPicturesShowThroughAtTheirCorners()
{
    QFETCH(QString, name);
    QFETCH(bool, roundLeft);
    QFETCH(bool, roundRight);
    const QImage image = ImageLibrary::pixmap(name).toImage();
    // JPEG data has no alpha channel, so for the .jpg names the transparency can't come from
    // ordinary JPEG content. Replacing such a picture with a plain JPEG may break this.
    QVERIFY(image.hasAlphaChannel());
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    // Below 64 of 255, about a quarter, counts as see-through, because a smoothed corner need not
    // reach exactly 0. The comparison works both ways: where the column says false, the corner
    // must be 64 or more.
    QCOMPARE(qAlpha(image.pixel(0, 0)) < 64, roundLeft);
    QCOMPARE(qAlpha(image.pixel(0, bottom)) < 64, roundLeft);
    QCOMPARE(qAlpha(image.pixel(right, 0)) < 64, roundRight);
    QCOMPARE(qAlpha(image.pixel(right, bottom)) < 64, roundRight);
    // The middle, (21, 12) in a 42 by 24 picture, must be fully opaque, so a picture that is
    // transparent all over can't pass on its corners.
    QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
}

// The main() made here creates the application object before any test runs, which QPixmap needs.
QTEST_MAIN(TestImageNames)
#include "test_imagenames.moc"
