// Times what a user waits for on the recipe screens of a large cookbook (50,000 recipes with 5
// ingredients and 2 categories each), offscreen: switching to the recipe list and to the filtered
// recipes with two ticked names, each against the store refresh it is built on, opening a recipe and
// walking to the next one; and the resident memory with the recipe list shown. The shopping-list cases
// follow (ListScreensBenchmark.cpp).
// Prints "name time_ms floor_ms ratio" (memory in MB, without a floor); each time is a median.

#include "../common/Cookbook.h"
#include "ListScreensBenchmark.h"
#include "app/AppDelegate.h"
#include "app/ScreenTable.h"
#include "recipes/RecipeView.h"
#include "shell/StartUpWindowController.h"
#include "store/DatabaseFile.h"
#include "store/LocalStore.h"
#include "store/SecretStore.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace mvt;

namespace {
// Benchmarks keep no password.
class NoSecrets : public SecretStore
{
public:
    PasswordRead readPassword(const QString &) override { return PasswordRead::missing(); }
    bool storePassword(const QString &, const QString &) override { return false; }
    bool removePassword(const QString &) override { return false; }
};

void report(const char *name, double time, double floor = -1)
{
    if (floor > 0)
        std::printf("%s %.2f %.2f %.2f\n", name, time, floor, time / floor);
    else
        std::printf("%s %.2f - -\n", name, time);
}

// A switch is over once the new screen has been laid out and painted.
void settle(AppDelegate &app)
{
    QCoreApplication::processEvents();
    if (Screen *screen = app.currentScreen())
        screen->repaint();
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    QApplication application(argc, argv);
    try {
        // The cookbook is the seed every user starts from, filled before the program opens it.
        DatabaseFile::createEditableCopyOfDatabaseIfNeeded();
        {
            Database db(DatabaseFile::databasePath());
            db.upgradeSchema();
            bench::fillCookbook(db);
        }
        NoSecrets secrets;
        AppDelegate app(secrets);
        registerScreens(app);
        if (!app.applicationDidFinishLaunching())
            return 1;
        settle(app);
        LocalStore &store = app.store();
        const QStringList twoNames{bench::categoryName(3), bench::categoryName(7)};

        std::printf("name time_ms floor_ms ratio\n");
        const double listFloor = bench::medianMs([&] { store.inspectRecipesList(); });
        const double list = bench::medianMs([&] {
            app.changeViewWithTag(0);
            settle(app);
            app.changeViewWithTag(1);
            settle(app);
        });
        const double menu = bench::medianMs([&] {
            app.changeViewWithTag(0);
            settle(app);
        });
        report("switch_to_recipe_list", list - menu, listFloor);
        const double memory = residentMegabytes();

        store.updateFilterCategories(twoNames);
        const double filterFloor = bench::medianMs([&] { store.filterByCategories(twoNames); });
        const double filter = bench::medianMs([&] {
            app.changeViewWithTag(0);
            settle(app);
            app.changeViewWithTag(6);
            settle(app);
        });
        report("switch_to_filtered_two_names", filter - menu, filterFloor);

        store.inspectRecipesList();
        int index = bench::kRecipeCount / 2;
        report("open_recipe", bench::medianMs([&] {
                   app.changeViewWithTag(RecipeView::kViewTag, 0, ++index);
                   settle(app);
               }));
        report("next_recipe", bench::medianMs([&] {
                   if (auto *recipe = qobject_cast<RecipeView *>(app.currentScreen()))
                       recipe->segmentAction(1);
                   settle(app);
               }));
        report("resident_memory_mb_recipe_list", memory);
        const bench::Settle settleApp = [&app] { settle(app); };
        bench::benchListScreens(app, settleApp, report);
        std::fflush(stdout);
        std::fprintf(stderr, "%lld recipes, %lld filtered\n", static_cast<long long>(store.recipes()->size()),
                     static_cast<long long>(store.recipesByCategories()->size()));
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
