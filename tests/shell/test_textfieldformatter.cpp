/*
 * Checks a validator that caps the length of a line edit's text, first by calling it directly and
 * then through typing, pasting and insert() on a real QLineEdit. The field hands the validator the
 * whole text an edit would produce, and on Invalid it goes back to the text it had. That is why
 * typing stops at the limit one character at a time, while an overlong paste is dropped in one
 * piece. Lengths are counted in UTF-16 code units, as QString counts them.
 */
#include "shell/CustomTextFieldFormatter.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

using namespace mvt;

class TestTextFieldFormatter : public QObject
{
    Q_OBJECT

private slots:
    void defaultLimitIsFour();
    void proposedLengths_data();
    void proposedLengths();
    void typingStopsAtTheLimit_data();
    void typingStopsAtTheLimit();
    void deletingAndRetypingWorks();
    void overlongPasteIsRefusedWhole_data();
    void overlongPasteIsRefusedWhole();
    void characterOutsideTheBasicPlaneCountsTwo();
    void oneFormatterServesSeveralFields();
};

// The tests that build a formatter from the field alone rely on this default of 4.
void TestTextFieldFormatter::defaultLimitIsFour()
{
    CustomTextFieldFormatter formatter;
    QCOMPARE(formatter.maximumLength(), 4);
    formatter.setMaximumLength(70);
    QCOMPARE(formatter.maximumLength(), 70);
}

void TestTextFieldFormatter::proposedLengths_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<bool>("valid");
    // Empty text must be valid, or the user could not clear a field.
    QTest::newRow("empty") << 4 << QString() << true;
    QTest::newRow("exactly the limit") << 4 << QStringLiteral("1234") << true;
    QTest::newRow("one over") << 4 << QStringLiteral("12345") << false;
    QTest::newRow("hundred") << 100 << QString(100, QLatin1Char('a')) << true;
    QTest::newRow("hundred and one") << 100 << QString(101, QLatin1Char('a')) << false;
    QTest::newRow("accents are one unit each") << 4 << QStringLiteral("ñáçõ") << true;
    // The emoji is a surrogate pair and takes two units: 2 + 2 = 4 just fits, while 3 + 2 = 5 in
    // the next row does not.
    QTest::newRow("emoji and two letters") << 4 << QStringLiteral("ab\U0001F373") << true;
    QTest::newRow("emoji and three letters") << 4 << QStringLiteral("abc\U0001F373") << false;
}

void TestTextFieldFormatter::proposedLengths()
{
    QFETCH(int, limit);
    QFETCH(QString, proposed);
    QFETCH(bool, valid);
    CustomTextFieldFormatter formatter(limit, nullptr);
    QCOMPARE(formatter.isPartialStringValid(proposed), valid);
    int position = 0;
    // A text within the limit is Acceptable rather than Intermediate, since QLineEdit withholds
    // editingFinished while its input is merely Intermediate.
    QCOMPARE(formatter.validate(proposed, position), valid ? QValidator::Acceptable : QValidator::Invalid);
}

void TestTextFieldFormatter::typingStopsAtTheLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("fifth digit refused") << 4 << QStringLiteral("12345") << QStringLiteral("1234");
    QTest::newRow("many digits") << 4 << QStringLiteral("9876543") << QStringLiteral("9876");
    QTest::newRow("name of 100") << 100 << QString(105, QLatin1Char('x')) << QString(100, QLatin1Char('x'));
}

void TestTextFieldFormatter::typingStopsAtTheLimit()
{
    QFETCH(int, limit);
    QFETCH(QString, typed);
    QLineEdit field;
    // The formatter gets the field as its parent but lives on the stack, so it is declared after
    // the field: it is destroyed first and leaves the field's child list before the field deletes
    // its children.
    CustomTextFieldFormatter formatter(limit, &field);
    field.setValidator(&formatter);
    QTest::keyClicks(&field, typed);
    QTEST(field.text(), "kept");
    // The field keeps Qt's default maxLength. With the limit set there instead, QLineEdit would
    // cut an overlong paste to size rather than refuse it.
    QCOMPARE(field.maxLength(), 32767);
}

void TestTextFieldFormatter::deletingAndRetypingWorks()
{
    QLineEdit field;
    CustomTextFieldFormatter formatter(&field);
    field.setValidator(&formatter);
    QTest::keyClicks(&field, QStringLiteral("1234"));
    QTest::keyClick(&field, Qt::Key_5);
    QCOMPARE(field.text(), QStringLiteral("1234"));
    // The refused 5 must leave text and cursor alone, so that Backspace removes the 4 and the 9
    // takes its place.
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_9);
    QCOMPARE(field.text(), QStringLiteral("1239"));
}

void TestTextFieldFormatter::overlongPasteIsRefusedWhole_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::newRow("120 into a name of 100")
        << 100 << QStringLiteral("Milk") << QString(120, QLatin1Char('p')) << QStringLiteral("Milk");
    // "Milk" is 4 units long, so 96 more reach exactly 100 and the 97 of the next row make 101.
    QTest::newRow("paste that just fits") << 100 << QStringLiteral("Milk") << QString(96, QLatin1Char('p'))
                                          << QStringLiteral("Milk") + QString(96, QLatin1Char('p'));
    QTest::newRow("one over after the existing text")
        << 100 << QStringLiteral("Milk") << QString(97, QLatin1Char('p')) << QStringLiteral("Milk");
    QTest::newRow("estimate of four") << 4 << QStringLiteral("12") << QStringLiteral("345") << QStringLiteral("12");
    QTest::newRow("estimate that fits") << 4 << QStringLiteral("12") << QStringLiteral("34") << QStringLiteral("1234");
}

void TestTextFieldFormatter::overlongPasteIsRefusedWhole()
{
    QFETCH(int, limit);
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QLineEdit field;
    CustomTextFieldFormatter formatter(limit, &field);
    field.setValidator(&formatter);
    field.setText(before);
    field.setFocus();
    // Puts the cursor at the end with nothing selected, so the paste adds to the text instead of
    // replacing it.
    field.end(false);

    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    QTEST(field.text(), "after");

    // The same through the edit action itself.
    field.setText(before);
    field.end(false);
    field.paste();
    QTEST(field.text(), "after");
}

void TestTextFieldFormatter::characterOutsideTheBasicPlaneCountsTwo()
{
    QLineEdit field;
    CustomTextFieldFormatter formatter(&field);
    field.setValidator(&formatter);
    QTest::keyClicks(&field, QStringLiteral("ab"));
    // insert() brings both halves of the surrogate pair in as one edit; the field is then full at
    // 2 + 2 units although it shows three characters.
    field.insert(QStringLiteral("\U0001F373"));
    QCOMPARE(field.text(), QStringLiteral("ab\U0001F373"));
    QTest::keyClick(&field, Qt::Key_C);
    QCOMPARE(field.text(), QStringLiteral("ab\U0001F373"));

    field.setText(QStringLiteral("abc"));
    field.end(false);
    field.insert(QStringLiteral("\U0001F373"));
    QCOMPARE(field.text(), QStringLiteral("abc"));
}

void TestTextFieldFormatter::oneFormatterServesSeveralFields()
{
    // One validator can be shared because it judges only the text it is handed: the digits in
    // servings use up none of the room in minutes. Declared first, it outlives both fields.
    CustomTextFieldFormatter formatter(4, nullptr);
    QLineEdit servings, minutes;
    servings.setValidator(&formatter);
    minutes.setValidator(&formatter);
    QTest::keyClicks(&servings, QStringLiteral("123456"));
    QTest::keyClicks(&minutes, QStringLiteral("45"));
    QCOMPARE(servings.text(), QStringLiteral("1234"));
    QCOMPARE(minutes.text(), QStringLiteral("45"));
}

QTEST_MAIN(TestTextFieldFormatter)
#include "test_textfieldformatter.moc"
