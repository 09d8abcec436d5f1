#include "ListScreenChecks.h"
#include "RecipeScreenFixture.h"
#include "Screenshots.h"
#include "recipes/CategoriesView.h"
#include "recipes/FilterView.h"
#include "recipes/RecipeListView.h"
#include "recipes/RecipeRows.h"
#include "recipes/RecipesByCategoryView.h"
#include "shell/HeaderView.h"
#include "store/Category.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace mvt;
using test::clickCell;
using test::columnTexts;

namespace {
// A recipe row has to switch to this tag, or the probe is not built and switches stays empty.
constexpr int kRecipeTag = 9;
constexpr int kNameColumn = 1;
} // namespace

// The categories screen and the recipes of one category, in the launched program's main window.
class TestCategoriesViews : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noCategoryGivesNoRows();
    void eachNameOnceOpeningItsRecipes();
    void recipeRowOpensTheRecipeWithinItsCategory();
    void backReturnsToTheCategoriesScreen();
    void keysMoveTheCurrentRowAndReturnOpensIt();
    void viewSwitchSegments_data();
    void viewSwitchSegments();

private:
    CategoriesView *openCategories();

    std::unique_ptr<test::LaunchedProgram> m_program;
};

void TestCategoriesViews::init()
{
    m_program = std::make_unique<test::LaunchedProgram>();
    QVERIFY(m_program->launched());
    // Has to follow the launch: the LaunchedProgram constructor registers the program's own
    // screens, and the probe's factories must come after them to take their place.
    m_program->probe({kRecipeTag});
}

void TestCategoriesViews::cleanup()
{
    // The assignment in init() builds the new program before it drops the old one, so without this
    // reset two programs would exist at the same time.
    m_program.reset();
}

// Gives nullptr when the switch did not lead to a CategoriesView or the window was not exposed in
// time, so callers check the result before using it.
CategoriesView *TestCategoriesViews::openCategories()
{
    m_program->app().changeViewWithTag(CategoriesView::kViewTag);
    auto *screen = m_program->screenAs<CategoriesView>();
    return screen && QTest::qWaitForWindowExposed(m_program->window()) ? screen : nullptr;
}

void TestCategoriesViews::noCategoryGivesNoRows()
{
    // A recipe without a category: the store is not empty, yet the list has no row.
    m_program->addRecipe(QStringLiteral("Plain rice"));
    CategoriesView *screen = openCategories();
    QVERIFY(screen);
    QCOMPARE(screen->model()->rowCount(), 0);
    QCOMPARE(screen->headerView()->viewLabel()->text(), Resource::Form_Categories());
}

void TestCategoriesViews::eachNameOnceOpeningItsRecipes()
{
    m_program->addRecipe(QStringLiteral("pancakes"), {}, {QStringLiteral("Breakfast")});
    m_program->addRecipe(QStringLiteral("Omelette"), {}, {QStringLiteral("Breakfast"), QStringLiteral("Quick")});
    m_program->addRecipe(QStringLiteral("Noodles"), {}, {QStringLiteral("Quick")});
    CategoriesView *screen = openCategories();
    QVERIFY(screen);
    // Four links between recipes and categories, two for each name, give only two rows.
    QCOMPARE(columnTexts(screen->model(), kNameColumn), QStringList({"Breakfast", "Quick"}));
    QCOMPARE(columnTexts(screen->model(), 0), QStringList({"", ""}));
    QCOMPARE(test::bulletAt(screen->tableView(), 0, 2), RowBullet::Go);
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("categories")));

    clickCell(screen->tableView(), 0, kNameColumn);
    auto *recipes = m_program->screenAs<RecipesByCategoryView>();
    QVERIFY(recipes);
    QVERIFY(QTest::qWaitForWindowExposed(m_program->window()));
    // Ordered by name, not by insertion: pancakes was added first but comes second. Noodles is
    // left out because it carries only Quick.
    QCOMPARE(columnTexts(recipes->model(), RecipeRows::NameColumn), QStringList({"Omelette", "pancakes"}));
    QCOMPARE(columnTexts(recipes->model(), RecipeRows::EditColumn), QStringList({"", ""}));
    QCOMPARE(recipes->headerView()->viewLabel()->text(), Resource::Form_Recipes());
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("category-recipes")));
}

void TestCategoriesViews::recipeRowOpensTheRecipeWithinItsCategory()
{
    m_program->addRecipe(QStringLiteral("b"), {}, {QStringLiteral("Soup")});
    m_program->addRecipe(QStringLiteral("a"), {}, {QStringLiteral("Soup")});
    QVERIFY(openCategories());
    // The parameter is the category's position in the list; Soup is the only category, so it is 0.
    m_program->app().changeViewWithTag(RecipesByCategoryView::kViewTag, 0);
    auto *recipes = m_program->screenAs<RecipesByCategoryView>();
    QVERIFY(recipes);
    QVERIFY(QTest::qWaitForWindowExposed(m_program->window()));
    clickCell(recipes->tableView(), 1, RecipeRows::NameColumn);
    QCOMPARE(m_program->switches.size(), 1);
    QCOMPARE(m_program->switches[0].tag, kRecipeTag);
    QCOMPARE(m_program->switches[0].origin, 2);
    // The parameter is the row in the name-ordered list: a is 0 and b is 1, although b was added
    // first. The store's recipesByCategory() list has to use the same order, which the next check
    // confirms.
    QCOMPARE(m_program->switches[0].param, 1);
    QCOMPARE(*m_program->store().recipesByCategory()->at(1)->recipeName(), QStringLiteral("b"));
}

void TestCategoriesViews::backReturnsToTheCategoriesScreen()
{
    m_program->addRecipe(QStringLiteral("a"), {}, {QStringLiteral("Soup")});
    QVERIFY(openCategories());
    m_program->app().changeViewWithTag(RecipesByCategoryView::kViewTag, 0);
    auto *recipes = m_program->screenAs<RecipesByCategoryView>();
    QVERIFY(recipes);
    QVERIFY(QTest::qWaitForWindowExposed(m_program->window()));
    QCOMPARE(recipes->backToRecListButton()->geometry(), recipes->headerView()->backButton()->geometry());
    QTest::mouseClick(recipes->backToRecListButton(), Qt::LeftButton);
    QVERIFY(m_program->screenAs<CategoriesView>());
}

// On both screens the keys that walk the list move its current row and open nothing; Return opens that row.
void TestCategoriesViews::keysMoveTheCurrentRowAndReturnOpensIt()
{
    for (const char *name : {"a", "b", "c"})
        m_program->addRecipe(QString::fromLatin1(name), {}, {QStringLiteral("Soup"), QString::fromLatin1(name)});
    CategoriesView *categories = openCategories();
    QVERIFY(categories);
    const auto names = m_program->store().categories();
    const auto soup = std::find_if(names->cbegin(), names->cend(),
                                   [](const auto &category) { return category->categoryName() == "Soup"; });
    QVERIFY(soup != names->cend());
    const int soupRow = static_cast<int>(soup - names->cbegin());
    QList<int> keys{Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_Home};
    for (int k = 0; k < soupRow; ++k)
        keys.append(Qt::Key_Down);
    test::checkKeysMoveTheCurrentRow(categories->tableView(), keys, soupRow);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_program->screen(), categories);
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("categories-current-row")));

    QTest::keyClick(categories->tableView(), Qt::Key_Return);
    auto *recipes = m_program->screenAs<RecipesByCategoryView>();
    QVERIFY(recipes);
    QCOMPARE(columnTexts(recipes->model(), kNameColumn), QStringList({"a", "b", "c"}));
    QVERIFY(QTest::qWaitForWindowExposed(m_program->window()));
    test::checkKeysMoveTheCurrentRow(recipes->tableView(), {Qt::Key_End, Qt::Key_Up}, 1);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_program->screen(), recipes);
    QVERIFY(m_program->switches.isEmpty());
    QTest::keyClick(recipes->tableView(), Qt::Key_Enter);
    QCOMPARE(m_program->switches.size(), 1);
    QCOMPARE(m_program->switches[0].tag, kRecipeTag);
    QCOMPARE(m_program->switches[0].origin, 2);
    QCOMPARE(m_program->switches[0].param, 1);
}

void TestCategoriesViews::viewSwitchSegments_data()
{
    QTest::addColumn<int>("segment");
    QTest::addColumn<int>("tag");
    QTest::newRow("All") << 0 << 1;
    QTest::newRow("Filtered") << 1 << 6;
    QTest::newRow("Categories is this screen") << 2 << 7;
}

void TestCategoriesViews::viewSwitchSegments()
{
    QFETCH(int, segment);
    QFETCH(int, tag);
    CategoriesView *screen = openCategories();
    QVERIFY(screen);
    QTest::mouseClick(screen->listViewOptions()->segment(segment), Qt::LeftButton);
    QCOMPARE(m_program->screen()->viewTag(), tag);
    // The tag alone could not tell a rebuilt categories screen from the one already open, so the
    // pointers are compared: the segment of the current screen must leave it in place.
    if (tag == CategoriesView::kViewTag)
        QCOMPARE(m_program->screen(), screen);
}

QTEST_MAIN(TestCategoriesViews)
#include "test_categoriesviews.moc"
