/*
 * Opens a recipe through the list as a user would and tries to change its fields with the
 * keyboard, the menu items and the clipboard, first outside edit mode and then inside it. The init
 * step builds a program holding one recipe and puts a known text on the clipboard, and each test
 * starts from that state. Fields are looked up by a short key from the data table, so one test
 * body covers line edits and multi-line texts alike. What counts at the end is both the text on
 * screen and the name read straight from the database.
 */
#include "ListScreenChecks.h"
#include "RecipeScreenFixture.h"
#include "Screenshots.h"
#include "recipes/RecipeListView.h"
#include "recipes/RecipeRows.h"
#include "recipes/RecipeTextView.h"
#include "recipes/RecipeView.h"
#include "shell/HoverBorderButton.h"
#include "shell/MasterView.h"
#include "store/Statement.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

using namespace mvt;

namespace {

QString shownText(const QWidget *widget)
{
    // Multi-line fields and line edits have no common text getter, hence the two casts. The widget
    // must be one of the two kinds, since the second cast is used without a check.
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget))
        return text->toPlainText();
    return qobject_cast<const QLineEdit *>(widget)->text();
}

QWidget *fieldNamed(RecipeView *screen, const QString &name)
{
    if (name == QLatin1String("name"))
        return screen->inputRecipeName();
    if (name == QLatin1String("servings"))
        return screen->inputEstServings();
    if (name == QLatin1String("categories"))
        return screen->inputCategory();
    if (name == QLatin1String("preparation"))
        return screen->prepTextView();
    // Every other key lands here, so a misspelt key in the data table would test the comments
    // field.
    return screen->commentsTextView();
}

// A click as the mouse gives it, the pointer moving a pixel between press and release.
void clickInto(QWidget *widget)
{
    QWidget *target = widget;
    // A QPlainTextEdit receives its mouse events on the viewport, not on the widget itself.
    if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
        target = text->viewport();
    const QPoint point(12, target->height() / 2);
    QTest::mousePress(target, Qt::LeftButton, {}, point);
    QTest::mouseMove(target, point + QPoint(1, 0));
    QTest::mouseRelease(target, Qt::LeftButton, {}, point + QPoint(1, 0));
}

} // namespace

// The recipe screen shows its recipe in read-only fields until Edit: they may be copied from, but
// neither the keys nor the menu bar's edit items change them, and Save stores only what was edited.
class TestReadOnlyFields : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void shownRecipeTakesNoPasteCutOrDelete_data();
    void shownRecipeTakesNoPasteCutOrDelete();
    void editModeTakesThePaste();

private:
    RecipeView *openFromTheList();
    QString storedName();

    std::unique_ptr<test::LaunchedProgram> m_program;
};

void TestReadOnlyFields::init()
{
    m_program = std::make_unique<test::LaunchedProgram>();
    QVERIFY(m_program->launched());
    const auto recipe = m_program->addRecipe(QStringLiteral("Lentil soup"), {QStringLiteral("200 g|lentils")},
                                             {QStringLiteral("Soup")});
    recipe->loadData();
    recipe->setPreparation(QStringLiteral("Simmer for an hour."));
    recipe->setRecipeComments(QStringLiteral("Better the next day."));
    recipe->setEstimatedServing(4);
    recipe->unloadData();
    // This text differs from all the values stored above, so a paste that got through would show
    // up in any field.
    QApplication::clipboard()->setText(QStringLiteral("Pasted text"));
}

void TestReadOnlyFields::cleanup()
{
    m_program.reset();
}

// Walks from the main menu to the list and clicks its first row. The window must be active first,
// because the tests depend on keyboard focus. A null result means a step failed, and callers check
// for it.
RecipeView *TestReadOnlyFields::openFromTheList()
{
    if (!QTest::qWaitForWindowActive(m_program->window()))
        return nullptr;
    QTest::mouseClick(m_program->screenAs<MasterView>()->menuRecipeButton(), Qt::LeftButton);
    auto *list = m_program->screenAs<RecipeListView>();
    if (!list)
        return nullptr;
    test::clickCell(list->tableView(), 0, RecipeRows::NameColumn);
    return m_program->screenAs<RecipeView>();
}

QString TestReadOnlyFields::storedName()
{
    // Takes the first row without a filter, which is enough with the single recipe that init adds.
    Statement query(m_program->app().database().handle(), "SELECT RecipeName FROM Recipes");
    return query.next() ? query.columnText(0) : QString();
}

void TestReadOnlyFields::shownRecipeTakesNoPasteCutOrDelete_data()
{
    // The first column is a key for fieldNamed, the second the text that field must show for the
    // recipe from init; the 4 servings, for instance, appear as the text "4".
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    QTest::newRow("name") << "name"
                          << "Lentil soup";
    QTest::newRow("servings") << "servings"
                              << "4";
    QTest::newRow("categories") << "categories"
                                << "Soup";
    QTest::newRow("preparation") << "preparation"
                                 << "Simmer for an hour.";
    QTest::newRow("comments") << "comments"
                              << "Better the next day.";
}

void TestReadOnlyFields::shownRecipeTakesNoPasteCutOrDelete()
{
    QFETCH(QString, field);
    QFETCH(QString, shown);
    RecipeView *screen = openFromTheList();
    QVERIFY(screen);
    QWidget *widget = fieldNamed(screen, field);
    clickInto(widget);
    QTRY_VERIFY(widget->hasFocus());
    // hasFocus() also holds when a focus proxy has the focus, so the keys are sent to the widget
    // Qt reports.
    QWidget *focus = QApplication::focusWidget();

    QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(shownText(widget), shown);
    // Everything is selected first so that cut, delete and backspace would each have something to
    // remove. The selection also serves the copy below.
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(focus, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(focus, Qt::Key_Delete);
    QTest::keyClick(focus, Qt::Key_Backspace);
    QCOMPARE(shownText(widget), shown);

    // Copy still takes the text out.
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), shown);
    // The copy replaced the clipboard with the field's own text. Pasting that over the selection
    // would go unnoticed, for example "4" over "4", so the distinct text is put back before the
    // menu items are tried.
    QApplication::clipboard()->setText(QStringLiteral("Pasted text"));

    QMenuBar *bar = m_program->window()->menuBar();
    auto *paste = bar->findChild<QAction *>(QStringLiteral("paste"));
    auto *cut = bar->findChild<QAction *>(QStringLiteral("cut"));
    QVERIFY(!paste->isEnabled());
    QVERIFY(!cut->isEnabled());
    QVERIFY(bar->findChild<QAction *>(QStringLiteral("copy"))->isEnabled());
    QVERIFY(bar->findChild<QAction *>(QStringLiteral("selectAll"))->isEnabled());
    // Even when triggered directly, the two disabled items must leave the field as it was.
    paste->trigger();
    cut->trigger();
    QCOMPARE(shownText(widget), shown);

    // Entering edit mode and saving at once would write out anything that had slipped into the
    // field, so the stored name is checked after it.
    QTest::mouseClick(screen->editTile()->button(), Qt::LeftButton);
    QTest::mouseClick(screen->saveTile()->button(), Qt::LeftButton);
    QVERIFY(!screen->isEditing());
    QCOMPARE(storedName(), QStringLiteral("Lentil soup"));
    QCOMPARE(shownText(widget), shown);
}

// Edit turns the same field into one that takes the paste, by key as by menu, and Save keeps it.
void TestReadOnlyFields::editModeTakesThePaste()
{
    RecipeView *screen = openFromTheList();
    QVERIFY(screen);
    // The field is clicked while still read-only, so the test covers one that already had the
    // focus when Edit was pressed.
    clickInto(screen->inputRecipeName());
    QTRY_VERIFY(screen->inputRecipeName()->hasFocus());
    QTest::mouseClick(screen->editTile()->button(), Qt::LeftButton);
    QVERIFY(screen->isEditing());
    clickInto(screen->inputRecipeName());
    QTRY_VERIFY(screen->inputRecipeName()->hasFocus());
    // With the old name selected the paste replaces it; otherwise the result would mix "Lentil
    // soup" with the pasted text.
    QTest::keyClick(screen->inputRecipeName(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(screen->inputRecipeName(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(screen->inputRecipeName()->text(), QStringLiteral("Pasted text"));
    QVERIFY(m_program->window()->menuBar()->findChild<QAction *>(QStringLiteral("paste"))->isEnabled());
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("recipe-name-pasted-in-edit-mode")));
    QTest::mouseClick(screen->saveTile()->button(), Qt::LeftButton);
    QVERIFY(!screen->isEditing());
    QCOMPARE(storedName(), QStringLiteral("Pasted text"));
}

QTEST_MAIN(TestReadOnlyFields)
#include "test_readonlyfields.moc"
