/*
 * Checks the text keys that CodeGenerator builds and decodeKey() reads back. A key is made of
 * eight-symbol groups that carry five bytes each: the time in seconds, the text, a group for the
 * remaining bytes and a checksum, with a length group at the end from 256 bytes on. Tests that
 * need a fixed time call encodeKey() directly, while the others go through GenerateKey(), which
 * uses the current time.
 */
#include "sync/CodeGenerator.h"
#include "sync/cEncoder.h"

#include <QRegularExpression>
#include <QtTest>

#include <string>

using namespace mvt;

class TestCodeGenerator : public QObject
{
    Q_OBJECT

private slots:
    void keyLength_data();
    void keyLength();
    void roundTrip_data();
    void roundTrip();
    void twoBytesForAnAccent();
    void credentialAndLinkKeys();
    void timeStampAfter2038();
    void differentSecondsDiffer();
    void tamperedKeysAreRefused_data();
    void tamperedKeysAreRefused();
};

// Repeats a to z. Each character is one byte in UTF-8, so the length asked for is also the byte
// count of the text.
static std::string bytesOf(int length)
{
    std::string bytes;
    for (int i = 0; i < length; ++i)
        bytes.push_back(static_cast<char>('a' + i % 26));
    return bytes;
}

// A key has one group for each full five bytes plus time, rest and checksum. 255 bytes give 51 + 3
// = 54 groups or 432 symbols; 256 bytes add the length group and reach 440.
void TestCodeGenerator::keyLength_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("symbols");
    QTest::addColumn<int>("carried");
    QTest::newRow("empty: time, padding rest, checksum") << 0 << 24 << 0;
    QTest::newRow("4 bytes fit the rest group") << 4 << 24 << 4;
    QTest::newRow("5 bytes: one data group and an empty rest") << 5 << 32 << 5;
    QTest::newRow("6 bytes") << 6 << 32 << 6;
    QTest::newRow("255 bytes: no length group") << 255 << 432 << 255;
    QTest::newRow("256 bytes: length group") << 256 << 440 << 256;
    QTest::newRow("longest input whose key fits") << 20459 << 32760 << 20459;
    // This length would need 4092 + 4 = 4096 groups. The result is then the key of an empty text,
    // which still decodes, so the caller sees no error.
    QTest::newRow("a key that would not fit gives the empty key") << 20460 << 24 << 0;
    QTest::newRow("40,000 bytes give the empty key") << 40000 << 24 << 0;
}

void TestCodeGenerator::keyLength()
{
    QFETCH(int, bytes);
    QFETCH(int, symbols);
    QFETCH(int, carried);
    const std::string input = bytesOf(bytes);
    const QString key = CodeGenerator::GenerateKey(QString::fromStdString(input));
    QCOMPARE(key.size(), symbols);
    static const QRegularExpression alphabet(QStringLiteral("^[a-z0-9]*$"));
    QVERIFY2(alphabet.match(key).hasMatch(), qPrintable(key.left(80)));

    const auto decoded = decodeKey(key.toStdString());
    QVERIFY(decoded.has_value());
    QCOMPARE(static_cast<int>(decoded->text.size()), carried);
    QVERIFY(decoded->text == input.substr(0, static_cast<size_t>(carried)));

    if (carried >= 256) {
        unsigned char last[5];
        QVERIFY(FromBase32(key.right(8).toLatin1().constData(), last));
        // The length is stored lowest byte first: 256 gives the bytes 0, 1, 0, 0, and the fifth
        // byte stays 0.
        QCOMPARE(last[0] | last[1] << 8 | last[2] << 16 | last[3] << 24, carried);
        QCOMPARE(int(last[4]), 0);
    }
}

void TestCodeGenerator::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("alice,secret");
    QTest::newRow("accents and symbols") << QStringLiteral("zoë,pässwörd|<&>\"'");
    QTest::newRow("non-Latin") << QStringLiteral("用户,пароль");
    QTest::newRow("every rest length") << QStringLiteral("abcdefghij");
}

void TestCodeGenerator::roundTrip()
{
    QFETCH(QString, text);
    // On the ten-letter row the cuts give lengths 10 down to 5, and so each remainder from 0 to 4
    // when divided by five.
    for (int cut = 0; cut <= 5 && cut <= text.size(); ++cut) {
        const QString part = text.left(text.size() - cut);
        const auto decoded = decodeKey(CodeGenerator::GenerateKey(part).toStdString());
        QVERIFY(decoded.has_value());
        QCOMPARE(QString::fromStdString(decoded->text), part);
    }
}

void TestCodeGenerator::twoBytesForAnAccent()
{
    // Four "é" are eight bytes: one data group and a rest of three.
    QCOMPARE(CodeGenerator::GenerateKey(QStringLiteral("éééé")).size(), 32);
    const auto decoded = decodeKey(CodeGenerator::GenerateKey(QStringLiteral("é")).toStdString());
    QVERIFY(decoded.has_value());
    QCOMPARE(decoded->text.size(), size_t(2));
    QCOMPARE(QString::fromStdString(decoded->text), QStringLiteral("é"));
}

void TestCodeGenerator::credentialAndLinkKeys()
{
    // A refused key turns into a text that none of the checks expect, so the comparison fails
    // readably and no empty optional is read.
    auto text = [](const QString &key) {
        const auto decoded = decodeKey(key.toStdString());
        return decoded ? QString::fromStdString(decoded->text) : QStringLiteral("(key refused)");
    };
    QCOMPARE(text(CodeGenerator::GenerateKey(QStringLiteral("ann"), QStringLiteral("pw,1"))),
             QStringLiteral("ann,pw,1"));
    QCOMPARE(
        text(CodeGenerator::GenerateKey(QStringLiteral("ann-b"), QStringLiteral("0a1b2c3d4e5f"), QStringLiteral("17"))),
        QStringLiteral("ann-b-0a1b2c3d4e5f-17"));
    QCOMPARE(text(CodeGenerator::GenerateKey(QStringLiteral("ann"), QStringLiteral("0a1b2c3d4e5f"),
                                             QStringLiteral("17"), QStringLiteral("pt"))),
             QStringLiteral("ann-0a1b2c3d4e5f-17-pt"));
}

void TestCodeGenerator::timeStampAfter2038()
{
    // The last two values do not fit a signed 32-bit number and would come back changed if the
    // time passed through one.
    for (const uint32_t seconds : {0u, 2147483648u, 4294967295u}) {
        const auto decoded = decodeKey(encodeKey("x", seconds));
        QVERIFY(decoded.has_value());
        QCOMPARE(decoded->seconds, seconds);
    }
    const uint32_t now = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
    const auto decoded = decodeKey(CodeGenerator::GenerateKey(QStringLiteral("x")).toStdString());
    QVERIFY(decoded.has_value());
    // The clock may tick between reading now and building the key, hence the two seconds of room.
    QVERIFY2(decoded->seconds >= now && decoded->seconds <= now + 2, qPrintable(QString::number(decoded->seconds)));
}

void TestCodeGenerator::differentSecondsDiffer()
{
    const QString first = QString::fromStdString(encodeKey("same text", 1800000000u));
    const QString second = QString::fromStdString(encodeKey("same text", 1800000001u));
    QCOMPARE(first.size(), second.size());
    QVERIFY(first.left(8) != second.left(8));
    QVERIFY(first.right(8) != second.right(8));
    // The time sits in the first group and affects the checksum in the last. The groups between
    // them carry the text alone and stay equal.
    QCOMPARE(first.mid(8, first.size() - 16), second.mid(8, second.size() - 16));
}

void TestCodeGenerator::tamperedKeysAreRefused_data()
{
    // Twelve bytes give 2 + 3 = 5 groups or 40 symbols, and the 300 bytes below give 60 + 4 = 64
    // groups or 512. The fixed time makes the keys the same on each run.
    const QString key = QString::fromStdString(encodeKey("alice,secret", 1800000000u));
    const QString longKey = QString::fromStdString(encodeKey(bytesOf(300), 1800000000u));
    QString changed = key;
    // Position 10 lies in the first data group. Choosing between two letters makes sure that the
    // symbol really changes.
    changed[10] = changed[10] == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
    QString upper = key;
    upper[3] = upper[3].toUpper();

    QTest::addColumn<QString>("key");
    QTest::newRow("empty") << QString();
    QTest::newRow("not a multiple of eight") << key.left(key.size() - 1);
    QTest::newRow("two groups only") << key.left(16);
    QTest::newRow("one symbol changed") << changed;
    QTest::newRow("a symbol outside the alphabet") << upper;
    QTest::newRow("a group dropped from the middle") << key.left(8) + key.mid(16);
    QTest::newRow("length group cut off") << longKey.left(longKey.size() - 8);
    // The length group still says 300, but the key is one group short, with 504 symbols.
    QTest::newRow("a data group cut from a long key") << longKey.left(longKey.size() - 24) + longKey.right(16);
}

void TestCodeGenerator::tamperedKeysAreRefused()
{
    QFETCH(QString, key);
    QVERIFY(!decodeKey(key.toStdString()).has_value());
}

QTEST_GUILESS_MAIN(TestCodeGenerator)
#include "test_codegenerator.moc"
