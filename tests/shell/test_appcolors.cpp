/*
 * Checks how AppColors::colorWithHexColorString() turns text into an opaque color: components()
 * runs once for each row of components_data() and compares the channels as bytes, and the last
 * test compares them as fractions.
 */
#include "shell/AppColors.h"

#include <QtTest>

using namespace mvt;

class TestAppColors : public QObject
{
    Q_OBJECT

private slots:
    void components_data();
    void components();
    void windowGrayIsTwoTenths();
};

void TestAppColors::components_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::newRow("no text is black") << QString() << 0 << 0 << 0;
    QTest::newRow("empty text is black") << QString("") << 0 << 0 << 0;
    QTest::newRow("window gray") << "333333" << 0x33 << 0x33 << 0x33;
    QTest::newRow("link cyan") << "8DCCCC" << 0x8D << 0xCC << 0xCC;
    QTest::newRow("lower case digits") << "8dcccc" << 0x8D << 0xCC << 0xCC;
    QTest::newRow("footer back") << "8C8E90" << 0x8C << 0x8E << 0x90;
    QTest::newRow("no digits is black") << "zz" << 0 << 0 << 0;
    // The digits read form one number, not pairs counted from the left: 12 in hexadecimal leaves
    // red and green at 0 and gives blue 0x12.
    QTest::newRow("reading stops at the first non-digit") << "12G4" << 0 << 0 << 0x12;
    QTest::newRow("a hash sign is not read") << "#FFFFFF" << 0 << 0 << 0;
    QTest::newRow("short text fills from the blue end") << "FF" << 0 << 0 << 0xFF;
    QTest::newRow("digits beyond six keep the low bytes") << "11223344" << 0x22 << 0x33 << 0x44;
    // Keeping the low bytes here would give BC, DE, F0; the expected white shows that a number too
    // large is replaced by the maximum.
    QTest::newRow("a number too large saturates") << "123456789ABCDEF0" << 0xFF << 0xFF << 0xFF;
}

void TestAppColors::components()
{
    QFETCH(QString, text);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    const QColor color = AppColors::colorWithHexColorString(text);
    QCOMPARE(color.red(), red);
    QCOMPARE(color.green(), green);
    QCOMPARE(color.blue(), blue);
    QCOMPARE(color.alphaF(), 1.0f);
}

void TestAppColors::windowGrayIsTwoTenths()
{
    const QColor gray = AppColors::colorWithHexColorString("333333");
    // 0x33 is 51, and 51 / 255 is 0.2.
    QCOMPARE(gray.redF(), 0.2f);
    QCOMPARE(gray.greenF(), 0.2f);
    QCOMPARE(gray.blueF(), 0.2f);
}

QTEST_GUILESS_MAIN(TestAppColors)
#include "test_appcolors.moc"
