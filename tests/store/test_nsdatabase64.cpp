/*
 * Pins down Base64 encoding and decoding with tables of small inputs, then sends a longer byte
 * sequence through both. The encoder can break lines at a given length. The decoder is lenient
 * about foreign ASCII symbols but strict about padding.
 */
#include "store/NSDataBase64.h"

#include <QtTest>

using namespace mvt;

class TestNSDataBase64 : public QObject
{
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void roundTrip();
};

void TestNSDataBase64::encode_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QByteArray() << 0 << QString();
    QTest::newRow("one byte, two =") << QByteArray("M") << 0 << "TQ==";
    QTest::newRow("two bytes, one =") << QByteArray("Ma") << 0 << "TWE=";
    QTest::newRow("three bytes") << QByteArray("Man") << 0 << "TWFu";
    QTest::newRow("both extra characters") << QByteArray("\xfb\xff\xbf") << 0 << "+/+/";
    QTest::newRow("break after each 8") << QByteArray("abcdefghijklmnop") << 8 << "YWJjZGVm\nZ2hpamts\nbW5vcA==\n";
    // Breaks fall only between groups of four: after 4 characters the line is still under 6, after
    // 8 it is not, so the result equals that for 8. A full last line also gets a break; a short
    // one does not.
    QTest::newRow("line length not a multiple of four")
        << QByteArray("abcdefghijklmnop") << 6 << "YWJjZGVm\nZ2hpamts\nbW5vcA==\n";
    QTest::newRow("last line short") << QByteArray("abcdefg") << 8 << "YWJjZGVm\nZw==";
}

void TestNSDataBase64::encode()
{
    QFETCH(QByteArray, data);
    QFETCH(int, lineLength);
    QTEST(NSDataBase64::getBase64StringWithLineLength(data, lineLength), "expected");
    // Line length 0 means no breaks, so both functions have to agree.
    if (lineLength == 0)
        QTEST(NSDataBase64::getBase64String(data), "expected");
}

void TestNSDataBase64::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain") << "TWFu" << QByteArray("Man");
    QTest::newRow("line break and spaces inside") << "TW\nF u\r\nTWE=" << QByteArray("ManMa");
    QTest::newRow("two characters without == give nothing") << "TWFuTW" << QByteArray("Man");
    QTest::newRow("two characters with == give one byte") << "TWFuTQ==" << QByteArray("ManM");
    QTest::newRow("three characters with = give two bytes") << "TWE=" << QByteArray("Ma");
    QTest::newRow("three characters without = give nothing") << "TWE" << QByteArray();
    QTest::newRow("= ends decoding") << "TWFu=TWFu" << QByteArray("Man");
    // One character carries only 6 bits, too few for a byte.
    QTest::newRow("one character and = gives nothing") << "TWFuT=" << QByteArray("Man");
    // One character outside ASCII voids the whole text, including the complete group before it.
    QTest::newRow("not plain ASCII gives nothing") << "TWFué" << QByteArray();
    QTest::newRow("other symbols skipped") << "T*W-F.u" << QByteArray("Man");
}

void TestNSDataBase64::decode()
{
    QFETCH(QString, text);
    QTEST(NSDataBase64::dataFromBase64(text), "expected");
}

void TestNSDataBase64::roundTrip()
{
    QByteArray bytes;
    // 37 is odd, so each run of 256 steps yields all byte values. The length 1000 leaves one byte
    // over after 333 groups, which brings padding in as well.
    for (int i = 0; i < 1000; ++i)
        bytes.append(static_cast<char>((i * 37) & 0xff));
    for (int lineLength : {0, 4, 64, 76})
        QCOMPARE(NSDataBase64::dataFromBase64(NSDataBase64::getBase64StringWithLineLength(bytes, lineLength)), bytes);
}

QTEST_GUILESS_MAIN(TestNSDataBase64)
#include "test_nsdatabase64.moc"
