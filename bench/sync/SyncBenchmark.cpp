// Times synchronizations as a user waits for them, through the synchronization screen and the engine
// at the real 0.5-second steps, against the reference web service: the first synchronization of 1,000
// recipes (5 ingredients, 2 categories and a 30 KB photo each) from one computer, the same recipes onto
// a new computer, and a run with nothing changed. Each run's floor is its number of steps times 0.5 s
// plus the time its exchanges with the service took (the service's handling of the same messages as
// the program's client measured it); the rest is what the program itself spent.
// Prints "name steps exchanges time_s exchange_s floor_s ratio".
//
//     morvantelo-bench-sync [recipes]

#include "online/SyncComputer.h"
#include "service/ServiceProcess.h"
#include "store/Statement.h"
#include "texts/Resource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

using namespace mvt;
using namespace mvt::test;

namespace {

const QString account = QStringLiteral("bench-cook");
const QString password = QStringLiteral("bench-password");
constexpr int photoBytes = 30 * 1024;

// The cookbook of the first computer, written straight into its store.
bool fillCookbook(SyncComputer &computer, int recipes)
{
    Database &db = computer.db();
    const QString device = computer.deviceId();
    bool ok = true;
    db.inTransaction([&] {
        Statement recipe(db.handle(), "INSERT INTO Recipes (RecipeId, DeviceId, RecipeName, Comments, Preparation, "
                                      "Language, EstimatedServing, EstimatedPreparationTime, EstimatedCaloriesServing, "
                                      "SharedDate, SyncVersion, ModifiedSinceSync) VALUES (?, ?, ?, 'Serve warm.', "
                                      "'Mix everything and bake for forty minutes.', 'en', 4, 40, 350, 0, 0, 1)");
        Statement ingredient(db.handle(), "INSERT INTO RecipeIngredients (IngredientId, RecipeId, DeviceId, "
                                          "IngredientName, Quantity) VALUES (?, ?, ?, ?, ?)");
        Statement category(db.handle(), "INSERT INTO RecipeCategories (CategoryId, RecipeId, DeviceId, CategoryName) "
                                        "VALUES (?, ?, ?, ?)");
        int id = 0;
        for (int r = 0; r < recipes && ok; ++r) {
            const int recipeId = ++id;
            recipe.bind(1, recipeId);
            recipe.bind(2, device);
            recipe.bind(3, QStringLiteral("Recipe %1").arg(recipeId));
            ok = recipe.run();
            recipe.reset();
            for (int i = 0; i < 5 && ok; ++i) {
                ingredient.bind(1, ++id);
                ingredient.bind(2, recipeId);
                ingredient.bind(3, device);
                ingredient.bind(4, QStringLiteral("Ingredient %1").arg(i));
                ingredient.bind(5, QStringLiteral("%1 g").arg(100 + i));
                ok = ingredient.run();
                ingredient.reset();
            }
            for (const QString &name : {QStringLiteral("Bread"), QStringLiteral("Easy")}) {
                category.bind(1, ++id);
                category.bind(2, recipeId);
                category.bind(3, device);
                category.bind(4, name);
                ok = ok && category.run();
                category.reset();
            }
            QByteArray photo(photoBytes, Qt::Uninitialized);
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(photo.data()), photoBytes / 4);
            ok = ok && computer.writePhoto(recipeId, photo);
        }
        Statement counter(db.handle(), "UPDATE TableIds SET LastId = ?");
        counter.bind(1, id);
        ok = ok && counter.run();
    });
    return ok;
}

struct Run
{
    int steps = 0;
    int exchanges = 0;
    double seconds = 0;
    double exchangeSeconds = 0;
};

// One synchronization of everything through the screen, its steps counted and its exchanges timed.
Run synchronize(SyncComputer &computer, RecordingAlerts &alerts)
{
    Run run;
    SynchronizerV2 &engine = computer.app().syncEngine();
    engine.setTransport([&](const QString &message) {
        QElapsedTimer exchange;
        exchange.start();
        WSResponse response = engine.postToService(message);
        run.exchangeSeconds += static_cast<double>(exchange.nsecsElapsed()) / 1e9;
        ++run.exchanges;
        return response;
    });
    SyncOptionsView *screen = computer.openSyncScreen();
    const QMetaObject::Connection counting =
        QObject::connect(screen, &SyncOptionsView::stepStarted, [&run] { ++run.steps; });
    QElapsedTimer wall;
    wall.start();
    const QString ending = computer.synchronize(0, alerts, 3600 * 1000);
    run.seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    QObject::disconnect(counting);
    engine.setTransport({});
    if (ending != Resource::Form_SynchronizationCompleted())
        qFatal("the synchronization ended with \"%s\"", qPrintable(ending));
    return run;
}

void print(const char *name, const Run &run)
{
    const double floor = run.steps * SyncOptionsView::kStepInterval / 1000.0 + run.exchangeSeconds;
    std::printf("%-28s %6d %9d %9.1f %10.1f %8.1f %6.3f\n", name, run.steps, run.exchanges, run.seconds,
                run.exchangeSeconds, floor, run.seconds / floor);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int recipes = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir dir;
    ServiceProcess service(dir.filePath(QStringLiteral("service.sqlite")));
    if (!service.start() || service.addAccount(account, password) != 0)
        qFatal("the reference service could not be started");
    Resource::setLanguage(QStringLiteral("en"));
    SyncOptionsView::setStepInterval(SyncOptionsView::kStepInterval);
    RecordingAlerts alerts;

    SyncComputer first(QStringLiteral("A1A1A1A1A1A1"));
    SyncComputer second(QStringLiteral("B2B2B2B2B2B2"));
    if (!first.launch(account, password) || !second.launch(account, password) || !fillCookbook(first, recipes))
        qFatal("the computers could not be set up");

    std::printf("%-28s %6s %9s %9s %10s %8s %6s\n", "name", "steps", "exchanges", "time_s", "exchange_s", "floor_s",
                "ratio");
    print("first sync, one computer", synchronize(first, alerts));
    print("onto a new computer", synchronize(second, alerts));
    print("nothing changed", synchronize(first, alerts));
    if (second.records() != first.records())
        qFatal("the two computers do not hold the same recipes");
    service.terminate();
    return 0;
}
