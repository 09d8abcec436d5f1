#include "FileModes.h"
#include "platform/MacAddress.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace mvt;

using Interfaces = QList<QPair<QString, QString>>;

class TestMacAddress : public QObject
{
    Q_OBJECT

private slots:
    void machineIdGivesKeyedIdentifier();
    void unusableMachineIdFallsBackToInterface_data();
    void unusableMachineIdFallsBackToInterface();
    void interfaceChoice_data();
    void interfaceChoice();
    void randomIdentifierIsKeptInDataFolder();
    void damagedKeptIdentifierIsReplaced();
    void keptIdentifierIsTheOwnersAlone_data();
    void keptIdentifierIsTheOwnersAlone();
    void unwritableDataFolderStillGivesIdentifier();

private:
    static void writeFile(const QString &path, const QByteArray &content);
    static QString makeInterfaces(const QTemporaryDir &dir, const Interfaces &interfaces);
};

// Creates missing parent folders first. QVERIFY returns without a value, so it needs a void
// function like this one; on failure it marks the test as failed but leaves only this helper, and
// the caller runs on.
void TestMacAddress::writeFile(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Builds the layout of /sys/class/net: the pair eth0 and 00:11:22:33:44:55 becomes
// net/eth0/address, holding the address and a line end. The folders are made in list order, which
// lets a row create them out of name order.
QString TestMacAddress::makeInterfaces(const QTemporaryDir &dir, const Interfaces &interfaces)
{
    const QString folder = dir.filePath(QStringLiteral("net"));
    QDir().mkpath(folder);
    for (const auto &[name, address] : interfaces)
        writeFile(folder + "/" + name + "/address", address.toLatin1() + "\n");
    return folder;
}

static bool isIdentifier(const QString &text)
{
    return QRegularExpression(QStringLiteral("^[0-9a-f]{12}$")).match(text).hasMatch();
}

void TestMacAddress::machineIdGivesKeyedIdentifier()
{
    QTemporaryDir dir;
    const QByteArray machineId = "0123456789abcdef0123456789abcdef";
    writeFile(dir.filePath("machine-id"), machineId + "\n");
    writeFile(dir.filePath("other-id"), "fedcba9876543210fedcba9876543210\n");
    // A usable interface is there on purpose: were it preferred to the machine id, the result
    // would be 001122334455.
    const QString net = makeInterfaces(dir, {{"eth0", "00:11:22:33:44:55"}});

    const QString id = MacAddress(dir.filePath("machine-id"), net, dir.filePath("data")).getMacAddress();
    QVERIFY2(isIdentifier(id), qPrintable(id));
    // Catches an identifier merely cut out of the machine id, such as its first twelve digits,
    // 0123456789ab.
    QVERIFY2(!QString::fromLatin1(machineId).contains(id), "the raw machine id must not show through");
    // Pinned: records made on this computer carry it, so another key or digest would orphan them.
    QCOMPARE(id, QStringLiteral("bd8da216bbb3"));
    QCOMPARE(MacAddress(dir.filePath("machine-id"), net, dir.filePath("data")).getMacAddress(), id);
    const QString other = MacAddress(dir.filePath("other-id"), net, dir.filePath("data")).getMacAddress();
    QVERIFY(isIdentifier(other));
    QVERIFY(other != id);
    QVERIFY2(!QFile::exists(dir.filePath("data/device-id")), "nothing is written while a machine id exists");
}

void TestMacAddress::unusableMachineIdFallsBackToInterface_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("no file") << false << QByteArray();
    QTest::newRow("empty file") << true << QByteArray();
    QTest::newRow("blank lines") << true << QByteArray("\n\n");
    // systemd puts this word in the file until the first boot has set up a real id, so it would be
    // the same on many computers.
    QTest::newRow("not yet set up") << true << QByteArray("uninitialized\n");
}

void TestMacAddress::unusableMachineIdFallsBackToInterface()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    if (present)
        writeFile(dir.filePath("machine-id"), content);
    // The mixed case shows that letters are lowered and colons dropped: 00:1A:2b:3C:4d:5E has to
    // become 001a2b3c4d5e.
    const QString net = makeInterfaces(dir, {{"eth0", "00:1A:2b:3C:4d:5E"}});
    QCOMPARE(MacAddress(dir.filePath("machine-id"), net, dir.filePath("data")).getMacAddress(),
             QStringLiteral("001a2b3c4d5e"));
}

void TestMacAddress::interfaceChoice_data()
{
    QTest::addColumn<Interfaces>("interfaces");
    QTest::addColumn<QString>("expected");
    // wlan0 is created first, but enp3s0 sorts before it. A folder lists its entries in no fixed
    // order, so without sorting the identifier could change between starts.
    QTest::newRow("first by name, not by creation")
        << Interfaces{{"wlan0", "00:00:00:00:00:0b"}, {"enp3s0", "00:00:00:00:00:0a"}} << "00000000000a";
    QTest::newRow("loopback skipped") << Interfaces{{"lo", "00:00:00:00:00:00"}, {"wlp2s0", "a4:c3:f0:11:22:33"}}
                                      << "a4c3f0112233";
    // dummy0 sorts before eth0, so it has to be refused for its address and does not just lose by
    // name. The loopback and docker0 rows are built the same way.
    QTest::newRow("all-zero virtual skipped")
        << Interfaces{{"dummy0", "00:00:00:00:00:00"}, {"eth0", "10:20:30:40:50:60"}} << "102030405060";
    // The first byte, 02, has the bit 0x02 set, which marks an address given out by software; such
    // an address can change. In 10 that bit is clear.
    QTest::newRow("locally administered skipped")
        << Interfaces{{"docker0", "02:42:ac:11:00:02"}, {"eth0", "10:20:30:40:50:60"}} << "102030405060";
    // An empty address, one of 20 bytes instead of 6, and plain text. zeth sorts last, so it is
    // chosen only if all three before it are refused.
    QTest::newRow("no Ethernet address skipped")
        << Interfaces{{"tun0", ""},
                      {"ib0", "80:00:02:08:fe:80:00:00:00:00:00:00:00:02:c9:03:00:0e:ab:cd"},
                      {"wwan0", "garbage"},
                      {"zeth", "10:20:30:40:50:61"}}
        << "102030405061";
}

void TestMacAddress::interfaceChoice()
{
    QFETCH(Interfaces, interfaces);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString net = makeInterfaces(dir, interfaces);
    QCOMPARE(MacAddress(dir.filePath("none"), net, dir.filePath("data")).getMacAddress(), expected);
}

void TestMacAddress::randomIdentifierIsKeptInDataFolder()
{
    QTemporaryDir dir;
    const QString net = makeInterfaces(dir, {{"lo", "00:00:00:00:00:00"}});
    // Neither this folder nor its parent exists yet, so keeping the identifier includes creating
    // both.
    const QString data = dir.filePath("data/Morvantelo");
    const QString first = MacAddress(dir.filePath("none"), net, data).getMacAddress();
    QVERIFY2(isIdentifier(first), qPrintable(first));
    QCOMPARE(MacAddress(dir.filePath("none"), net, data).getMacAddress(), first);
    // A missing interface folder has to count as one without a usable interface, and lead to the
    // same kept value.
    QCOMPARE(MacAddress(dir.filePath("none"), dir.filePath("no-net"), data).getMacAddress(), first);

    QTemporaryDir otherComputer;
    // Only the data folder differs here, so an identifier worked out from the other paths would
    // come out equal and fail.
    QVERIFY(MacAddress(dir.filePath("none"), net, otherComputer.path()).getMacAddress() != first);
}

void TestMacAddress::damagedKeptIdentifierIsReplaced()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("data/device-id"), "not an id");
    const QString id = MacAddress(dir.filePath("none"), dir.filePath("no-net"), dir.filePath("data")).getMacAddress();
    QVERIFY2(isIdentifier(id), qPrintable(id));
    // The second reading shows that the replacement was written back; a value made anew at each
    // start would differ here.
    QCOMPARE(MacAddress(dir.filePath("none"), dir.filePath("no-net"), dir.filePath("data")).getMacAddress(), id);
}

void TestMacAddress::keptIdentifierIsTheOwnersAlone_data()
{
    QTest::addColumn<QByteArray>("earlierFile");
    QTest::newRow("first kept") << QByteArray();
    QTest::newRow("replacing a damaged file readable by all") << QByteArray("not an id");
}

// The identifier file is readable by its owner only, as the database beside it is.
void TestMacAddress::keptIdentifierIsTheOwnersAlone()
{
    QFETCH(QByteArray, earlierFile);
    const test::UsualUmask umask;
    QTemporaryDir dir;
    const QString kept = dir.filePath("data/device-id");
    if (!earlierFile.isEmpty()) {
        writeFile(kept, earlierFile);
        QCOMPARE(test::fileMode(kept), QStringLiteral("644"));
    }
    const QString id = MacAddress(dir.filePath("none"), dir.filePath("no-net"), dir.filePath("data")).getMacAddress();
    QVERIFY2(isIdentifier(id), qPrintable(id));
    QCOMPARE(test::fileMode(kept), QStringLiteral("600"));
}

void TestMacAddress::unwritableDataFolderStillGivesIdentifier()
{
    QTemporaryDir dir;
    // A regular file where the data folder's parent should be: nothing can be created under it.
    writeFile(dir.filePath("blocked"), "x");
    // Set before the call that logs it. Qt Test also fails the test if an announced message never
    // comes, so the warning is required and not just tolerated.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("device identifier could not be kept"));
    const QString id =
        MacAddress(dir.filePath("none"), dir.filePath("no-net"), dir.filePath("blocked/data")).getMacAddress();
    QVERIFY2(isIdentifier(id), qPrintable(id));
}

QTEST_GUILESS_MAIN(TestMacAddress)
#include "test_macaddress.moc"
