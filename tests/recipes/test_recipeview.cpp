/*
 * Checks the recipe screen opened from each of its three lists and from the New tile: its layout,
 * the values it shows, stepping to the previous or next recipe, and where the back button leads.
 * Every test, and every data row, gets a freshly launched program from init(). The usual path is
 * to add recipes, have the store read its list again, and then call open() with an origin, which
 * picks the list, and an index into that list.
 */
#include "RecipeScreenFixture.h"
#include "Screenshots.h"
#include "recipes/CategoriesView.h"
#include "recipes/FilterView.h"
#include "recipes/IngredientTableModel.h"
#include "recipes/RecipeListView.h"
#include "recipes/RecipeTextView.h"
#include "recipes/RecipeView.h"
#include "shell/HeaderView.h"
#include "shell/SegmentedControl.h"
#include "store/Recipe.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace mvt;

namespace {
// A widget's frame as the layout writes it: origin at the lower left of its parent.
QRectF lowerLeftFrame(const QWidget *widget)
{
    // QRect::bottom() is y + height - 1, hence the extra 1. In a parent 494 high, a widget at y 27
    // with height 25 has bottom 51 and so a lower-left y of 494 - 51 - 1 = 442. The widget must
    // have a parent.
    const QRect g = widget->geometry();
    const int parentHeight = widget->parentWidget()->height();
    return QRectF(g.x(), parentHeight - g.bottom() - 1, g.width(), g.height());
}

// Expected frames may hold fractions while widgets sit on whole pixels, so each value may be off
// by up to 1: 296 passes for 296.4.
bool near(const QRectF &actual, const QRectF &expected)
{
    return qAbs(actual.x() - expected.x()) <= 1 && qAbs(actual.y() - expected.y()) <= 1 &&
           qAbs(actual.width() - expected.width()) <= 1 && qAbs(actual.height() - expected.height()) <= 1;
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

// The recipe screen as its three lists and the New tile open it, in the launched program's window.
class TestRecipeView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void framesAtTheMinimumWindow();
    void showsTheStoredRecipe();
    // QtTest runs a _data slot first and then calls the test of the same name once for each row it
    // added.
    void walkEnablesItsSegments_data();
    void walkEnablesItsSegments();
    void walkKeepsTheListItWasOpenedWith();
    void backGoesWhereTheRecipeCameFrom_data();
    void backGoesWhereTheRecipeCameFrom();
    void newRecipeHasNoWalkAndGoesBackToTheList();
    void indexPastTheListOpensNothing();

private:
    RecipeView *open(int origin, int index);

    std::unique_ptr<test::LaunchedProgram> m_program;
};

void TestRecipeView::init()
{
    m_program = std::make_unique<test::LaunchedProgram>();
    QVERIFY(m_program->launched());
}

void TestRecipeView::cleanup()
{
    m_program.reset();
}

// Opens the recipe at this index of the origin's list. Gives null if the current screen is not a
// recipe screen or the window is not exposed in time, so callers check the result before using it.
RecipeView *TestRecipeView::open(int origin, int index)
{
    m_program->app().changeViewWithTag(RecipeView::kViewTag, origin, index);
    auto *screen = m_program->screenAs<RecipeView>();
    return screen && QTest::qWaitForWindowExposed(m_program->window()) ? screen : nullptr;
}

void TestRecipeView::framesAtTheMinimumWindow()
{
    m_program->addRecipe(QStringLiteral("Gazpacho"), {QStringLiteral("1 kg|tomatoes"), QStringLiteral("|salt")},
                         {QStringLiteral("Soup"), QStringLiteral("Summer")});
    m_program->store().inspectRecipesList();
    RecipeView *screen = open(0, 0);
    QVERIFY(screen);
    // Checked ahead of the frames, since they hold only for this size.
    QCOMPARE(screen->recipeViewBox()->size(), QSize(800, 494));
    // Each frame is measured in the widget's own parent, so entries with different parents cannot
    // be compared with each other.
    const QList<QPair<QWidget *, QRectF>> frames = {
        {screen->inputRecipeName(), {10, 442, 550, 25}},    {screen->ingredientsTableView(), {10, 296.4, 550, 117.6}},
        {screen->prepTextView(), {10, 148.2, 550, 118.2}},  {screen->commentsTextView(), {10, 70, 550, 48.2}},
        {screen->recImageView(), {575, 279, 200, 190}},     {screen->secundaryViewBox(), {570, 30, 200, 180}},
        {screen->navOptions(), {370, 10, 126, 24}},         {screen->inputCategory(), {10, 23, 265, 22}},
        {screen->languageTextField(), {295, 23, 265, 22}},  {screen->inputEstServings(), {20, 110, 60, 23}},
        {screen->backToRecListButton(), {0, 42, 88, 41}},   {screen->editTile()->button(), {89, 42, 66, 41}},
        {screen->printTile()->button(), {357, 42, 66, 41}},
    };
    for (const auto &[widget, expected] : frames)
        QVERIFY2(
            near(lowerLeftFrame(widget), expected),
            qPrintable(widget->metaObject()->className() + QStringLiteral(" ") + describe(lowerLeftFrame(widget))));
    // These buttons stay hidden while the recipe is only being viewed. The casts give the list a
    // single element type, which the loop needs.
    for (QWidget *hidden :
         {static_cast<QWidget *>(screen->languageButton()), static_cast<QWidget *>(screen->chooseFileButton()),
          static_cast<QWidget *>(screen->toggleWindowButton())})
        QVERIFY(!hidden->isVisible());
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("recipe")));
}

void TestRecipeView::showsTheStoredRecipe()
{
    const auto recipe = m_program->addRecipe(QStringLiteral("Flan"), {QStringLiteral("4|eggs")});
    // The changes are made between loadData() and unloadData(), and the recipe is unloaded before
    // the screen opens it.
    recipe->loadData();
    recipe->setPreparation(QStringLiteral("Whisk.\nBake."));
    recipe->setEstimatedServing(6);
    recipe->setEstimatedPreparationTime(0);
    recipe->unloadData();
    m_program->store().inspectRecipesList();
    RecipeView *screen = open(0, 0);
    QVERIFY(screen);
    QCOMPARE(screen->inputRecipeName()->text(), QStringLiteral("Flan"));
    QCOMPARE(screen->prepTextView()->toPlainText(), QStringLiteral("Whisk.\nBake."));
    QCOMPARE(screen->inputEstServings()->text(), QStringLiteral("6"));
    // A preparation time of zero is shown as an empty field, unlike on the printout, which says "0
    // min."
    QCOMPARE(screen->inputEstPrepTime()->text(), QString());
    QCOMPARE(screen->inputCategory()->text(), QString());
    QCOMPARE(screen->languageTextField()->text(), QStringLiteral("English"));
    QCOMPARE(screen->ingredients()->rowCount(), 1);
    QCOMPARE(screen->ingredients()->index(0, IngredientTableModel::QuantityColumn).data().toString(),
             QStringLiteral("4"));
    // The fields cannot be typed into until editing starts.
    QVERIFY(screen->inputRecipeName()->isReadOnly());
}

void TestRecipeView::walkEnablesItsSegments_data()
{
    QTest::addColumn<int>("recipes");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    // Previous needs an index above 0, and next an index below the number of recipes less one.
    // With three recipes, index 0 allows only next, 1 allows both and 2 only previous.
    QTest::newRow("only recipe") << 1 << 0 << false << false;
    QTest::newRow("first of three") << 3 << 0 << false << true;
    QTest::newRow("middle") << 3 << 1 << true << true;
    QTest::newRow("last of three") << 3 << 2 << true << false;
}

void TestRecipeView::walkEnablesItsSegments()
{
    QFETCH(int, recipes);
    QFETCH(int, index);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    for (int k = 0; k < recipes; ++k)
        m_program->addRecipe(QStringLiteral("Recipe %1").arg(k));
    m_program->store().inspectRecipesList();
    RecipeView *screen = open(0, index);
    QVERIFY(screen);
    // Segment 0 is previous, segment 1 is next.
    QCOMPARE(screen->navOptions()->isEnabledForSegment(0), previous);
    QCOMPARE(screen->navOptions()->isEnabledForSegment(1), next);
}

void TestRecipeView::walkKeepsTheListItWasOpenedWith()
{
    for (const char *name : {"a", "b", "c"})
        m_program->addRecipe(QString::fromLatin1(name));
    m_program->store().inspectRecipesList();
    // Opens "b", the middle one of the three.
    RecipeView *screen = open(0, 1);
    QVERIFY(screen);
    // The shared list shrinks under the screen; the walk still goes through what it was opened with.
    m_program->store().removeRecipe(m_program->store().recipes()->at(2));
    // "c" has just been removed from the store, yet the walk must still reach it.
    QTest::mouseClick(screen->navOptions()->segment(1), Qt::LeftButton);
    QCOMPARE(screen->inputRecipeName()->text(), QStringLiteral("c"));
    QVERIFY(!screen->navOptions()->isEnabledForSegment(1));
    // The segment is disabled now, so the action is called directly. A step past the end must
    // leave "c" in place.
    screen->segmentAction(1);
    QCOMPARE(screen->inputRecipeName()->text(), QStringLiteral("c"));
    // Two steps back, from "c" over "b" to "a".
    QTest::mouseClick(screen->navOptions()->segment(0), Qt::LeftButton);
    QTest::mouseClick(screen->navOptions()->segment(0), Qt::LeftButton);
    QCOMPARE(screen->inputRecipeName()->text(), QStringLiteral("a"));
    QVERIFY(!screen->navOptions()->isEnabledForSegment(0));
    QVERIFY(screen->navOptions()->isEnabledForSegment(1));
}

void TestRecipeView::backGoesWhereTheRecipeCameFrom_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<int>("tag");
    // The origin numbers are 0 for all recipes, 1 for the filtered ones and 2 for those of a
    // category.
    QTest::newRow("all recipes") << 0 << RecipeListView::kViewTag;
    QTest::newRow("filtered recipes") << 1 << FilterView::kViewTag;
    QTest::newRow("a category's recipes: the categories screen") << 2 << CategoriesView::kViewTag;
}

void TestRecipeView::backGoesWhereTheRecipeCameFrom()
{
    QFETCH(int, origin);
    QFETCH(int, tag);
    m_program->addRecipe(QStringLiteral("Soup"), {}, {QStringLiteral("Warm")});
    LocalStore &store = m_program->store();
    // Fills all three lists, whichever origin the row asks for, so that index 0 exists in each.
    // The categories have to be read before the first one can be taken and its recipes listed.
    store.inspectRecipesList();
    store.filterByCategories({});
    store.inspectCategories();
    store.inspectCat(store.categories()->at(0));
    RecipeView *screen = open(origin, 0);
    QVERIFY(screen);
    QTest::mouseClick(screen->backToRecListButton(), Qt::LeftButton);
    // For origin 2 this is the screen of categories, not the list of recipes inside one.
    QCOMPARE(m_program->screen()->viewTag(), tag);
}

void TestRecipeView::newRecipeHasNoWalkAndGoesBackToTheList()
{
    // One recipe is stored already, so the walk is disabled because the recipe is new and not
    // because the list is empty.
    m_program->addRecipe(QStringLiteral("b"));
    m_program->app().changeViewWithTag(RecipeListView::kViewTag);
    auto *list = m_program->screenAs<RecipeListView>();
    QVERIFY(list);
    QTest::mouseClick(list->newTile()->button(), Qt::LeftButton);
    auto *screen = m_program->screenAs<RecipeView>();
    QVERIFY(screen);
    QVERIFY(QTest::qWaitForWindowExposed(m_program->window()));
    QCOMPARE(screen->inputRecipeName()->text(), Resource::Form_NewRecipe());
    QVERIFY(!screen->navOptions()->isEnabledForSegment(0));
    QVERIFY(!screen->navOptions()->isEnabledForSegment(1));
    QTest::mouseClick(screen->backToRecListButton(), Qt::LeftButton);
    QVERIFY(m_program->screenAs<RecipeListView>());
}

void TestRecipeView::indexPastTheListOpensNothing()
{
    m_program->addRecipe(QStringLiteral("a"));
    m_program->store().inspectRecipesList();
    // Kept to compare pointers: a refused change must leave the very same screen object in place.
    Screen *before = m_program->screen();
    // Index 5 lies past a list of one recipe. The next call has a valid index, but an origin that
    // stands for none of the lists.
    m_program->app().changeViewWithTag(RecipeView::kViewTag, 0, 5);
    m_program->app().changeViewWithTag(RecipeView::kViewTag, 7, 0);
    QCOMPARE(m_program->screen(), before);
}

QTEST_MAIN(TestRecipeView)
#include "test_recipeview.moc"
