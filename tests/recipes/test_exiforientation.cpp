#include "recipes/ExifOrientation.h"

#include <QtEndian>
#include <QtTest>

using namespace mvt;

namespace {
struct Entry
{
    quint16 tag;
    quint16 type;
    quint32 count;
    quint32 value;
};

// A TIFF structure with one directory at the offset; entryCount, when given, is what the directory
// claims to hold whatever follows.
QByteArray tiff(bool bigEndian, const QList<Entry> &entries, quint32 directory = 8, int entryCount = -1,
                quint16 magic = 42)
{
    QByteArray bytes;
    const auto put16 = [&](quint16 value) {
        const quint16 ordered = bigEndian ? qToBigEndian(value) : qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char *>(&ordered), 2);
    };
    const auto put32 = [&](quint32 value) {
        const quint32 ordered = bigEndian ? qToBigEndian(value) : qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char *>(&ordered), 4);
    };
    bytes.append(bigEndian ? "MM" : "II");
    put16(magic);
    put32(directory);
    put16(static_cast<quint16>(entryCount < 0 ? entries.size() : entryCount));
    for (const Entry &entry : entries) {
        put16(entry.tag);
        put16(entry.type);
        put32(entry.count);
        // A SHORT value sits in the first two bytes of the value field.
        if (entry.type == 3) {
            put16(static_cast<quint16>(entry.value));
            put16(0);
        } else {
            put32(entry.value);
        }
    }
    put32(0);
    return bytes;
}

const Entry width{0x0100, 4, 1, 4000};
Entry orientation(quint32 value)
{
    return {0x0112, 3, 1, value};
}
} // namespace

// Only the Orientation tag of the first directory counts; anything malformed on the way turns nothing.
class TestExifOrientation : public QObject
{
    Q_OBJECT

private slots:
    void orientationTag_data();
    void orientationTag();
};

void TestExifOrientation::orientationTag_data()
{
    QTest::addColumn<QByteArray>("exif");
    QTest::addColumn<int>("turn");
    const int none = QImageIOHandler::TransformationNone;

    QTest::newRow("Intel order, 6") << tiff(false, {orientation(6)}) << int(QImageIOHandler::TransformationRotate90);
    QTest::newRow("Motorola order, 8") << tiff(true, {orientation(8)}) << int(QImageIOHandler::TransformationRotate270);
    QTest::newRow("after another tag, 5")
        << tiff(true, {width, orientation(5)}) << int(QImageIOHandler::TransformationFlipAndRotate90);
    QTest::newRow("1 turns nothing") << tiff(false, {orientation(1)}) << none;
    QTest::newRow("no orientation tag") << tiff(false, {width}) << none;
    QTest::newRow("nothing") << QByteArray() << none;
    QTest::newRow("byte order alone") << QByteArray("MM") << none;
    QTest::newRow("mixed byte order") << tiff(false, {orientation(6)}).replace(0, 2, "IM") << none;
    QTest::newRow("not TIFF's 42") << tiff(false, {orientation(6)}, 8, -1, 43) << none;
    QTest::newRow("directory past the end") << tiff(false, {orientation(6)}, 4000) << none;
    QTest::newRow("directory near 4 GB") << tiff(true, {orientation(6)}, 0xFFFFFFF8u) << none;
    QTest::newRow("more entries than held") << tiff(false, {width}, 8, 65535) << none;
    QTest::newRow("entry cut short") << tiff(false, {orientation(6)}).left(17) << none;
    QTest::newRow("value as LONG") << tiff(false, {{0x0112, 4, 1, 6}}) << none;
    QTest::newRow("two values") << tiff(false, {{0x0112, 3, 2, 6}}) << none;
    QTest::newRow("0") << tiff(true, {orientation(0)}) << none;
    QTest::newRow("9") << tiff(true, {orientation(9)}) << none;
}

void TestExifOrientation::orientationTag()
{
    QFETCH(QByteArray, exif);
    QFETCH(int, turn);
    QCOMPARE(int(ExifOrientation::fromTiff(exif)), turn);
}

QTEST_MAIN(TestExifOrientation)
#include "test_exiforientation.moc"
