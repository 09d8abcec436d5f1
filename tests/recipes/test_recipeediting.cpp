#include "ExifPictures.h"
#include "ListScreenChecks.h"
#include "RecipeScreenFixture.h"
#include "RecordingDialogs.h"
#include "Screenshots.h"
#include "StoreFixture.h"
#include "recipes/CategoriesControlView.h"
#include "recipes/IngredientCellDelegate.h"
#include "recipes/IngredientTableModel.h"
#include "recipes/RecipeListView.h"
#include "recipes/RecipePhoto.h"
#include "recipes/RecipeRows.h"
#include "recipes/RecipeTextView.h"
#include "recipes/RecipeView.h"
#include "shell/HeaderView.h"
#include "shell/HoverBorderButton.h"
#include "shell/MasterView.h"
#include "shell/SegmentedControl.h"
#include "store/Category.h"
#include "store/Recipe.h"
#include "store/Statement.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <array>
#include <cstdio>
#include <cstring>
#include <png.h>

using namespace mvt;

namespace {
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, the same result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    // With the old text selected, the first key replaces it: "Pie" becomes "Apple pie" and not a
    // mix of both. An empty text sends no key and leaves the field as it was.
    field->selectAll();
    QTest::keyClicks(field, text);
}

// One pixel in the layout of a PNG colour type; a palette pixel is its index, 16-bit samples repeat
// their byte (v * 257).
QByteArray pngPixel(QRgb colour, int index, int colorType, int bitDepth)
{
    QList<int> samples;
    switch (colorType) {
    case PNG_COLOR_TYPE_PALETTE:
        samples = {index};
        break;
    case PNG_COLOR_TYPE_GRAY:
        // qGray returns v for a colour whose three channels are all v, so a grey such as 90, 90,
        // 90 is written as 90 and can be compared with the same colour afterwards.
        samples = {qGray(colour)};
        break;
    case PNG_COLOR_TYPE_RGB:
        samples = {qRed(colour), qGreen(colour), qBlue(colour)};
        break;
    // Reached for the colour type with alpha, which takes four samples a pixel.
    default:
        samples = {qRed(colour), qGreen(colour), qBlue(colour), qAlpha(colour)};
    }
    QByteArray bytes;
    // At 16 bits a sample is two equal bytes, so the byte order does not matter: 220 is written as
    // DC DC, which is 56540. One RGB pixel therefore takes 3 bytes at 8 bits and 6 at 16.
    for (int sample : samples)
        bytes.append(bitDepth == 16 ? 2 : 1, static_cast<char>(sample));
    return bytes;
}

// A picture of four flat quadrants (top left, top right, bottom left, bottom right), written row by row
// so that one of any size costs two rows of memory and little disk.
bool writeQuadrantPng(const QString &path, const QSize &size, int colorType, int bitDepth, bool interlaced,
                      const std::array<QRgb, 4> &colours)
{
    // Two rows are enough because all lines in the top half are alike, and so are all lines in the
    // bottom half.
    std::array<QByteArray, 2> rows;
    for (int half = 0; half < 2; ++half) {
        for (int x = 0; x < size.width(); ++x) {
            // Numbers the quadrants 0 to 3 in the order of the colours argument. With an odd width
            // the right side gets the extra column: at width 7 the columns 0 to 2 are left and 3
            // to 6 are right.
            const int quadrant = 2 * half + (x >= size.width() / 2 ? 1 : 0);
            rows[half] += pngPixel(colours[quadrant], quadrant, colorType, bitDepth);
        }
    }
    // Entry k holds the colour of quadrant k, matching the index that pngPixel writes for a
    // palette picture. The table is built for every type but goes into the file for palette
    // pictures alone.
    std::array<png_color, 4> palette;
    for (int k = 0; k < 4; ++k)
        palette[k] = {static_cast<png_byte>(qRed(colours[k])), static_cast<png_byte>(qGreen(colours[k])),
                      static_cast<png_byte>(qBlue(colours[k]))};
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, where setjmp then returns non-zero.
    // Whatever fails in the writing calls below ends here, with the write structures and the file
    // released and false returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, size.width(), size.height(), bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), 4);
    // No filter and the lowest compression level keep the writing quick. The largest RGB picture
    // is 12000 x 12000 x 3 = 432,000,000 bytes before compression, and rows of flat colour shrink
    // well even so.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // This gives 7 passes for an interlaced picture and 1 otherwise. On each pass libpng expects
    // all rows at full width and picks out the pixels that belong to it, so the inner loop is the
    // same in both cases.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        // With an odd height the bottom half gets the extra row: at height 5 the rows 0 and 1 are
        // top, 2 to 4 bottom.
        for (int y = 0; y < size.height(); ++y)
            png_write_row(png, reinterpret_cast<png_const_bytep>(rows[y >= size.height() / 2 ? 1 : 0].constData()));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only at this point, so a failed close counts as a failed
    // write.
    return std::fclose(file) == 0;
}

// The same quadrants as a colour JPEG: an 8-bit picture with a colour table is written in colour
// and costs one byte a pixel while it is written.
bool writeQuadrantJpeg(const QString &path, const QSize &size, const std::array<QRgb, 4> &colours)
{
    QImage picture(size, QImage::Format_Indexed8);
    picture.setColorTable({colours[0], colours[1], colours[2], colours[3]});
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = picture.scanLine(y);
        // This is the colour index of the left quadrant, 0 in the top half and 2 in the bottom
        // half; adding 1 gives the right one. At width 8000 a top line is 4000 bytes of 0 followed
        // by 4000 bytes of 1.
        const int half = y >= size.height() / 2 ? 2 : 0;
        std::memset(line, half, size.width() / 2);
        // The length is the remainder and not width / 2 again, so an odd width leaves no unset
        // column at the end.
        std::memset(line + size.width() / 2, half + 1, size.width() - size.width() / 2);
    }
    return picture.save(path, "JPEG", 90);
}

bool near(QRgb seen, QRgb expected)
{
    // Scaling and JPEG compression shift values slightly, so each channel, alpha included, may
    // differ by up to 8. An expected 220 accepts 212 to 228.
    const auto close = [](int a, int b) { return std::abs(a - b) <= 8; };
    return close(qRed(seen), qRed(expected)) && close(qGreen(seen), qGreen(expected)) &&
           close(qBlue(seen), qBlue(expected)) && close(qAlpha(seen), qAlpha(expected));
}

QString rgbaText(QRgb colour)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(qRed(colour))
        .arg(qGreen(colour))
        .arg(qBlue(colour))
        .arg(qAlpha(colour));
}

// The first quadrant of the 200 x 200 photo whose centre is not its colour (within what JPEG and
// scaling change), as "quadrant k: seen, not expected"; empty when all four are.
QString firstQuadrantUnlike(const QImage &photo, const std::array<QRgb, 4> &colours)
{
    const std::array<QPoint, 4> centres = {QPoint(50, 50), QPoint(150, 50), QPoint(50, 150), QPoint(150, 150)};
    for (int k = 0; k < 4; ++k) {
        const QRgb seen = photo.pixel(centres[k]);
        if (!near(seen, colours[k]))
            return QStringLiteral("quadrant %1: %2, not %3").arg(k).arg(rgbaText(seen), rgbaText(colours[k]));
    }
    return QString();
}

} // namespace

// Editing a recipe on the recipe screen: Save and its checks, Cancel, ingredients, categories, photo.
class TestRecipeEditing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void editModeShowsTheEditingControls();
    void saveStoresEveryField();
    void saveRefusesAnEmptyName();
    void saveRefusesAnIngredientWithoutName();
    void estimatesAreCheckedAtSave_data();
    void estimatesAreCheckedAtSave();
    void storedEstimateOutOfRangeIsRefused();
    void estimateEditingEnds_data();
    void estimateEditingEnds();
    void tileClickedWhileAnEstimateHasTheFocus_data();
    void tileClickedWhileAnEstimateHasTheFocus();
    void saveWithoutChangeStillMarksTheRecipe();
    void textBeingTypedInACellIsSaved();
    void ingredientAddedAndDeletedIsNeverStored();
    void deletedIngredientGoesAtSave();
    void cancelRestoresEverything();
    void categoryAddedWithPlusGoesAtCancel();
    void categoryUntickedInThePickerGoesAtSave();
    void pickerClosesWhenItLosesKeyStatus();
    void pickerRowsShowThroughAClickThatMoves_data();
    void pickerRowsShowThroughAClickThatMoves();
    void chosenPhotoIsStoredAtSaveAs200Square();
    void chosenPhotoThenCancelLeavesNoPhoto();
    void removedPhotoThenCancelKeepsItsBytes();
    void removedPhotoThenSaveDeletesIt();
    void unreadablePhotoChangesNothing();
    void photoOfAnySizeIsStoredAs200Square_data();
    void photoOfAnySizeIsStoredAs200Square();
    void cutShortPngIsRefused();
    void photoIsStoredUprightForItsExifOrientation_data();
    void photoIsStoredUprightForItsExifOrientation();
    void leavingTheScreenRemovesTheStagedPhoto();
    void commentsStopGrowingAt500();
    void tabFromACellSelectsThePreparation();
    void languageIsKeptAfterAWalk();

private:
    RecipeView *openRecipe(int index = 0);
    QString photoPath(const std::shared_ptr<Recipe> &recipe) const;
    void writePhoto(const std::shared_ptr<Recipe> &recipe, const QColor &color);
    int modified(const std::shared_ptr<Recipe> &recipe);
    // The row as stored now, read by a record of its own.
    std::shared_ptr<Recipe> stored(const std::shared_ptr<Recipe> &recipe);

    std::unique_ptr<test::LaunchedProgram> m_program;
    std::unique_ptr<test::RecordingDialogs> m_dialogs;
    // The recipe at index 0, which most tests edit. It starts with two ingredients, the category
    // Baking and no photo.
    std::shared_ptr<Recipe> m_pie;
};

void TestRecipeEditing::init()
{
    m_program = std::make_unique<test::LaunchedProgram>();
    QVERIFY(m_program->launched());
    m_dialogs = std::make_unique<test::RecordingDialogs>();
    // The text before the bar is the quantity and the text after it the name, so salt has no
    // quantity. Flour is row 0 and salt row 1, which is why an ingredient added by a test appears
    // in row 2.
    m_pie = m_program->addRecipe(QStringLiteral("Pie"), {QStringLiteral("200 g|flour"), QStringLiteral("|salt")},
                                 {QStringLiteral("Baking")});
    m_program->addRecipe(QStringLiteral("Stew"), {}, {QStringLiteral("Winter")});
    // Whatever adding the recipes did to this flag is wiped, so that modified() gives 0 until the
    // test itself causes a change.
    QVERIFY(m_program->exec(QStringLiteral("UPDATE Recipes SET ModifiedSinceSync = 0")));
    m_program->store().inspectRecipesList();
}

void TestRecipeEditing::cleanup()
{
    // Taken down in the reverse order of init: the recorder first, then the program.
    m_dialogs.reset();
    m_program.reset();
}

// Switches straight to the recipe screen without going through the list; index 0 is Pie and 1 is
// Stew. It returns null when another screen came up or the window was not exposed in time, so
// callers check the result first.
RecipeView *TestRecipeEditing::openRecipe(int index)
{
    m_program->app().changeViewWithTag(RecipeView::kViewTag, 0, index);
    auto *screen = m_program->screenAs<RecipeView>();
    return screen && QTest::qWaitForWindowExposed(m_program->window()) ? screen : nullptr;
}

QString TestRecipeEditing::photoPath(const std::shared_ptr<Recipe> &recipe) const
{
    // The file name carries the same two values by which modified() finds the row, the device id
    // and the primary key. Tests use this path both to plant a photo and to see whether one was
    // stored.
    return m_program->dataFolder() +
           QStringLiteral("/Recipe-%1-%2.png").arg(recipe->deviceId()).arg(recipe->primaryKey());
}

void TestRecipeEditing::writePhoto(const std::shared_ptr<Recipe> &recipe, const QColor &color)
{
    // The picture is put directly in the recipe's place without the screen. Its 40 x 30 size is
    // not the 200 x 200 that a save produces, so a file written anew by the program would not
    // match it.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(color);
    QVERIFY(image.save(photoPath(recipe), "PNG"));
}

int TestRecipeEditing::modified(const std::shared_ptr<Recipe> &recipe)
{
    Statement statement(m_program->app().database().handle(),
                        "SELECT ModifiedSinceSync FROM Recipes WHERE RecipeId = ? AND DeviceId = ?");
    statement.bind(1, recipe->primaryKey());
    statement.bind(2, recipe->deviceId());
    // A missing row gives -1, which cannot be confused with the flag values 0 and 1.
    return statement.next() ? statement.columnInt(0) : -1;
}

std::shared_ptr<Recipe> TestRecipeEditing::stored(const std::shared_ptr<Recipe> &recipe)
{
    auto fresh = std::make_shared<Recipe>(recipe->primaryKey(), m_program->app().database(), recipe->deviceId());
    fresh->loadData();
    return fresh;
}

void TestRecipeEditing::editModeShowsTheEditingControls()
{
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    QTest::mouseClick(screen->editTile()->button(), Qt::LeftButton);
    QVERIFY(screen->isEditing());
    QVERIFY(!screen->headerView()->isVisible());
    QVERIFY(screen->editingHeaderView()->isVisible());
    QVERIFY(!screen->inputRecipeName()->isReadOnly());
    QVERIFY(!screen->prepTextView()->isReadOnly());
    // In edit mode this field takes the name of a category to add, so the recipe's own category,
    // Baking, is no longer shown in it.
    QCOMPARE(screen->inputCategory()->text(), QString());
    // The buttons have different classes, and the casts give the list the single element type that
    // the loop needs.
    for (QWidget *shown :
         {static_cast<QWidget *>(screen->languageButton()), static_cast<QWidget *>(screen->chooseFileButton()),
          static_cast<QWidget *>(screen->toggleWindowButton()), static_cast<QWidget *>(screen->addIngredientButton())})
        QVERIFY(shown->isVisible());
    QVERIFY(!screen->navOptions()->isVisible());
    QVERIFY(!screen->editTile()->button()->isVisible());
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("recipe-editing")));
}

void TestRecipeEditing::saveStoresEveryField()
{
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    typeInto(screen->inputRecipeName(), QStringLiteral("Apple pie"));
    screen->prepTextView()->setPlainText(QStringLiteral("Peel.\nBake."));
    screen->commentsTextView()->setPlainText(QStringLiteral("Best warm"));
    typeInto(screen->inputEstServings(), QStringLiteral("8"));
    typeInto(screen->inputEstPrepTime(), QStringLiteral("45"));
    // The test takes the position of "es" in the program's locale list as the box's index, so the
    // two must keep the same order.
    screen->languageButton()->setCurrentIndex(
        static_cast<int>(m_program->app().localeId().indexOf(QStringLiteral("es"))));
    QTest::mouseClick(screen->addIngredientButton(), Qt::LeftButton);
    test::typeIntoCell(screen->ingredientsTableView(), 2, IngredientTableModel::NameColumn, QStringLiteral("apples"));
    // Closes the cell editor, if one is still open, before the click on Save. Saving with an open
    // editor has a test of its own.
    screen->ingredientCells()->commitOpenEditor();
    QTest::mouseClick(screen->saveTile()->button(), Qt::LeftButton);

    QVERIFY(m_dialogs->alerts.isEmpty());
    QVERIFY(!screen->isEditing());
    QVERIFY(screen->headerView()->isVisible());
    const auto pie = stored(m_pie);
    QCOMPARE(*pie->recipeName(), QStringLiteral("Apple pie"));
    QCOMPARE(*pie->preparation(), QStringLiteral("Peel.\nBake."));
    QCOMPARE(*pie->recipeComments(), QStringLiteral("Best warm"));
    QCOMPARE(*pie->estimatedServing(), 8);
    QCOMPARE(*pie->estimatedPreparationTime(), 45);
    QCOMPARE(*pie->language(), QStringLiteral("es"));
    Database &db = m_program->app().database();
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM RecipeIngredients WHERE IngredientName = 'apples'"), 1);
    QCOMPARE(modified(m_pie), 1);
    // The database holds the code "es", while the screen shows the language's name once editing is
    // over.
    QCOMPARE(screen->languageTextField()->text(), QStringLiteral("Spanish"));
    QCOMPARE(screen->inputCategory()->text(), QStringLiteral("Baking"));
}

void TestRecipeEditing::saveRefusesAnEmptyName()
{
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    screen->inputRecipeName()->clear();
    screen->saveActionSelector();
    QCOMPARE(m_dialogs->alerts, QStringList({Resource::Form_IntroduceRecipeName()}));
    QVERIFY(screen->isEditing());
    // The refused save must leave both the stored name and the change flag as they were.
    QCOMPARE(*stored(m_pie)->recipeName(), QStringLiteral("Pie"));
    QCOMPARE(modified(m_pie), 0);
}

void TestRecipeEditing::saveRefusesAnIngredientWithoutName()
{
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    screen->addIngredientActionSelector();
    // The new row gets a quantity but no name, which is the combination that Save has to refuse.
    test::typeIntoCell(screen->ingredientsTableView(), 2, IngredientTableModel::QuantityColumn, QStringLiteral("2"));
    screen->saveActionSelector();
    QCOMPARE(m_dialogs->alerts, QStringList({Resource::Form_IntroduceIngredientCorrectly()}));
    QVERIFY(screen->isEditing());
    // Still the two ingredients from init: the refused save has written nothing of the new row.
    QCOMPARE(test::queryInt(m_program->app().database(), "SELECT COUNT(*) FROM RecipeIngredients"), 2);
    // Without that row the same Save goes through.
    screen->deleteIngActionSelector(2);
    screen->saveActionSelector();
    QVERIFY(!screen->isEditing());
    QCOMPARE(test::queryInt(m_program->app().database(), "SELECT COUNT(*) FROM RecipeIngredients"), 2);
}

void TestRecipeEditing::estimatesAreCheckedAtSave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    // An empty panel text means that Save accepts the value. In the refused rows "stored" is 3,
    // the value the test sets beforehand, and "shown" is empty because the field is cleared.
    QTest::newRow("0 empties the field") << "0"
                                         << "" << 0 << "";
    QTest::newRow("-5 is kept") << "-5"
                                << "" << -5 << "-5";
    QTest::newRow("12a counts as 12") << "12a"
                                      << "" << 12 << "12";
    QTest::newRow("abc is no number") << "abc" << Resource::Form_NotValidNumber() << 3 << "";
    // A single 0 is accepted as an empty estimate, but two zeros are refused.
    QTest::newRow("00 is no number") << "00" << Resource::Form_NotValidNumber() << 3 << "";
    QTest::newRow("empty is 0") << ""
                                << "" << 0 << "";
}

void TestRecipeEditing::estimatesAreCheckedAtSave()
{
    QFETCH(QString, typed);
    QFETCH(QString, panel);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    m_pie->loadData();
    // The starting value 3 differs from every accepted result in the table (0, -5 and 12), so
    // finding 3 afterwards shows that nothing was written.
    m_pie->setEstimatedCaloriesServing(3);
    m_pie->unloadData();
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    // The text is set without keys or focus, so no end of editing comes before Save and the check
    // seen here is the one Save makes.
    screen->inputEstCalServing()->setText(typed);
    screen->saveActionSelector();
    QCOMPARE(m_dialogs->panels, panel.isEmpty() ? QStringList() : QStringList({panel}));
    // A refused value keeps the screen in edit mode; an accepted one ends it.
    QCOMPARE(screen->isEditing(), !panel.isEmpty());
    QCOMPARE(screen->inputEstCalServing()->text(), shown);
    // The fetched column named stored hides the method of that name, hence the explicit this.
    QCOMPARE(*this->stored(m_pie)->estimatedCaloriesServing(), stored);
}

void TestRecipeEditing::storedEstimateOutOfRangeIsRefused()
{
    // The value goes in by SQL because the screen refuses to save it. It must still be displayed
    // as it is when the recipe is opened.
    QVERIFY(m_program->exec(QStringLiteral("UPDATE Recipes SET EstimatedServing = 40000")));
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    QCOMPARE(screen->inputEstServings()->text(), QStringLiteral("40000"));
    screen->editButtonActionSelector();
    screen->saveActionSelector();
    QCOMPARE(m_dialogs->panels, QStringList({Resource::Form_InvalidRange()}));
    // The refusal empties the field. An empty field counts as 0, so the second Save goes through
    // and 0 replaces the 40000.
    QCOMPARE(screen->inputEstServings()->text(), QString());
    screen->saveActionSelector();
    QVERIFY(!screen->isEditing());
    QCOMPARE(*stored(m_pie)->estimatedServing(), 0);
}

void TestRecipeEditing::estimateEditingEnds_data()
{
    QTest::addColumn<QString>("column");
    // An index into the array of estimate fields in the test: 0 is servings, 1 preparation time
    // and 2 calories. It has to name the same estimate as the database column beside it.
    QTest::addColumn<int>("field");
    // Empty: the stored value is left as it is shown.
    QTest::addColumn<QString>("typed");
    // What ends the editing: "tab", "click" in the name field, or "return" (the focus stays).
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("panel");
    QTest::newRow("stored 40000 servings, Tab") << "EstimatedServing" << 0 << ""
                                                << "tab" << Resource::Form_InvalidRange();
    QTest::newRow("stored 40000 minutes, click in the name") << "EstimatedPreparationTime" << 1 << ""
                                                             << "click" << Resource::Form_InvalidRange();
    QTest::newRow("stored 40000 calories, Tab") << "EstimatedCaloriesServing" << 2 << ""
                                                << "tab" << Resource::Form_InvalidRange();
    QTest::newRow("stored 40000 servings, Return") << "EstimatedServing" << 0 << ""
                                                   << "return" << Resource::Form_InvalidRange();
    QTest::newRow("typed abc, Tab") << "EstimatedServing" << 0 << "abc"
                                    << "tab" << Resource::Form_NotValidNumber();
    QTest::newRow("typed abc, Return") << "EstimatedServing" << 0 << "abc"
                                       << "return" << Resource::Form_NotValidNumber();
    // A valid 0 raises no panel, yet the field is emptied here as well, just as it is in the
    // refused rows.
    QTest::newRow("typed 0, click in the name") << "EstimatedServing" << 0 << "0"
                                                << "click" << QString();
}

void TestRecipeEditing::estimateEditingEnds()
{
    QFETCH(QString, column);
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, end);
    QFETCH(QString, panel);
    QVERIFY(m_program->exec(QStringLiteral("UPDATE Recipes SET %1 = 40000").arg(column)));
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    // Focus changes are what this test is about, and Qt reports a focus widget only while the
    // window is active.
    m_program->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_program->window()));
    QTest::mouseClick(screen->editTile()->button(), Qt::LeftButton);
    const std::array<QLineEdit *, 3> estimates = {screen->inputEstServings(), screen->inputEstPrepTime(),
                                                  screen->inputEstCalServing()};
    QLineEdit *estimate = estimates[field];
    QCOMPARE(estimate->text(), QStringLiteral("40000"));
    QTest::mouseClick(estimate, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), estimate);
    // The old 40000 is removed and the new text typed by key, so the field sees real editing. Rows
    // without a typed text leave the stored value untouched.
    if (!typed.isEmpty()) {
        estimate->selectAll();
        QTest::keyClick(estimate, Qt::Key_Backspace);
        QTest::keyClicks(estimate, typed);
        QCOMPARE(estimate->text(), typed);
    }
    // Neither entering the field nor typing in it may raise a panel; the check belongs to the end
    // of the editing.
    QCOMPARE(m_dialogs->panels, QStringList());
    if (end == QLatin1String("tab")) {
        QTest::keyClick(estimate, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() != estimate);
    } else if (end == QLatin1String("click")) {
        QTest::mouseClick(screen->inputRecipeName(), Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), screen->inputRecipeName());
    } else {
        QTest::keyClick(estimate, Qt::Key_Return);
    }
    // Checked once, as its editing ended; the edit goes on.
    QCOMPARE(m_dialogs->panels, panel.isEmpty() ? QStringList() : QStringList({panel}));
    // Holds for every row of the table, since a refused value and a typed 0 both leave the field
    // empty.
    QCOMPARE(estimate->text(), QString());
    QVERIFY(screen->isEditing());
}

void TestRecipeEditing::tileClickedWhileAnEstimateHasTheFocus_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QStringList>("panels");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("shown");
    // Save's own check refuses the value once and the edit goes on, nothing stored.
    QTest::newRow("Save") << true << QStringList({Resource::Form_InvalidRange()}) << true << "";
    // What the field shows is being discarded: no check, the stored value is shown again.
    QTest::newRow("Cancel") << false << QStringList() << false << "40000";
}

void TestRecipeEditing::tileClickedWhileAnEstimateHasTheFocus()
{
    QFETCH(bool, save);
    QFETCH(QStringList, panels);
    QFETCH(bool, editing);
    QFETCH(QString, shown);
    QVERIFY(m_program->exec(QStringLiteral("UPDATE Recipes SET EstimatedServing = 40000")));
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    m_program->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_program->window()));
    QTest::mouseClick(screen->editTile()->button(), Qt::LeftButton);
    QTest::mouseClick(screen->inputEstServings(), Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), screen->inputEstServings());
    // The click can end the field's editing as well as run the tile's own action, so a check might
    // run twice. Comparing the whole list of panels catches that: one entry is expected for Save
    // and none for Cancel.
    QTest::mouseClick((save ? screen->saveTile() : screen->cancelTile())->button(), Qt::LeftButton);
    QCOMPARE(m_dialogs->panels, panels);
    QCOMPARE(screen->isEditing(), editing);
    QCOMPARE(screen->inputEstServings()->text(), shown);
    // The stored value stays at 40000 either way, because Save was refused and Cancel writes
    // nothing to it.
    QCOMPARE(*stored(m_pie)->estimatedServing(), 40000);
}

void TestRecipeEditing::saveWithoutChangeStillMarksTheRecipe()
{
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    screen->saveActionSelector();
    QVERIFY(!screen->isEditing());
    // init cleared the flag, so the 1 comes from this save, although no field was touched.
    QCOMPARE(modified(m_pie), 1);
}

void TestRecipeEditing::textBeingTypedInACellIsSaved()
{
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    // The last argument leaves the cell editor open, with the text not yet handed to the model.
    // Save has to take it over by itself, or salt would keep its empty quantity.
    test::typeIntoCell(screen->ingredientsTableView(), 1, IngredientTableModel::QuantityColumn,
                       QStringLiteral("a pinch"), false);
    QTest::mouseClick(screen->saveTile()->button(), Qt::LeftButton);
    QVERIFY(!screen->isEditing());
    QCOMPARE(
        test::queryInt(m_program->app().database(),
                       "SELECT COUNT(*) FROM RecipeIngredients WHERE IngredientName = 'salt' AND Quantity = 'a pinch'"),
        1);
}

void TestRecipeEditing::ingredientAddedAndDeletedIsNeverStored()
{
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    screen->addIngredientActionSelector();
    test::typeIntoCell(screen->ingredientsTableView(), 2, IngredientTableModel::NameColumn, QStringLiteral("sugar"));
    screen->ingredientCells()->commitOpenEditor();
    // Row 2 is the one just added, after flour and salt. Its deletion before Save must leave the
    // count in the database at the original 2.
    screen->deleteIngActionSelector(2);
    screen->saveActionSelector();
    QCOMPARE(test::queryInt(m_program->app().database(), "SELECT COUNT(*) FROM RecipeIngredients"), 2);
}

void TestRecipeEditing::deletedIngredientGoesAtSave()
{
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    // A click in this column of a row deletes it while editing. The model drops to one row at
    // once, but the database keeps both until Save.
    test::clickCell(screen->ingredientsTableView(), 0, IngredientTableModel::EditColumn);
    QCOMPARE(screen->ingredients()->rowCount(), 1);
    QCOMPARE(test::queryInt(m_program->app().database(), "SELECT COUNT(*) FROM RecipeIngredients"), 2);
    screen->saveActionSelector();
    QCOMPARE(test::queryInt(m_program->app().database(),
                            "SELECT COUNT(*) FROM RecipeIngredients WHERE IngredientName = 'flour'"),
             0);
    QCOMPARE(screen->ingredients()->rowCount(), 1);
}

void TestRecipeEditing::cancelRestoresEverything()
{
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    typeInto(screen->inputRecipeName(), QStringLiteral("Changed"));
    // Each kind of change is made once before Cancel: a new name, an edited cell, a deleted row
    // and an added one.
    test::typeIntoCell(screen->ingredientsTableView(), 0, IngredientTableModel::NameColumn, QStringLiteral("rye"));
    screen->ingredientCells()->commitOpenEditor();
    screen->deleteIngActionSelector(1);
    screen->addIngredientActionSelector();
    QTest::mouseClick(screen->cancelTile()->button(), Qt::LeftButton);
    QVERIFY(!screen->isEditing());
    QCOMPARE(screen->inputRecipeName()->text(), QStringLiteral("Pie"));
    // The count alone proves little, as the table also had 2 - 1 + 1 = 2 rows just before Cancel.
    // The name in row 0, changed to "rye" above, shows that the old content is back.
    QCOMPARE(screen->ingredients()->rowCount(), 2);
    QCOMPARE(screen->ingredients()->index(0, IngredientTableModel::NameColumn).data().toString(),
             QStringLiteral("flour"));
    QCOMPARE(test::queryInt(m_program->app().database(),
                            "SELECT COUNT(*) FROM RecipeIngredients WHERE IngredientName = 'flour'"),
             1);
    QCOMPARE(modified(m_pie), 0);
    QCOMPARE(screen->inputCategory()->text(), QStringLiteral("Baking"));
}

void TestRecipeEditing::categoryAddedWithPlusGoesAtCancel()
{
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    typeInto(screen->inputCategory(), QStringLiteral("Sweet"));
    // The plus button writes the category to the database at once, before any Save, and clears the
    // field for the next one. Cancel therefore has to take the row out again.
    QTest::mouseClick(screen->addNewCatButton(), Qt::LeftButton);
    QCOMPARE(screen->inputCategory()->text(), QString());
    Database &db = m_program->app().database();
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM RecipeCategories WHERE CategoryName = 'Sweet'"), 1);
    screen->cancelActionSelector();
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM RecipeCategories WHERE CategoryName = 'Sweet'"), 0);
    QCOMPARE(screen->inputCategory()->text(), QStringLiteral("Baking"));

    // Kept by a Save, it stays through a later Cancel.
    screen->editButtonActionSelector();
    typeInto(screen->inputCategory(), QStringLiteral("Sweet"));
    screen->addNewCatSelector();
    screen->saveActionSelector();
    // A second round of editing must not treat the category from the earlier, saved round as one
    // to undo.
    screen->editButtonActionSelector();
    screen->cancelActionSelector();
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM RecipeCategories WHERE CategoryName = 'Sweet'"), 1);
    QCOMPARE(screen->inputCategory()->text(), QStringLiteral("Baking, Sweet"));
}

void TestRecipeEditing::categoryUntickedInThePickerGoesAtSave()
{
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    // The picker opens in a window attached to the screen, and its button stays disabled for as
    // long as it is open.
    QTest::mouseClick(screen->toggleWindowButton(), Qt::LeftButton);
    auto *picker = qobject_cast<CategoriesControlView *>(screen->attachedWindow()->view());
    QVERIFY(picker);
    QCOMPARE(picker->categoriesList(), screen->categoriesList());
    QCOMPARE(picker->size(), QSize(300, 44));
    QVERIFY(!screen->toggleWindowButton()->isEnabled());
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("recipe-category-picker")));
    // Baking off, Winter on.
    test::clickCell(picker->categoriesTableView(), 0, 1);
    test::clickCell(picker->categoriesTableView(), 1, 1);
    // Save is called with the picker still open; the ticks made in it must count without closing
    // it first.
    screen->saveActionSelector();
    Database &db = m_program->app().database();
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM RecipeCategories WHERE CategoryName = 'Baking'"), 0);
    // One row belongs to Stew, which had Winter from the start, and the other is the one just
    // ticked for Pie. Baking belonged to Pie alone, so its count falls to 0.
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM RecipeCategories WHERE CategoryName = 'Winter'"), 2);
    QCOMPARE(screen->inputCategory()->text(), QStringLiteral("Winter"));
}

void TestRecipeEditing::pickerClosesWhenItLosesKeyStatus()
{
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    screen->toggleWindow();
    QVERIFY(screen->attachedWindow());
    // Clicking into the main window takes the key status away from the picker, which has to close
    // and enable its button again.
    QTest::mouseClick(screen->inputRecipeName(), Qt::LeftButton);
    QVERIFY(!screen->attachedWindow());
    QVERIFY(screen->toggleWindowButton()->isEnabled());
}

void TestRecipeEditing::pickerRowsShowThroughAClickThatMoves_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::newRow("1 px") << QPoint(1, 0);
    QTest::newRow("3 px") << QPoint(3, 0);
    QTest::newRow("6 px") << QPoint(6, 0);
    QTest::newRow("6 px back and up") << QPoint(-6, -2);
}

// The names are wider than the picker: a click whose pointer moves while the button is held may not
// carry the rows out of sight, as the pressed cell once did.
void TestRecipeEditing::pickerRowsShowThroughAClickThatMoves()
{
    QFETCH(QPoint, move);
    QVERIFY(QTest::qWaitForWindowExposed(m_program->window()));
    QTest::mouseClick(m_program->screenAs<MasterView>()->menuRecipeButton(), Qt::LeftButton);
    auto *list = m_program->screenAs<RecipeListView>();
    QVERIFY(list);
    test::clickCell(list->tableView(), 0, RecipeRows::NameColumn);
    auto *screen = m_program->screenAs<RecipeView>();
    QVERIFY(screen);
    QTest::mouseClick(screen->editTile()->button(), Qt::LeftButton);
    QTest::mouseClick(screen->toggleWindowButton(), Qt::LeftButton);
    auto *picker = qobject_cast<CategoriesControlView *>(screen->attachedWindow()->view());
    QVERIFY(picker);
    CategoryChecklist *table = picker->categoriesTableView();

    test::pressMoveRelease(table, 1, 1, {move});
    QCOMPARE(screen->categoriesList()->at(1).selected, true);
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("recipe-picker-after-moving-click")));
    QCOMPARE(table->horizontalScrollBar()->value(), 0);
    // Each row shows its check picture at the left edge and its name beside it.
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(table->visualRect(table->model()->index(row, 0)).left(), 0);
        QCOMPARE(table->visualRect(table->model()->index(row, 1)).left(), 45);
    }
    test::pressMoveRelease(table, 0, 1, {move});
    QCOMPARE(screen->categoriesList()->at(0).selected, false);
    QCOMPARE(table->horizontalScrollBar()->value(), 0);
}

void TestRecipeEditing::chosenPhotoIsStoredAtSaveAs200Square()
{
    QTemporaryDir source;
    // A picture twice as wide as it is high shows that the stored photo is made square whatever
    // the shape of the source.
    QImage picture(640, 320, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString chosen = source.filePath(QStringLiteral("my photo.jpg"));
    QVERIFY(picture.save(chosen, "JPEG"));
    m_dialogs->chosenFile = chosen;
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    QTest::mouseClick(screen->chooseFileButton(), Qt::LeftButton);
    QCOMPARE(m_dialogs->chooserExtensions, QStringList({"png", "jpeg", "jpg"}));
    // Only the file name is displayed, without the folder it was chosen from.
    QCOMPARE(screen->imagePathField()->text(), QStringLiteral("my photo.jpg"));
    // Chosen, not yet saved: the recipe's photo file is not there yet.
    QVERIFY(!QFile::exists(photoPath(m_pie)));
    screen->saveActionSelector();
    const QImage stored(photoPath(m_pie));
    QCOMPARE(stored.size(), QSize(200, 200));
    // JPEG does not keep the red exactly, so the centre pixel needs only to be above 240.
    QVERIFY(QColor(stored.pixel(100, 100)).red() > 240);
    // Both working files of the photo editing must be gone from the data folder after a save.
    QVERIFY(!QFile::exists(m_program->dataFolder() + QStringLiteral("/StagedImage.png")));
    QVERIFY(!QFile::exists(m_program->dataFolder() + QStringLiteral("/TemporaryImage.png")));
}

void TestRecipeEditing::chosenPhotoThenCancelLeavesNoPhoto()
{
    QTemporaryDir source;
    QImage picture(50, 50, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    m_dialogs->chosenFile = source.filePath(QStringLiteral("blue.png"));
    QVERIFY(picture.save(m_dialogs->chosenFile));
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    // Choosing, removing and choosing again leaves a picture staged at the moment of Cancel, after
    // the staged file has been through both changes.
    screen->chooseFileActionSelector();
    screen->removeImageActionSelector();
    screen->chooseFileActionSelector();
    screen->cancelActionSelector();
    QVERIFY(!QFile::exists(photoPath(m_pie)));
    QVERIFY(!QFile::exists(m_program->dataFolder() + QStringLiteral("/StagedImage.png")));
    QCOMPARE(modified(m_pie), 0);
}

void TestRecipeEditing::removedPhotoThenCancelKeepsItsBytes()
{
    writePhoto(m_pie, Qt::green);
    const QByteArray before = fileBytes(photoPath(m_pie));
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    // For a recipe that has a photo, entering edit mode creates this working file; Cancel has to
    // remove it again.
    QVERIFY(QFile::exists(m_program->dataFolder() + QStringLiteral("/TemporaryImage.png")));
    screen->removeImageActionSelector();
    screen->cancelActionSelector();
    // Comparing bytes, not pixels, shows that the photo was not encoded anew on its way through
    // edit and cancel.
    QCOMPARE(fileBytes(photoPath(m_pie)), before);
    QVERIFY(!QFile::exists(m_program->dataFolder() + QStringLiteral("/TemporaryImage.png")));
    QCOMPARE(modified(m_pie), 0);
}

void TestRecipeEditing::removedPhotoThenSaveDeletesIt()
{
    writePhoto(m_pie, Qt::green);
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    screen->removeImageActionSelector();
    // Removing is provisional: the photo stays on disk until Save, so that Cancel can still keep
    // it.
    QVERIFY(QFile::exists(photoPath(m_pie)));
    screen->saveActionSelector();
    QVERIFY(!QFile::exists(photoPath(m_pie)));
}

void TestRecipeEditing::unreadablePhotoChangesNothing()
{
    writePhoto(m_pie, Qt::green);
    const QByteArray before = fileBytes(photoPath(m_pie));
    QTemporaryDir source;
    // The name has an accepted extension while the content is plain text, so the refusal must come
    // from reading the file.
    m_dialogs->chosenFile = source.filePath(QStringLiteral("notes.png"));
    QFile text(m_dialogs->chosenFile);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    // The expected warning has to be announced before the call that causes it. The test also fails
    // if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot read .* as an image")));
    screen->chooseFileActionSelector();
    QCOMPARE(m_dialogs->alerts.size(), 1);
    QCOMPARE(screen->imagePathField()->text(), QString());
    // After the failed choice a Save must treat the photo as unchanged and leave the old file byte
    // for byte.
    screen->saveActionSelector();
    QCOMPARE(fileBytes(photoPath(m_pie)), before);
}

void TestRecipeEditing::photoOfAnySizeIsStoredAs200Square_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QSize>("size");
    // -1: a JPEG; otherwise the PNG colour type.
    QTest::addColumn<int>("colorType");
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<bool>("interlaced");

    const int jpeg = -1;
    // Each past what the decoded picture may take in memory at once (128 MB).
    QTest::newRow("48 MP camera JPEG") << "camera48mp.jpg" << QSize(8000, 6000) << jpeg << 8 << false;
    // At 4 bytes a pixel this would take 12000 x 12000 x 4 = 576,000,000 bytes when decoded whole.
    QTest::newRow("12000 x 12000 PNG") << "poster.png" << QSize(12000, 12000) << PNG_COLOR_TYPE_RGB << 8 << false;
    QTest::newRow("PNG with transparency")
        << "layers.png" << QSize(8000, 6000) << PNG_COLOR_TYPE_RGB_ALPHA << 8 << false;
    // Fewer pixels, but twice the bytes for each sample: at 8 bytes a pixel, 6000 x 4000 comes to
    // 192,000,000 bytes.
    QTest::newRow("16-bit PNG") << "developed.png" << QSize(6000, 4000) << PNG_COLOR_TYPE_RGB << 16 << false;
    // Even at one byte a pixel this is 144,000,000 bytes, more than 128 MB (134,217,728). The same
    // holds for the palette picture.
    QTest::newRow("grey PNG") << "scan.png" << QSize(12000, 12000) << PNG_COLOR_TYPE_GRAY << 8 << false;
    QTest::newRow("palette PNG") << "map.png" << QSize(12000, 12000) << PNG_COLOR_TYPE_PALETTE << 8 << false;
    QTest::newRow("interlaced PNG") << "web.png" << QSize(8000, 6000) << PNG_COLOR_TYPE_RGB << 8 << true;
    // Far below the limit, this one is enlarged instead of reduced. Its split falls at 3 of 7
    // columns and 2 of 5 rows, about 86 and 80 in the 200 x 200 photo, so the points sampled at 50
    // and 150 still lie in the right quadrants.
    QTest::newRow("small interlaced PNG") << "icon.png" << QSize(7, 5) << PNG_COLOR_TYPE_RGB << 8 << true;
}

void TestRecipeEditing::photoOfAnySizeIsStoredAs200Square()
{
    QFETCH(QString, fileName);
    QFETCH(QSize, size);
    QFETCH(int, colorType);
    QFETCH(int, bitDepth);
    QFETCH(bool, interlaced);
    std::array<QRgb, 4> colours = {qRgb(220, 30, 30), qRgb(30, 30, 220), qRgb(30, 200, 30), qRgb(240, 240, 240)};
    if (colorType == PNG_COLOR_TYPE_GRAY)
        colours = {qRgb(20, 20, 20), qRgb(90, 90, 90), qRgb(160, 160, 160), qRgb(230, 230, 230)};
    if (colorType == PNG_COLOR_TYPE_RGB_ALPHA)
        colours[3] = qRgba(240, 240, 240, 128);
    QTemporaryDir source;
    const QString chosen = source.filePath(fileName);
    QVERIFY(colorType < 0 ? writeQuadrantJpeg(chosen, size, colours)
                          : writeQuadrantPng(chosen, size, colorType, bitDepth, interlaced, colours));
    QVERIFY2(QFileInfo(chosen).size() < 2 * 1024 * 1024, qPrintable(QString::number(QFileInfo(chosen).size())));
    m_dialogs->chosenFile = chosen;
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    QTest::mouseClick(screen->editTile()->button(), Qt::LeftButton);
    QTest::mouseClick(screen->chooseFileButton(), Qt::LeftButton);
    QCOMPARE(m_dialogs->alerts, QStringList());
    QCOMPARE(screen->imagePathField()->text(), fileName);
    QTest::mouseClick(screen->saveTile()->button(), Qt::LeftButton);
    QVERIFY(!screen->isEditing());

    QImageReader stored(photoPath(m_pie));
    QCOMPARE(stored.format(), QByteArray("png"));
    const QImage photo = stored.read();
    QCOMPARE(photo.size(), QSize(200, 200));
    // The whole picture stretched over the square: each quadrant of the file fills one of the photo.
    const QString unlike = firstQuadrantUnlike(photo, colours);
    QVERIFY2(unlike.isEmpty(), qPrintable(unlike));
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("recipe-large-photo")));
}

// A file that starts as a PNG and ends before its picture does is no photo: the alert, nothing stored.
void TestRecipeEditing::cutShortPngIsRefused()
{
    QTemporaryDir source;
    const QString whole = source.filePath(QStringLiteral("whole.png"));
    QVERIFY(writeQuadrantPng(whole, QSize(3000, 3000), PNG_COLOR_TYPE_RGB, 8, false,
                             {qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(10, 11, 12)}));
    QFile file(whole);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    m_dialogs->chosenFile = source.filePath(QStringLiteral("cut.png"));
    QFile cut(m_dialogs->chosenFile);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot read .*cut.png as an image")));
    screen->chooseFileActionSelector();
    QCOMPARE(m_dialogs->alerts, QStringList({Resource::Form_ChoosePhoto() + QStringLiteral(": cut.png\n") +
                                             Resource::Form_PhotoNotAnImage()}));
    QCOMPARE(screen->imagePathField()->text(), QString());
    screen->saveActionSelector();
    QVERIFY(!QFile::exists(photoPath(m_pie)));
}

void TestRecipeEditing::photoIsStoredUprightForItsExifOrientation_data()
{
    QTest::addColumn<QString>("fileName");
    // How the camera stored the picture; the Exif data may say otherwise when it is damaged.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QByteArray>("exif");
    QTest::addColumn<bool>("afterPicture");

    for (int orientation = 1; orientation <= 8; ++orientation) {
        // Each format meets both byte orders.
        const bool odd = orientation % 2 == 1;
        QTest::addRow("JPEG %d", orientation) << QStringLiteral("phone%1.jpg").arg(orientation) << orientation
                                              << test::exifWithOrientation(orientation, !odd) << false;
        QTest::addRow("PNG %d", orientation) << QStringLiteral("phone%1.png").arg(orientation) << orientation
                                             << test::exifWithOrientation(orientation, odd) << false;
    }
    QTest::newRow("PNG with eXIf after the picture") << "late.png" << 6 << test::exifWithOrientation(6, true) << true;
    // Damaged Exif data turns nothing: the photo is stored as the file holds it.
    const QByteArray cut = test::exifWithOrientation(6, false).left(16);
    QTest::newRow("JPEG with cut Exif") << "cut.jpg" << 1 << cut << false;
    QTest::newRow("PNG with cut eXIf") << "cut.png" << 1 << cut << false;
    QTest::newRow("PNG with orientation 9") << "nine.png" << 1 << test::exifWithOrientation(9, true) << false;
}

// A phone stores its picture as the sensor gave it and says in its Exif data how to turn it.
void TestRecipeEditing::photoIsStoredUprightForItsExifOrientation()
{
    QFETCH(QString, fileName);
    QFETCH(int, orientation);
    QFETCH(QByteArray, exif);
    QFETCH(bool, afterPicture);
    const std::array<QRgb, 4> colours = {qRgb(220, 30, 30), qRgb(30, 30, 220), qRgb(30, 200, 30), qRgb(240, 240, 240)};
    // Stored 400 x 300 by the camera.
    QImage upright(orientation >= 5 ? QSize(300, 400) : QSize(400, 300), QImage::Format_RGB32);
    for (int y = 0; y < upright.height(); ++y) {
        for (int x = 0; x < upright.width(); ++x)
            upright.setPixel(x, y, colours[(x >= upright.width() / 2 ? 1 : 0) + (y >= upright.height() / 2 ? 2 : 0)]);
    }
    const QImage stored = test::storedAs(upright, orientation);
    QCOMPARE(stored.size(), QSize(400, 300));
    QTemporaryDir source;
    m_dialogs->chosenFile = source.filePath(fileName);
    QFile file(m_dialogs->chosenFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(fileName.endsWith(QStringLiteral(".png")) ? test::pngWithExif(stored, exif, afterPicture)
                                                         : test::jpegWithExif(stored, exif));
    file.close();

    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    QTest::mouseClick(screen->editTile()->button(), Qt::LeftButton);
    QTest::mouseClick(screen->chooseFileButton(), Qt::LeftButton);
    QCOMPARE(m_dialogs->alerts, QStringList());
    QTest::mouseClick(screen->saveTile()->button(), Qt::LeftButton);
    const QImage photo(photoPath(m_pie));
    QCOMPARE(photo.size(), QSize(200, 200));
    const QString unlike = firstQuadrantUnlike(photo, colours);
    QVERIFY2(unlike.isEmpty(), qPrintable(unlike));
    if (orientation == 6)
        QVERIFY(test::saveScreenshot(m_program->window(),
                                     QStringLiteral("recipe-phone-photo-") + QString(fileName).replace(u'.', u'-')));
}

void TestRecipeEditing::leavingTheScreenRemovesTheStagedPhoto()
{
    QTemporaryDir source;
    QImage picture(30, 30, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    m_dialogs->chosenFile = source.filePath(QStringLiteral("yellow.png"));
    QVERIFY(picture.save(m_dialogs->chosenFile));
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    screen->chooseFileActionSelector();
    const QString staged = m_program->dataFolder() + QStringLiteral("/StagedImage.png");
    // Confirms that choosing did create the staged file, so its absence after the switch means
    // that it was removed.
    QVERIFY(QFile::exists(staged));
    // The switch table replaces the screen (as quitting would end it): the chosen photo was never saved.
    m_program->app().changeViewWithTag(0);
    QVERIFY(!QFile::exists(staged));
    QVERIFY(!QFile::exists(photoPath(m_pie)));
    QCOMPARE(modified(m_pie), 0);
}

void TestRecipeEditing::commentsStopGrowingAt500()
{
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    screen->editButtonActionSelector();
    RecipeTextView *comments = screen->commentsTextView();
    // Fills the field to exactly 500 characters, so the next typed key is the first one over the
    // limit.
    comments->setPlainText(QString(500, QLatin1Char('a')));
    comments->setFocus();
    comments->moveCursor(QTextCursor::End);
    QTest::keyClick(comments, Qt::Key_B);
    QCOMPARE(comments->toPlainText().size(), 500);
    // Going down to 499 and back to 500 shows that the limit blocks growth without locking the
    // field.
    QTest::keyClick(comments, Qt::Key_Backspace);
    QCOMPARE(comments->toPlainText().size(), 499);
    QTest::keyClick(comments, Qt::Key_B);
    QCOMPARE(comments->toPlainText().size(), 500);
    // A selection may be replaced by something longer.
    QTextCursor cursor = comments->textCursor();
    // Selects the last character, so the insertion is a replacement.
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
    comments->setTextCursor(cursor);
    QVERIFY(comments->acceptsInsertion(QStringLiteral("a much longer text")));
    comments->insertPlainText(QStringLiteral("xyz"));
    // One selected character is replaced by three: 500 - 1 + 3 = 502, past the limit and still
    // accepted.
    QCOMPARE(comments->toPlainText().size(), 502);
    // The preparation has no limit.
    screen->prepTextView()->setPlainText(QString(600, QLatin1Char('p')));
    QVERIFY(screen->prepTextView()->acceptsInsertion(QStringLiteral("q")));
}

void TestRecipeEditing::tabFromACellSelectsThePreparation()
{
    m_pie->loadData();
    m_pie->setPreparation(QStringLiteral("Mix.\nBake."));
    m_pie->unloadData();
    RecipeView *screen = openRecipe();
    QVERIFY(screen);
    m_program->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_program->window()));
    screen->editButtonActionSelector();
    // This line is added on screen and not saved, so the later selection has to cover the current
    // text and not the stored one.
    screen->prepTextView()->appendPlainText(QStringLiteral("Serve."));
    test::typeIntoCell(screen->ingredientsTableView(), 0, IngredientTableModel::QuantityColumn,
                       QStringLiteral("3 cups"), false);
    // Fetches the editor that the previous call left open, because Tab must be pressed inside it.
    QLineEdit *editor = test::openCellEditor(screen->ingredientsTableView());
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), screen->prepTextView());
    // Lengths are compared because selectedText() returns line breaks as paragraph separators, not
    // as "\n". Each is one character either way, which makes 4 + 1 + 5 + 1 + 6 = 17.
    QCOMPARE(screen->prepTextView()->textCursor().selectedText().size(), QStringLiteral("Mix.\nBake.\nServe.").size());
    // Tab also has to hand the typed text to the model, not just move the focus.
    QCOMPARE(screen->ingredients()->index(0, IngredientTableModel::QuantityColumn).data().toString(),
             QStringLiteral("3 cups"));
}

void TestRecipeEditing::languageIsKeptAfterAWalk()
{
    // Stew gets a language while Pie keeps its own, so the box must follow the recipe reached by
    // the walk and not the one first opened.
    QVERIFY(m_program->exec(QStringLiteral("UPDATE Recipes SET Language = 'pt' WHERE RecipeName = 'Stew'")));
    RecipeView *screen = openRecipe(0);
    QVERIFY(screen);
    // Moves from Pie to the next recipe, Stew, on the same screen, without opening it anew.
    screen->segmentAction(1);
    QCOMPARE(screen->inputRecipeName()->text(), QStringLiteral("Stew"));
    screen->editButtonActionSelector();
    QCOMPARE(screen->languageButton()->currentIndex(),
             static_cast<int>(m_program->app().localeId().indexOf(QStringLiteral("pt"))));
    screen->saveActionSelector();
    // The recipe is asked from the screen, since after the walk it is Stew and no longer m_pie. An
    // untouched language must come through the save unchanged.
    QCOMPARE(*stored(screen->recipe())->language(), QStringLiteral("pt"));
}

QTEST_MAIN(TestRecipeEditing)
#include "test_recipeediting.moc"
