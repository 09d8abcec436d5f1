/*
 * Runs data tables against the escaping of text for a URL and for XML. Qt Test calls each slot
 * ending in _data first, then the slot without that ending once per row, and QFETCH reads the
 * columns by name and type. An XML row holds one input and two expectations, because element
 * content and attribute values differ over quotes.
 */
#include "sync/Formatters.h"

#include <QtTest>

using namespace mvt;

class TestFormatters : public QObject
{
    Q_OBJECT

private slots:
    void url_data();
    void url();
    void xml_data();
    void xml();
};

void TestFormatters::url_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("field separators, space, accent, percent, hash")
        << QStringLiteral("a&b;c/d+e f é 100%#") << QStringLiteral("a%26b%3Bc%2Fd%2Be%20f%20%C3%A9%20100%25%23");
    // Together with the row above, this fixes the border: ? : @ = $ and the comma stay, while & ;
    // / + and # are escaped although a URL may hold them.
    QTest::newRow("characters a URL holds stay")
        << QStringLiteral("Az09-_.~!*'()?:@=$,") << QStringLiteral("Az09-_.~!*'()?:@=$,");
    QTest::newRow("characters a URL may not hold")
        << QStringLiteral("<>\"{}|\\^`[]") << QStringLiteral("%3C%3E%22%7B%7D%7C%5C%5E%60%5B%5D");
    QTest::newRow("controls and line breaks") << QStringLiteral("a\nb\tc") << QStringLiteral("a%0Ab%09c");
    // A QString holds this character as two UTF-16 halves. They have to be joined before
    // conversion to UTF-8 to give the four bytes F0 9F 98 80.
    QTest::newRow("four-byte character") << QStringLiteral("😀") << QStringLiteral("%F0%9F%98%80");
    QTest::newRow("empty") << QString() << QString();
}

void TestFormatters::url()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Formatters::formatStringForURL(text), expected);
}

void TestFormatters::xml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("attribute");
    QTest::newRow("markup characters") << QStringLiteral("a & <b> c") << QStringLiteral("a &amp; &lt;b&gt; c")
                                       << QStringLiteral("a &amp; &lt;b&gt; c");
    QTest::newRow("entity text is escaped again")
        << QStringLiteral("&lt;") << QStringLiteral("&amp;lt;") << QStringLiteral("&amp;lt;");
    QTest::newRow("quotes only in attributes") << QStringLiteral("O'Hara \"x\"") << QStringLiteral("O'Hara \"x\"")
                                               << QStringLiteral("O&apos;Hara &quot;x&quot;");
    // U+2028 and U+0085 count as newlines here. Trimming stops at the first other character, so
    // the space after \r\n and the one before the last \n survive.
    QTest::newRow("newlines at the ends go, inside stay")
        << QString(QStringLiteral("\r\n a\nb \n") + QChar(0x2028) + QChar(0x0085)) << QStringLiteral(" a\nb ")
        << QStringLiteral(" a\nb ");
    QTest::newRow("spaces at the ends stay")
        << QStringLiteral("  x  ") << QStringLiteral("  x  ") << QStringLiteral("  x  ");
    // QCOMPARE takes a null and an empty QString as equal, so either may come back.
    QTest::newRow("only newlines") << QStringLiteral("\n\n") << QString() << QString();
}

void TestFormatters::xml()
{
    QFETCH(QString, text);
    QFETCH(QString, content);
    QFETCH(QString, attribute);
    QCOMPARE(Formatters::formatStringForXmlTagContent(text), content);
    QCOMPARE(Formatters::formatStringForXmlAttribute(text), attribute);
}

QTEST_GUILESS_MAIN(TestFormatters)
#include "test_formatters.moc"
