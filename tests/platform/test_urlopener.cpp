/*
 * Checks that UrlOpener::current() is the desktop opener by default, gives way to an installed
 * recorder, and is the desktop opener again once nullptr is installed.
 */
#include "platform/DesktopUrlOpener.h"
#include "platform/RecordingUrlOpener.h"
#include "platform/UrlOpener.h"

#include <QtTest>

using namespace mvt;

class TestUrlOpener : public QObject
{
    Q_OBJECT

private slots:
    void installedOpenerTakesTheUrlsUntilRemoved();
};

void TestUrlOpener::installedOpenerTakesTheUrlsUntilRemoved()
{
    QVERIFY2(dynamic_cast<DesktopUrlOpener *>(&UrlOpener::current()), "the desktop opens pages by default");
    test::RecordingUrlOpener recorder;
    UrlOpener::setCurrent(&recorder);
    const QUrl page(QStringLiteral("http://127.0.0.1:8733/terms?lang=es"));
    QVERIFY(UrlOpener::current().openUrl(page));
    QCOMPARE(recorder.opened, QList<QUrl>{page});
    // The recorder is a local variable, so it has to be uninstalled before it goes out of scope.
    UrlOpener::setCurrent(nullptr);
    QVERIFY(dynamic_cast<DesktopUrlOpener *>(&UrlOpener::current()));
}

QTEST_GUILESS_MAIN(TestUrlOpener)
#include "test_urlopener.moc"
