/*
 * Checks how the service address is read from the environment variable MORVANTELO_SERVICE_URL and
 * how a service number turns into a URL, an operation name and a data key. The variable belongs to
 * the whole process, so the tests set or unset it before they call the class, and cleanup removes
 * it after each row. The expectations rely on a change of the variable showing in the next call.
 */
#include "sync/MorvanteloWebServices.h"

#include <QtTest>

using namespace mvt;

class TestMorvanteloWebServices : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void host_data();
    void host();
    void endpoints_data();
    void endpoints();
};

void TestMorvanteloWebServices::cleanup()
{
    qunsetenv("MORVANTELO_SERVICE_URL");
}

void TestMorvanteloWebServices::host_data()
{
    // An unset variable and a blank one are different states of the environment, which the value
    // column alone could not express.
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unset: the service on this computer") << false << QString() << "http://127.0.0.1:8733";
    QTest::newRow("blank: the service on this computer") << true << " \t"
                                                         << "http://127.0.0.1:8733";
    QTest::newRow("taken as given") << true << "https://sync.example.com:9000"
                                    << "https://sync.example.com:9000";
    // Blanks have to go before the slashes: the value ends in "// ", and its slashes are at the
    // end only once the space is gone.
    QTest::newRow("spaces and closing slashes dropped") << true << " https://sync.example.com/base// "
                                                        << "https://sync.example.com/base";
}

void TestMorvanteloWebServices::host()
{
    QFETCH(bool, set);
    QFETCH(QString, value);
    if (set)
        qputenv("MORVANTELO_SERVICE_URL", value.toUtf8());
    else
        qunsetenv("MORVANTELO_SERVICE_URL");
    QTEST(MorvanteloWebServices::serviceHost(), "expected");
    QFETCH(QString, expected);
    QCOMPARE(MorvanteloWebServices::serviceBaseUrl(), expected + QStringLiteral("/services/"));
}

void TestMorvanteloWebServices::endpoints_data()
{
    QTest::addColumn<int>("service");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("dataKey");
    QTest::newRow("synchronization") << MorvanteloWebServices::syncService << "https://h/services/syncservice.asmx"
                                     << "Synchronize"
                                     << "syncData";
    QTest::newRow("sharing") << MorvanteloWebServices::shareService << "https://h/services/shareservice.asmx"
                             << "ShareRecipe"
                             << "recipeData";
    QTest::newRow("update check") << MorvanteloWebServices::updaterService << "https://h/services/updaterservice.asmx"
                                  << "CheckForUpdates"
                                  << "updaterData";
    // The number 3 matches none of the three services: the URL stops at the base, and both names
    // are empty.
    QTest::newRow("unknown number names no method") << 3 << "https://h/services/"
                                                    << ""
                                                    << "";
}

void TestMorvanteloWebServices::endpoints()
{
    QFETCH(int, service);
    // The closing slash is deliberate: it must be dropped before /services/ is added, or the URLs
    // would hold a double slash.
    qputenv("MORVANTELO_SERVICE_URL", "https://h/");
    QTEST(MorvanteloWebServices::getUrl(service), "url");
    QTEST(MorvanteloWebServices::getOperation(service), "operation");
    QTEST(MorvanteloWebServices::getDataKeyName(service), "dataKey");
}

QTEST_GUILESS_MAIN(TestMorvanteloWebServices)
#include "test_morvantelowebservices.moc"
