/*
 * Checks a recipe's printout at two levels: the exact HTML built from a set of values, and the PDF
 * that results when the print tile is clicked in a launched program. The page tests save a photo
 * under the recipe's ids, point the shared printer at a file, click the tile and read the PDF back
 * with the command line tools pdftotext and pdftoppm, which have to be installed. A print panel
 * object that counts its calls is registered before each test and withdrawn after it. Printer
 * settings outlive a single print, so the output file is set before every print attempt.
 */
#include "AnsweringPrintPanel.h"
#include "RecipeScreenFixture.h"
#include "recipes/RecipePrintDocument.h"
#include "recipes/RecipeView.h"
#include "shell/MenuDialogs.h"
#include "shell/PrintSettings.h"
#include "store/Recipe.h"

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <functional>

using namespace mvt;

namespace {
// The first page of the PDF as a picture, at 72 dots an inch (one dot a point).
QImage firstPage(const QString &pdf)
{
    // Drops ".pdf", since pdftoppm adds its own ending: for "out/readable.pdf" the prefix is
    // "out/readable" and the picture is written to "out/readable.png". The path passed in must
    // therefore end in a four-character suffix.
    const QString prefix = pdf.chopped(4);
    QProcess tool;
    tool.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                            QStringLiteral("-singlefile"), pdf, prefix});
    // waitForFinished() also returns false when the tool cannot be started. Callers have to check
    // for the null image.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return QImage();
    return QImage(prefix + QStringLiteral(".png"));
}

// The word boxes of the PDF as pdftotext measures them.
QString wordBoxes(const QString &pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!tool.waitForFinished(30000))
        return QString();
    // Matches a whole word element, coordinates and text together, so comparing two results
    // compares both what is printed and where. Markup outside the word elements is left out of the
    // comparison.
    static const QRegularExpression word(QStringLiteral("<word [^>]*>[^<]*</word>"));
    QStringList words;
    for (const QRegularExpressionMatch &m : word.globalMatch(QString::fromUtf8(tool.readAllStandardOutput())))
        words.append(m.captured(0));
    return words.join(QLatin1Char('\n'));
}

// The smallest rectangle holding every pixel the test accepts.
QRect boundsOf(const QImage &page, const std::function<bool(QRgb)> &accepts)
{
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. Accepted
    // pixels at (3,4) and (10,6) give x 3, y 4, width 8, height 3. When nothing is accepted the
    // result stays null, so isEmpty() is true and the width is 0.
    QRect bounds;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (accepts(page.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Opening markup expected in front of the recipe's table. It is compared character by character,
// so its odd spacing counts.
const QString kHead =
    QStringLiteral("<html><head><title/><style type='text/css'>body {font-family: Arial ;color: black "
                   ";font-size: 2em;}</style></head><body>");
} // namespace

// The recipe's printout: its HTML, fragment by fragment, and a page printed through the shared routine.
class TestRecipePrint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void htmlOfAFullRecipe();
    void htmlOfANewRecipe();
    void printedPageHoldsTheRecipeWithinTheMargins();
    void printTileShowsThePanelOnlyWithoutPopover();
    void unreadablePhotoPrintsAnEmptyBox();

private:
    QString printRecipe(RecipeView *screen, const QString &name);

    // Launched only by the tests that need a window, and dropped in cleanup().
    std::unique_ptr<test::LaunchedProgram> m_program;
    test::AnsweringPrintPanel m_dialogs;
    // One folder serves all the tests of a run, so each printout needs a file name of its own.
    QTemporaryDir m_output;
};

void TestRecipePrint::init()
{
    // The expected texts are the English labels.
    Resource::setLanguage(QStringLiteral("en"));
    // The panel object is shared by all the tests, so its count has to start again for each one.
    m_dialogs.panels = 0;
    MenuDialogs::setInstance(&m_dialogs);
}

void TestRecipePrint::cleanup()
{
    // QtTest calls cleanup() even when a test has returned early from a failed check, so the panel
    // is withdrawn and the program destroyed in that case too. For a test that launched no
    // program, the reset does nothing.
    MenuDialogs::setInstance(nullptr);
    m_program.reset();
}

void TestRecipePrint::htmlOfAFullRecipe()
{
    // The values are filled in by hand, so this test needs neither a store nor a window.
    RecipePrintValues values;
    // Holds the three characters that must come out escaped, as &amp;, &lt; and &gt;.
    values.name = QStringLiteral("Fish & <Chips>");
    // The second ingredient has no quantity. Quantity and name are joined by a space regardless,
    // which is why " salt" is expected with a leading space.
    values.ingredients = {{QStringLiteral("200 g"), QStringLiteral("flour")}, {QString(), QStringLiteral("salt")}};
    // The space in the folder name must become %20 in the image's file URL.
    values.photoPath = QStringLiteral("/home/cook/my photos/Recipe-A1-7.png");
    // This text is HTML already and goes in unchanged. Escaping it again would turn &amp; into
    // &amp;amp; and show the break tag as text.
    values.preparationHtml = QStringLiteral("Mix.<br>Fry &amp; serve.");
    values.comments = QStringLiteral("Hot");
    values.commentsHtml = QStringLiteral("Hot");
    values.categories = QStringLiteral("Fish, Quick");
    values.estimatedServing = 4;
    values.estimatedPreparationTime = 30;
    // A zero is still printed, as "Estimated calories : 0".
    values.estimatedCaloriesServing = 0;
    const QString expected =
        kHead +
        "<table border='0' valign='top'><tr><td colspan='3' align='center' valign='top'><font size=3>Fish &amp; "
        "&lt;Chips&gt;</font></td></tr>"
        "<tr><td colspan='3'>&nbsp;</td></tr>"
        "<tr><td width='105px' align='left' valign='top'><font size=2>Ingredients</font></td>"
        "<td width='600px' valign='top'><table width='100%' border='0'>"
        "<tr><td width='350px' align='left'><font size=2>200 g flour</font></td></tr>"
        "<tr><td width='350px' align='left'><font size=2> salt</font></td></tr>"
        "</table></td>"
        "<td width='170px' align='center' valign='top'><img src='file:///home/cook/my%20photos/Recipe-A1-7.png'/ "
        "border=0 width='150px' height='150px'></td>"
        "<tr><td>&nbsp;</td></tr>"
        "<tr><td width='105px' align='left'><font size=2>Preparation</font></td></tr>"
        "<tr><td colspan='3' align='left'><font size=2>Mix.<br>Fry &amp; serve.</font></td></tr>"
        "<tr><td>&nbsp;</td></tr>"
        "<tr><td width='105px' align='left'><font size=2>Comments</font></td></tr>"
        "<tr><td colspan='3' align='left'><p><font size=2>Hot</font></p></td></tr>"
        "<tr><td>&nbsp;</td></tr>"
        "<tr><td colspan='3'  align='left'><font size=2>Categories : Fish, Quick</font></td></tr>"
        "<tr><td colspan='3'  align='left'><font size=2>Estimated servings : 4</font></td></tr>"
        "<tr><td colspan='3'  align='left'><font size=2>Preparation time : 30 min.</font></td></tr>"
        "<tr><td colspan='3' align='left'><font size=2>Estimated calories : 0</td></font></tr>"
        "</table></body></html>";
    QCOMPARE(RecipePrintDocument::html(values), expected);
}

void TestRecipePrint::htmlOfANewRecipe()
{
    m_program = std::make_unique<test::LaunchedProgram>();
    QVERIFY(m_program->launched());
    m_program->store().addRecipe();
    // No list index is passed here, unlike in the tests below, which open a stored recipe at index
    // 0.
    m_program->app().changeViewWithTag(RecipeView::kViewTag, 0);
    auto *screen = m_program->screenAs<RecipeView>();
    QVERIFY(screen);
    const QString html = screen->getHTMLforPrint();
    // Empty comments and categories lose their labels as well, while the three numbers checked
    // below are printed even at zero.
    QVERIFY(!html.contains(QStringLiteral("Comments")));
    QVERIFY(!html.contains(QStringLiteral("Categories :")));
    // Without a photo the cell holds only a blank, and the next row follows it directly.
    QVERIFY(html.contains(QStringLiteral("<td>&nbsp;</td><tr><td>&nbsp;</td></tr>")));
    QVERIFY(html.contains(QStringLiteral("Estimated servings : 0</font>")));
    QVERIFY(html.contains(QStringLiteral("Preparation time : 0 min.</font>")));
    QVERIFY(html.contains(QStringLiteral("Estimated calories : 0</td>")));
    QVERIFY(html.endsWith(QStringLiteral("</table></body></html>")));
}

void TestRecipePrint::printedPageHoldsTheRecipeWithinTheMargins()
{
    m_program = std::make_unique<test::LaunchedProgram>();
    QVERIFY(m_program->launched());
    // The bar separates quantity from name: "250 g|lentils" is 250 g of lentils.
    const auto recipe = m_program->addRecipe(QStringLiteral("Lentil soup"), {QStringLiteral("250 g|lentils")},
                                             {QStringLiteral("Soup")});
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    // The file name is built from the recipe's device id and primary key, so the photo can only be
    // saved once the recipe exists.
    QVERIFY(photo.save(m_program->dataFolder() +
                       QStringLiteral("/Recipe-%1-%2.png").arg(recipe->deviceId()).arg(recipe->primaryKey())));
    // Reads the list again after the recipe was added, so that index 0 in the next call finds it.
    m_program->store().inspectRecipesList();
    m_program->app().changeViewWithTag(RecipeView::kViewTag, 0, 0);
    auto *screen = m_program->screenAs<RecipeView>();
    QVERIFY(screen);

    const QString pdf = m_output.filePath(QStringLiteral("recipe.pdf"));
    QPrinter &printer = PrintSettings::sharedPrinter();
    // Format and file are set before the click, because the click itself does the printing.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QTest::mouseClick(screen->printTile()->button(), Qt::LeftButton);
    QCOMPARE(m_dialogs.panels, 1);
    // The printing routine, not this test, sets these margins on the shared printer: 50 points on
    // each side.
    QCOMPARE(printer.pageLayout().margins(QPageLayout::Point), QMarginsF(50, 50, 50, 50));
    // Kept beside the screenshots for a person to look at.
    QDir().mkpath(QStringLiteral(MVT_BINARY_DIR "/screenshots"));
    // QFile::copy() refuses to overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(QStringLiteral(MVT_BINARY_DIR "/screenshots/recipe-print.pdf"));
    QVERIFY(QFile::copy(pdf, QStringLiteral(MVT_BINARY_DIR "/screenshots/recipe-print.pdf")));

    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QVERIFY(tool.waitForFinished(30000));
    const QString text = QString::fromUtf8(tool.readAllStandardOutput());
    // With -bbox each word stands alone between > and <, so these are whole-word matches. Case
    // matters: "soup" comes from the recipe's name and "Soup" from its category.
    for (const char *word : {"Lentil", "soup", "lentils", "Preparation", "Soup"})
        QVERIFY2(text.contains(QStringLiteral(">%1<").arg(QLatin1String(word))), word);
    static const QRegularExpression box(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\""));
    static const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\""));
    // Page width in points, the unit of the word boxes. On a page 595 points wide, every word must
    // lie between 50 and 545.
    const double width = page.match(text).captured(1).toDouble();
    // Larger than any real position, so the first word replaces it. If no word were found it would
    // stay, and the check after the loop would fail.
    double top = 1e9;
    for (const QRegularExpressionMatch &m : box.globalMatch(text)) {
        QVERIFY2(m.captured(1).toDouble() >= 50 && m.captured(3).toDouble() <= width - 50, qPrintable(m.captured(0)));
        top = qMin(top, m.captured(2).toDouble());
    }
    // yMin counts down from the top of the page, so the first line must start within 30 points
    // below the margin.
    QVERIFY2(top >= 50 && top < 80, qPrintable(QString::number(top)));
}

void TestRecipePrint::printTileShowsThePanelOnlyWithoutPopover()
{
    m_program = std::make_unique<test::LaunchedProgram>();
    QVERIFY(m_program->launched());
    m_program->addRecipe(QStringLiteral("Toast"));
    m_program->store().inspectRecipesList();
    m_program->app().changeViewWithTag(RecipeView::kViewTag, 0, 0);
    auto *screen = m_program->screenAs<RecipeView>();
    QVERIFY(screen);
    QVERIFY(screen->canPrint());
    // Should a page be printed after all, it would land in the temporary folder instead of on a
    // real printer.
    PrintSettings::sharedPrinter().setOutputFileName(m_output.filePath(QStringLiteral("tile.pdf")));
    // Editing is switched on first, then the attached window is opened.
    screen->editButtonActionSelector();
    screen->toggleWindow();
    QVERIFY(screen->attachedWindow());
    // Calls the tile's action directly. With the attached window open it must return without
    // asking for the print panel.
    screen->printButtonActionSelector();
    QCOMPARE(m_dialogs.panels, 0);
}

// Prints the open recipe to a PDF of the given name and returns its path without checking that the
// file was made. Names must differ between calls, or the second printout would replace the one it
// is compared with.
QString TestRecipePrint::printRecipe(RecipeView *screen, const QString &name)
{
    const QString pdf = m_output.filePath(name + QStringLiteral(".pdf"));
    QPrinter &printer = PrintSettings::sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QTest::mouseClick(screen->printTile()->button(), Qt::LeftButton);
    return pdf;
}

// A photo file that is there but holds no picture keeps the photo's place on the page, empty.
void TestRecipePrint::unreadablePhotoPrintsAnEmptyBox()
{
    m_program = std::make_unique<test::LaunchedProgram>();
    QVERIFY(m_program->launched());
    const auto recipe = m_program->addRecipe(QStringLiteral("Lentil soup"), {QStringLiteral("250 g|lentils")});
    const QString photoFile =
        m_program->dataFolder() + QStringLiteral("/Recipe-%1-%2.png").arg(recipe->deviceId()).arg(recipe->primaryKey());
    // A square of one strong colour, so that its place can be found again by colour on the
    // rendered page.
    QImage photo(200, 200, QImage::Format_RGB32);
    photo.fill(qRgb(0, 128, 0));
    QVERIFY(photo.save(photoFile));
    m_program->store().inspectRecipesList();
    m_program->app().changeViewWithTag(RecipeView::kViewTag, 0, 0);
    auto *screen = m_program->screenAs<RecipeView>();
    QVERIFY(screen);

    // Printed first as the reference: it tells where the photo lies and where the words stand
    // beside it.
    const QString readable = printRecipe(screen, QStringLiteral("readable"));
    const QImage readablePage = firstPage(readable);
    QVERIFY(!readablePage.isNull());
    // Accepts shades around the photo's (0, 128, 0), leaving room for scaling and colour rounding.
    // White paper fails on red and blue, black text on green.
    const QRect box = boundsOf(readablePage, [](QRgb pixel) {
        return qRed(pixel) < 60 && qGreen(pixel) > 90 && qGreen(pixel) < 170 && qBlue(pixel) < 60;
    });
    // If no green was found the width is 0 and this fails. The two-pixel allowance covers rounding
    // at the edges.
    QVERIFY2(box.width() > 50 && qAbs(box.width() - box.height()) <= 2,
             qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));

    QFile broken(photoFile);
    // Same file name, new content: the file still exists but holds only 13 bytes of text. The
    // screen stays open, so the second printout differs from the first by this file alone.
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a picture");
    broken.close();
    const QString unreadable = printRecipe(screen, QStringLiteral("unreadable"));
    // One panel for each of the two printouts.
    QCOMPARE(m_dialogs.panels, 2);
    const QImage unreadablePage = firstPage(unreadable);
    QVERIFY(!unreadablePage.isNull());
    QDir().mkpath(QStringLiteral(MVT_BINARY_DIR "/screenshots"));
    QVERIFY(unreadablePage.save(QStringLiteral(MVT_BINARY_DIR "/screenshots/recipe-print-unreadable-photo.png")));
    // Nothing is drawn where the photo was...
    const QRect drawn = boundsOf(unreadablePage.copy(box), [](QRgb pixel) {
        // One channel below 235 is enough to count as drawn, while nearly white pixels pass as
        // paper. The page was cropped to the photo's box, so the positions reported below count
        // from the box's corner.
        return qRed(pixel) < 235 || qGreen(pixel) < 235 || qBlue(pixel) < 235;
    });
    QVERIFY2(drawn.isEmpty(), qPrintable(QStringLiteral("drawn at %1,%2 %3 x %4 in the photo's box")
                                             .arg(drawn.x())
                                             .arg(drawn.y())
                                             .arg(drawn.width())
                                             .arg(drawn.height())));
    // ... and the text lies where it lay beside the photo.
    const QString words = wordBoxes(unreadable);
    // wordBoxes() returns an empty string when the tool fails, and two empty strings would be
    // equal. Finding a known word first rules that out.
    QVERIFY(words.contains(QStringLiteral(">lentils<")));
    QCOMPARE(words, wordBoxes(readable));
}

// The test class is declared in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestRecipePrint)
#include "test_recipeprint.moc"
