/*
 * Drives the real main window through one recipe's whole life: from the main menu to the list, a
 * new recipe with ingredients, category and photo, saving, reopening, printing and deletion. It is
 * a single long test, so each step relies on the state left by the one before. Screens are
 * replaced on the way, and the list and recipe pointers are fetched again after each change. At
 * the end it checks that the photo file and the rows belonging to the recipe are gone too.
 */
#include "AnsweringPrintPanel.h"
#include "ListScreenChecks.h"
#include "RecipeScreenFixture.h"
#include "RecordingDialogs.h"
#include "Screenshots.h"
#include "StoreFixture.h"
#include "recipes/IngredientTableModel.h"
#include "recipes/RecipeListView.h"
#include "recipes/RecipeRows.h"
#include "recipes/RecipeView.h"
#include "shell/HoverBorderButton.h"
#include "shell/MasterView.h"
#include "shell/MenuDialogs.h"
#include "shell/PrintSettings.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace mvt;

// One road through the real main window, clicked as a user does: a recipe is made, kept, found,
// printed and deleted.
class TestRecipesRoad : public QObject
{
    Q_OBJECT

private slots:
    void newRecipeFromTheMainMenuToItsDeletion();
};

void TestRecipesRoad::newRecipeFromTheMainMenuToItsDeletion()
{
    // Declared first and so destroyed last, after the dialog objects that the program uses.
    test::LaunchedProgram program;
    QVERIFY(program.launched());
    test::RecordingDialogs dialogs;
    test::AnsweringPrintPanel printPanel;
    MenuDialogs::setInstance(&printPanel);
    QTemporaryDir files;
    // Neither square nor 200 pixels wide, so the 200 x 200 photo checked after saving must have
    // been resized.
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(QColor(0xE3, 0x9B, 0x3A));
    // The answer given when the file chooser is opened further down.
    dialogs.chosenFile = files.filePath(QStringLiteral("soup.png"));
    QVERIFY(picture.save(dialogs.chosenFile));
    // The two names sort on either side of "Leek soup", which puts the new recipe in row 1.
    program.addRecipe(QStringLiteral("Apple pie"));
    program.addRecipe(QStringLiteral("Risotto"));
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));

    QTest::mouseClick(program.screenAs<MasterView>()->menuRecipeButton(), Qt::LeftButton);
    auto *list = program.screenAs<RecipeListView>();
    QVERIFY(list);
    QTest::mouseClick(list->newTile()->button(), Qt::LeftButton);
    auto *recipe = program.screenAs<RecipeView>();
    QVERIFY(recipe);
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));

    QTest::mouseClick(recipe->editTile()->button(), Qt::LeftButton);
    // A new recipe already carries a name, and selecting it makes the typed text replace it
    // instead of joining it.
    recipe->inputRecipeName()->selectAll();
    QTest::keyClicks(recipe->inputRecipeName(), QStringLiteral("Leek soup"));
    // One click for each row: the two rows must exist before their cells are typed into. The
    // second is left without a quantity.
    QTest::mouseClick(recipe->addIngredientButton(), Qt::LeftButton);
    QTest::mouseClick(recipe->addIngredientButton(), Qt::LeftButton);
    test::typeIntoCell(recipe->ingredientsTableView(), 0, IngredientTableModel::QuantityColumn, QStringLiteral("3"));
    test::typeIntoCell(recipe->ingredientsTableView(), 0, IngredientTableModel::NameColumn, QStringLiteral("leeks"));
    test::typeIntoCell(recipe->ingredientsTableView(), 1, IngredientTableModel::NameColumn, QStringLiteral("stock"));
    QTest::mouseClick(recipe->inputCategory(), Qt::LeftButton);
    QTest::keyClicks(recipe->inputCategory(), QStringLiteral("Soup"));
    QTest::mouseClick(recipe->addNewCatButton(), Qt::LeftButton);
    QTest::mouseClick(recipe->chooseFileButton(), Qt::LeftButton);
    QVERIFY(test::saveScreenshot(program.window(), QStringLiteral("road-recipe-edited")));
    QTest::mouseClick(recipe->saveTile()->button(), Qt::LeftButton);
    // Any message shown since the start would appear here, and the joined texts say which one it
    // was.
    QVERIFY2(dialogs.alerts.isEmpty(), qPrintable(dialogs.alerts.join(QLatin1Char('|'))));
    QVERIFY(!recipe->isEditing());
    QCOMPARE(recipe->inputCategory()->text(), QStringLiteral("Soup"));
    // The path is kept because it is needed again after the recipe has been deleted.
    const QString photo =
        program.dataFolder() +
        QStringLiteral("/Recipe-%1-%2.png").arg(recipe->recipe()->deviceId()).arg(recipe->recipe()->primaryKey());
    // A missing or unreadable file would give a null image of size 0 x 0, so this also proves that
    // the photo was written.
    QCOMPARE(QImage(photo).size(), QSize(200, 200));

    QTest::mouseClick(recipe->backToRecListButton(), Qt::LeftButton);
    // The earlier pointer belongs to a screen that has been left, so the list is fetched anew.
    list = program.screenAs<RecipeListView>();
    QVERIFY(list);
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));
    QCOMPARE(test::columnTexts(list->model(), RecipeRows::NameColumn),
             QStringList({"Apple pie", "Leek soup", "Risotto"}));

    test::clickCell(list->tableView(), 1, RecipeRows::NameColumn);
    recipe = program.screenAs<RecipeView>();
    QVERIFY(recipe);
    QCOMPARE(recipe->inputRecipeName()->text(), QStringLiteral("Leek soup"));
    // The ingredient without a quantity was kept as well.
    QCOMPARE(recipe->ingredients()->rowCount(), 2);
    const QString pdf = files.filePath(QStringLiteral("leek soup.pdf"));
    // Must come before the click on the print tile, which prints at once to whatever the shared
    // printer is set to.
    PrintSettings::sharedPrinter().setOutputFormat(QPrinter::PdfFormat);
    PrintSettings::sharedPrinter().setOutputFileName(pdf);
    QTest::mouseClick(recipe->printTile()->button(), Qt::LeftButton);
    QProcess text;
    // Without -bbox the tool gives plain text, so quantity and name can be looked for together as
    // "3 leeks".
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains(QStringLiteral("Leek soup")) && printed.contains(QStringLiteral("3 leeks")),
             qPrintable(printed));

    QTest::mouseClick(recipe->backToRecListButton(), Qt::LeftButton);
    list = program.screenAs<RecipeListView>();
    QVERIFY(list);
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));
    // Deleting takes three clicks: the Delete tile, then the row's edit cell, then its action
    // cell. Row 1 is still "Leek soup".
    QTest::mouseClick(list->deleteTile()->button(), Qt::LeftButton);
    test::clickCell(list->tableView(), 1, RecipeRows::EditColumn);
    test::clickCell(list->tableView(), 1, RecipeRows::ActionColumn);
    QCOMPARE(test::columnTexts(list->model(), RecipeRows::NameColumn), QStringList({"Apple pie", "Risotto"}));
    QVERIFY(!QFile::exists(photo));
    Database &db = program.app().database();
    // Counting the whole table works because the other two recipes were added with a name only, so
    // every row here came from the deleted one.
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM RecipeIngredients"), 0);
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM RecipeCategories"), 0);
    QTest::mouseClick(list->doneTile()->button(), Qt::LeftButton);
    QVERIFY(!list->isEditing());
    // The panel is a local object about to be destroyed, so its pointer is withdrawn first.
    MenuDialogs::setInstance(nullptr);
}

QTEST_MAIN(TestRecipesRoad)
#include "test_recipesroad.moc"
