#include "RecordingAlerts.h"
#include "Screenshots.h"
#include "StoreFixture.h"
#include "WindowTexts.h"
#include "app/CustomApplication.h"
#include "lists/ListFixture.h"
#include "lists/ShoppListView.h"
#include "lists/ShoppingListView.h"
#include "online/AccountSettings.h"
#include "recipes/IngredientTableModel.h"
#include "recipes/RecipeListView.h"
#include "recipes/RecipeRows.h"
#include "recipes/RecipeTextView.h"
#include "recipes/RecipeView.h"
#include "shell/HeaderTile.h"
#include "shell/HoverBorderButton.h"
#include "shell/MasterView.h"
#include "store/DatabaseFile.h"
#include "store/Option.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <sqlite3.h>

using namespace mvt;

namespace {

enum class Cause
{
    ReadOnly,
    DiskFull,
    Locked,
    Refused,
};

// What makes the program's writes fail, as the user meets it, made with SQLite alone: the connection
// refused all writing (a read-only file), the file held at its size (a full disk), a second
// connection holding the file (another program) past the program's busy time-out, or a rule of the
// file that refuses a new recipe, a change of a preparation and a purchase count. SQLite rolls a
// transaction back itself on a full disk, and the other causes fail at the first write, so only a
// refused row fails after earlier writes of its action, with the program alone to take them back.
class Obstacle
{
public:
    Obstacle(test::LaunchedProgram &program, Cause cause) : m_program(program), m_cause(cause) {}
    ~Obstacle() { remove(); }
    Obstacle(const Obstacle &) = delete;
    Obstacle &operator=(const Obstacle &) = delete;

    bool put()
    {
        switch (m_cause) {
        case Cause::ReadOnly:
            return m_program.exec(QStringLiteral("PRAGMA query_only = 1"));
        case Cause::DiskFull: {
            // Packed, the file has no free page: whatever needs one more page finds the disk full.
            if (!m_program.exec(QStringLiteral("VACUUM")))
                return false;
            const int pages = test::queryInt(m_program.app().database(), "PRAGMA page_count");
            return m_program.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        }
        case Cause::Locked:
            return sqlite3_open(DatabaseFile::databasePath().toUtf8().constData(), &m_holder) == SQLITE_OK &&
                   sqlite3_exec(m_holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        case Cause::Refused:
            return m_program.exec(
                QStringLiteral("CREATE TEMP TRIGGER refuseRecipe BEFORE INSERT ON main.Recipes "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                               "CREATE TEMP TRIGGER refusePreparation BEFORE UPDATE OF Preparation ON main.Recipes "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                               "CREATE TEMP TRIGGER refusePurchase BEFORE UPDATE OF TotalPurchases ON "
                               "main.ShoppingListItemHistory BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
        return false;
    }

    void remove()
    {
        switch (m_cause) {
        case Cause::ReadOnly:
            m_program.exec(QStringLiteral("PRAGMA query_only = 0"));
            break;
        case Cause::DiskFull:
            m_program.exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
            break;
        case Cause::Locked:
            if (m_holder) {
                sqlite3_exec(m_holder, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(m_holder);
                m_holder = nullptr;
            }
            break;
        case Cause::Refused:
            m_program.exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.refuseRecipe; "
                                          "DROP TRIGGER IF EXISTS temp.refusePreparation; "
                                          "DROP TRIGGER IF EXISTS temp.refusePurchase"));
            break;
        }
    }

private:
    test::LaunchedProgram &m_program;
    Cause m_cause;
    sqlite3 *m_holder = nullptr;
};

const char kReadOnlyEn[] = "The change was not saved: the database file cannot be written. Make it and its folder "
                           "writable, then try again.";
const char kReadOnlyEs[] = "El cambio no se ha guardado: no se puede escribir en el archivo de la base de datos. "
                           "Permite escribir en él y en su carpeta y vuelve a intentarlo.";
const char kReadOnlyPt[] = "A alteração não foi salva: não é possível gravar no arquivo do banco de dados. Permita a "
                           "gravação nele e em sua pasta e tente novamente.";
const char kFullPt[] = "A alteração não foi salva: o disco está cheio. Libere espaço e tente novamente.";
const char kRefusedEn[] = "Nothing was read or saved. The database reported: Error: failed to %1 with message "
                          "'refused'.";
const char kLockedEn[] = "Nothing was read or saved: another program holds the database file. Close that program, "
                         "then try again.";

} // namespace

Q_DECLARE_METATYPE(Cause)

// A write of the database that fails while the program runs, on the real screens: the alert names the
// cause in the UI language, the screen shows what is stored, nothing is half written, and the same
// action works once the cause is gone.
class TestDatabaseFailures : public QObject
{
    Q_OBJECT

private slots:
    void addOnTheRecipeList_data();
    void addOnTheRecipeList();
    void saveOfARecipe_data();
    void saveOfARecipe();
    void saveOfTheSettings();
    void tickOfAnItem_data();
    void tickOfAnItem();

private:
    // The program in that UI language, with its alerts recorded.
    static bool useLanguage(test::LaunchedProgram &program, const char *language);
    static QString sheetTexts(const test::RecordingAlerts &alerts);
};

bool TestDatabaseFailures::useLanguage(test::LaunchedProgram &program, const char *language)
{
    program.app().options()->setLanguage(QString::fromLatin1(language));
    const bool stored = program.app().updateOptions();
    program.app().changeViewWithTag(0);
    return stored;
}

QString TestDatabaseFailures::sheetTexts(const test::RecordingAlerts &alerts)
{
    QStringList texts;
    for (const auto &sheet : alerts.sheets)
        texts.append(sheet.message);
    return texts.join(QLatin1Char('|'));
}

void TestDatabaseFailures::addOnTheRecipeList_data()
{
    QTest::addColumn<Cause>("cause");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("alert");
    QTest::newRow("read-only file, Spanish") << Cause::ReadOnly << "es" << QString::fromUtf8(kReadOnlyEs);
    // The one row that waits for the busy time-out.
    QTest::newRow("held by another program, English") << Cause::Locked << "en" << QString::fromUtf8(kLockedEn);
    // The id is taken before the row is refused: the counter goes back with the row.
    QTest::newRow("refused row, English")
        << Cause::Refused << "en" << QString::fromUtf8(kRefusedEn).arg(QStringLiteral("insert into the database"));
}

void TestDatabaseFailures::addOnTheRecipeList()
{
    QFETCH(Cause, cause);
    QFETCH(QString, language);
    QFETCH(QString, alert);
    test::LaunchedProgram program;
    QVERIFY(program.launched());
    test::RecordingAlerts alerts;
    program.addRecipe(QStringLiteral("Apple pie"));
    QVERIFY(useLanguage(program, qPrintable(language)));
    const int lastId = test::queryInt(program.app().database(), "SELECT LastId FROM TableIds");
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));
    QTest::mouseClick(program.screenAs<MasterView>()->menuRecipeButton(), Qt::LeftButton);
    auto *list = program.screenAs<RecipeListView>();
    QVERIFY(list);

    Obstacle obstacle(program, cause);
    QVERIFY(obstacle.put());
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Error: ")));
    QTest::mouseClick(list->newTile()->button(), Qt::LeftButton);
    QCOMPARE(sheetTexts(alerts), alert);
    QCOMPARE(program.screenAs<RecipeListView>(), list);
    QCOMPARE(test::columnTexts(list->model(), RecipeRows::NameColumn), QStringList{"Apple pie"});
    QVERIFY(test::saveScreenshot(program.window(), QStringLiteral("database-failure-add-") + QTest::currentDataTag()));
    obstacle.remove();
    QCOMPARE(test::queryInt(program.app().database(), "SELECT COUNT(*) FROM Recipes"), 1);
    QCOMPARE(test::queryInt(program.app().database(), "SELECT LastId FROM TableIds"), lastId);

    QTest::mouseClick(list->newTile()->button(), Qt::LeftButton);
    QCOMPARE(alerts.sheets.size(), 1);
    QVERIFY(program.screenAs<RecipeView>());
    QCOMPARE(test::queryInt(program.app().database(), "SELECT COUNT(*) FROM Recipes"), 2);
}

void TestDatabaseFailures::saveOfARecipe_data()
{
    QTest::addColumn<Cause>("cause");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("alert");
    QTest::newRow("full disk, Portuguese") << Cause::DiskFull << "pt" << QString::fromUtf8(kFullPt);
    QTest::newRow("read-only file, English") << Cause::ReadOnly << "en" << QString::fromUtf8(kReadOnlyEn);
    QTest::newRow("refused preparation, English")
        << Cause::Refused << "en" << QString::fromUtf8(kRefusedEn).arg(QStringLiteral("unload"));
}

// The save is ingredients, the recipe's row and its categories: the long preparation fails last but one,
// after the ingredients were written, and takes them back with it.
void TestDatabaseFailures::saveOfARecipe()
{
    QFETCH(Cause, cause);
    QFETCH(QString, language);
    QFETCH(QString, alert);
    test::LaunchedProgram program;
    QVERIFY(program.launched());
    test::RecordingAlerts alerts;
    test::RecordingDialogs dialogs;
    program.addRecipe(QStringLiteral("Soup"), {QStringLiteral("1 l|stock")}, {QStringLiteral("Starters")});
    QVERIFY(useLanguage(program, qPrintable(language)));
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));
    QTest::mouseClick(program.screenAs<MasterView>()->menuRecipeButton(), Qt::LeftButton);
    test::clickCell(program.screenAs<RecipeListView>()->tableView(), 0, RecipeRows::NameColumn);
    auto *recipe = program.screenAs<RecipeView>();
    QVERIFY(recipe);

    QTest::mouseClick(recipe->editTile()->button(), Qt::LeftButton);
    recipe->inputRecipeName()->selectAll();
    QTest::keyClicks(recipe->inputRecipeName(), QStringLiteral("Leek soup"));
    test::typeIntoCell(recipe->ingredientsTableView(), 0, IngredientTableModel::NameColumn, QStringLiteral("water"));
    QTest::mouseClick(recipe->addIngredientButton(), Qt::LeftButton);
    test::typeIntoCell(recipe->ingredientsTableView(), 1, IngredientTableModel::NameColumn, QStringLiteral("leeks"));
    recipe->prepTextView()->setPlainText(QString(40000, QLatin1Char('x')));

    Obstacle obstacle(program, cause);
    QVERIFY(obstacle.put());
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Error: ")));
    QTest::mouseClick(recipe->saveTile()->button(), Qt::LeftButton);
    QCOMPARE(sheetTexts(alerts), alert);
    QVERIFY(!recipe->isEditing());
    QCOMPARE(recipe->inputRecipeName()->text(), QStringLiteral("Soup"));
    QCOMPARE(recipe->prepTextView()->toPlainText(), QString());
    QCOMPARE(test::columnTexts(recipe->ingredients(), IngredientTableModel::NameColumn), QStringList{"stock"});
    QCOMPARE(recipe->inputCategory()->text(), QStringLiteral("Starters"));
    QVERIFY(test::saveScreenshot(program.window(), QStringLiteral("database-failure-save-") + QTest::currentDataTag()));
    obstacle.remove();
    Database &db = program.app().database();
    QCOMPARE(
        test::queryInt(db, "SELECT COUNT(*) FROM Recipes WHERE RecipeName = 'Soup' AND IFNULL(Preparation, '') = ''"),
        1);
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM RecipeIngredients"), 1);
    QCOMPARE(test::queryInt(db, "SELECT COUNT(*) FROM RecipeIngredients WHERE IngredientName = 'stock'"), 1);

    QTest::mouseClick(recipe->editTile()->button(), Qt::LeftButton);
    recipe->inputRecipeName()->selectAll();
    QTest::keyClicks(recipe->inputRecipeName(), QStringLiteral("Leek soup"));
    recipe->prepTextView()->setPlainText(QString(40000, QLatin1Char('x')));
    QTest::mouseClick(recipe->saveTile()->button(), Qt::LeftButton);
    QCOMPARE(alerts.sheets.size(), 1);
    QVERIFY(!recipe->isEditing());
    QCOMPARE(recipe->inputRecipeName()->text(), QStringLiteral("Leek soup"));
    QCOMPARE(test::queryInt(db, "SELECT LENGTH(Preparation) FROM Recipes WHERE RecipeName = 'Leek soup'"), 40000);
}

// The screen keeps what was typed, so Save can be asked again; nothing else takes it for stored: the UI
// stays in its language and the next settings screen shows the stored account.
void TestDatabaseFailures::saveOfTheSettings()
{
    test::LaunchedProgram program;
    QVERIFY(program.launched());
    test::RecordingAlerts alerts;
    QVERIFY(useLanguage(program, "es"));
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));
    QTest::mouseClick(program.screenAs<MasterView>()->menuSettingsButton(), Qt::LeftButton);
    auto *settings = program.screenAs<AccountSettings>();
    QVERIFY(settings);
    QTest::keyClicks(settings->inputAccount(), QStringLiteral("cook"));
    QTest::keyClicks(settings->inputPassword(), QStringLiteral("secret 12"));
    settings->languageButton()->setCurrentIndex(2);

    Obstacle obstacle(program, Cause::ReadOnly);
    QVERIFY(obstacle.put());
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Error: ")));
    QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
    QCOMPARE(sheetTexts(alerts), QString::fromUtf8(kReadOnlyEs));
    QCOMPARE(program.screenAs<AccountSettings>(), settings);
    QCOMPARE(settings->inputAccount()->text(), QStringLiteral("cook"));
    QCOMPARE(program.app().appLanguage(), QStringLiteral("es"));
    QVERIFY(test::menuTitles(program.window()).contains(QStringLiteral("Archivo")));
    QVERIFY(!program.app().options()->userAccount().value_or(QString()).contains(QStringLiteral("cook")));
    QVERIFY(test::saveScreenshot(program.window(), QStringLiteral("database-failure-settings")));
    obstacle.remove();

    QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
    QCOMPARE(alerts.sheets.size(), 1);
    QCOMPARE(program.app().appLanguage(), QStringLiteral("pt"));
    QCOMPARE(test::queryInt(program.app().database(),
                            "SELECT COUNT(*) FROM Options WHERE UserAccount = 'cook' AND Language = 'pt'"),
             1);
}

void TestDatabaseFailures::tickOfAnItem_data()
{
    QTest::addColumn<Cause>("cause");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("alert");
    QTest::newRow("read-only file, Portuguese") << Cause::ReadOnly << "pt" << QString::fromUtf8(kReadOnlyPt);
    // The item's mark is written before its purchase is refused, and goes back with it.
    QTest::newRow("refused purchase count, English")
        << Cause::Refused << "en" << QString::fromUtf8(kRefusedEn).arg(QStringLiteral("unload"));
}

// A tick that cannot be stored is not shown, and the same row can be ticked again at once.
void TestDatabaseFailures::tickOfAnItem()
{
    QFETCH(Cause, cause);
    QFETCH(QString, language);
    QFETCH(QString, alert);
    test::ListProgram program;
    QVERIFY(program.launched());
    test::RecordingAlerts alerts;
    program.addList(QStringLiteral("Market"), {QStringLiteral("1|Milk"), QStringLiteral("|Bread")});
    QVERIFY(useLanguage(program, qPrintable(language)));
    program.addHistory(QStringLiteral("Milk"));
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));
    QTest::mouseClick(program.screenAs<MasterView>()->menuShoppingListButton(), Qt::LeftButton);
    test::clickCell(program.screenAs<ShoppingListView>()->tableView(), 0, ShoppingListView::ListNameColumn);
    auto *detail = program.screenAs<ShoppListView>();
    QVERIFY(detail);

    Obstacle obstacle(program, cause);
    QVERIFY(obstacle.put());
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Error: ")));
    test::clickCell(detail->itemsTableView(), 0, ShoppListView::ItemColumn);
    QCOMPARE(sheetTexts(alerts), alert);
    QCOMPARE(test::bulletAt(detail->itemsTableView(), 0, ShoppListView::CheckColumn), RowBullet::Check);
    QVERIFY(test::saveScreenshot(program.window(), QStringLiteral("database-failure-tick-") + QTest::currentDataTag()));
    obstacle.remove();
    QCOMPARE(program.storedItems(QStringLiteral("Market")), QStringList({"Milk|1|0", "Bread||0"}));
    QCOMPARE(program.number("SELECT TotalPurchases FROM ShoppingListItemHistory WHERE ItemName = 'Milk'"), 0);

    test::clickCell(detail->itemsTableView(), 0, ShoppListView::ItemColumn);
    QCOMPARE(alerts.sheets.size(), 1);
    QCOMPARE(test::bulletAt(detail->itemsTableView(), 0, ShoppListView::CheckColumn), RowBullet::CheckOn);
    QCOMPARE(program.storedItems(QStringLiteral("Market")), QStringList({"Milk|1|1", "Bread||0"}));
    QCOMPARE(program.number("SELECT TotalPurchases FROM ShoppingListItemHistory WHERE ItemName = 'Milk'"), 1);
}

int main(int argc, char **argv)
{
    CustomApplication application(argc, argv);
    TestDatabaseFailures test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_databasefailures.moc"
