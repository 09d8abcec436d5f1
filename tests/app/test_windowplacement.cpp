#include "MemorySecretStore.h"
#include "app/AppDelegate.h"
#include "shell/StartUpWindowController.h"
#include "texts/Resource.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <cstdio>

using namespace mvt;

namespace {

const char *const kPlaceArgument = "--place-main-window";

QJsonObject rectObject(const QRect &rect)
{
    return {{"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()}, {"height", rect.height()}};
}

QRect objectRect(const QJsonValue &value)
{
    const QJsonObject rect = value.toObject();
    return QRect(rect["x"].toInt(), rect["y"].toInt(), rect["width"].toInt(), rect["height"].toInt());
}

// The child: launches the program on the screen its environment gives and prints, in logical
// coordinates, the screen's available area, the window's frame (title bar included) and its menu bar.
int placeMainWindow(int argc, char **argv)
{
    QApplication application(argc, argv);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    Resource::setLanguage(QStringLiteral("en"));
    test::MemorySecretStore secrets;
    AppDelegate delegate(secrets);
    if (!delegate.applicationDidFinishLaunching())
        return 2;
    QMainWindow *window = delegate.startUpWindow()->mainWindow();
    if (!QTest::qWaitForWindowExposed(window))
        return 3;
    QCoreApplication::processEvents();
    const QMenuBar *menu = window->menuBar();
    const QJsonObject placed{
        {"available", rectObject(window->screen()->availableGeometry())},
        {"frame", rectObject(window->frameGeometry())},
        {"menu", rectObject(QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size()))},
    };
    std::printf("%s\n", QJsonDocument(placed).toJson(QJsonDocument::Compact).constData());
    return 0;
}

} // namespace

// Where the main window first appears, on virtual screens of the offscreen platform smaller and larger
// than the window, with and without a scale factor. Each placement runs in a child process of this
// test, since a process has one set of screens; the platform gives its windows a frame, as a window
// manager does.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void startsWithItsTitleAndMenuBarsOnTheScreen_data();
    void startsWithItsTitleAndMenuBarsOnTheScreen();
};

void TestWindowPlacement::startsWithItsTitleAndMenuBarsOnTheScreen_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QString>("scale");
    QTest::newRow("scale 2 on 1024 x 600: larger both ways") << QRect(0, 0, 1024, 600) << "2";
    QTest::newRow("scale 1 on 1024 x 600: taller") << QRect(0, 0, 1024, 600) << "1";
    QTest::newRow("scale 1.5 on 1366 x 768: taller") << QRect(0, 0, 1366, 768) << "1.5";
    QTest::newRow("scale 1 on 640 x 480: larger both ways") << QRect(0, 0, 640, 480) << "1";
    QTest::newRow("scale 2 on a screen away from the origin") << QRect(400, 300, 1024, 600) << "2";
    QTest::newRow("scale 1 on 1920 x 1080: smaller, centred") << QRect(0, 0, 1920, 1080) << "1";
}

void TestWindowPlacement::startsWithItsTitleAndMenuBarsOnTheScreen()
{
    QFETCH(QRect, screen);
    QFETCH(QString, scale);
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QJsonObject screenObject{
        {"name", "small"},           {"x", screen.x()},  {"y", screen.y()},      {"width", screen.width()},
        {"height", screen.height()}, {"logicalDpi", 96}, {"logicalBaseDpi", 96}, {"dpr", 1}};
    file.write(
        QJsonDocument(QJsonObject{{"windowFrameMargins", true}, {"screens", QJsonArray{screenObject}}}).toJson());
    file.close();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kPlaceArgument)});
    QVERIFY(child.waitForFinished(30000));
    QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
    const QJsonObject placed = QJsonDocument::fromJson(child.readAllStandardOutput()).object();
    const QRect available = objectRect(placed["available"]);
    const QRect frame = objectRect(placed["frame"]);
    const QRect menu = objectRect(placed["menu"]);
    QVERIFY2(!available.isEmpty() && !frame.isEmpty() && !menu.isEmpty(), qPrintable(QJsonDocument(placed).toJson()));
    const QString where = QStringLiteral("available %1,%2 %3x%4; frame %5,%6 %7x%8")
                              .arg(available.x())
                              .arg(available.y())
                              .arg(available.width())
                              .arg(available.height())
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height());

    // The title bar lies between the frame's top and the menu bar.
    QVERIFY2(available.contains(frame.topLeft()), qPrintable(where));
    QVERIFY2(available.contains(menu.topLeft()) && available.contains(menu.bottomLeft()), qPrintable(where));
    // On each axis the window is centred where it fits and starts at the area's edge where it does not.
    const auto checkAxis = [](int areaStart, int areaLength, int start, int length) {
        if (length > areaLength)
            return start == areaStart;
        const int centreOffset = 2 * (start - areaStart) + length - areaLength;
        return start >= areaStart && start + length <= areaStart + areaLength && qAbs(centreOffset) <= 2 * 8;
    };
    QVERIFY2(checkAxis(available.x(), available.width(), frame.x(), frame.width()), qPrintable(where));
    QVERIFY2(checkAxis(available.y(), available.height(), frame.y(), frame.height()), qPrintable(where));
}

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], kPlaceArgument) == 0)
        return placeMainWindow(argc, argv);
    QCoreApplication application(argc, argv);
    TestWindowPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_windowplacement.moc"
