/*
 * Checks the page a shopping list prints as in three ways: by calling the page builder with plain
 * values, by asking the list screen of a launched program for its HTML, and by reading the text
 * back out of a PDF. The expected pages are put together from the constants at the top, so a
 * change of layout is entered there once. Each test and data row gets its own program, while the
 * printer and the output folder are shared, so a printed file has to be removed between tests.
 * Reading the PDF needs the pdftotext command.
 */
#include "AnsweringPrintPanel.h"
#include "ListFixture.h"
#include "Screenshots.h"
#include "lists/ListPrintHtml.h"
#include "lists/ShoppListView.h"
#include "shell/MenuDialogs.h"
#include "shell/PrintSettings.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace mvt;

namespace {
// Pages are compared character for character, so spaces and quote marks count. The %1 takes a name
// that is already escaped, and the inner items table is left open for kItemsEnd to close.
const QString kHead = QStringLiteral("<table border='0'><tr><td colspan='2' align='center' valign='top'>"
                                     "<font size='3'>%1</font></td></tr><tr><td colspan='2'>&nbsp;</td></tr>"
                                     "<tr><td width='150px' align='left' valign='top'><font size='2'>Items</font>"
                                     "</td><td width='600px' valign='top'><table width='100%' border='0'>");
const QString kItem = QStringLiteral("<tr><td width='350px' align='left'><font size='2'>%1</font></td></tr>");
const QString kItemsEnd = QStringLiteral("</table></td></tr>");
// Expected only when the list has comments, after the items and before the spacer.
const QString kComments = QStringLiteral("<tr><td width='150px' align='left'><font size='2'>Comments</font></td></tr>"
                                         "<tr><td colspan='2' align='left'><p><font size='2'>%1</font></p></td></tr>"
                                         "<tr><td>&nbsp;</td></tr>");
// The data rows expect this for lists of none, one and four items, and not for five.
const QString kSpacer = QStringLiteral("<tr><td height='100px' >&nbsp;</td></tr>");
const QString kEnd = QStringLiteral("</table>");

// Puts the texts in as they are, so callers pass markup characters already written as entities.
QString items(const QStringList &texts)
{
    QString html;
    for (const QString &text : texts)
        html += kItem.arg(text);
    return html;
}
} // namespace

// The page a list prints as, and its printing through the shared routine.
class TestListPrint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // QtTest finds this by its _data suffix and runs listHtml once for each row, with init and
    // cleanup around every run.
    void listHtml_data();
    void listHtml();
    void screenPrintsItsRowsAsShown();
    void printTileMakesAPdf();
    void printWaitsWhileAPopoverIsOpen();

private:
    ShoppListView *openMarket(const QStringList &items, const QString &comments);
    QString pdfText();

    std::unique_ptr<test::ListProgram> m_program;
    // MenuDialogs holds the address of this member from init to cleanup, so it has to outlive each
    // program.
    test::AnsweringPrintPanel m_dialogs;
    QTemporaryDir m_folder;
};

void TestListPrint::init()
{
    // cleanup has emptied the pointer by now. Assigning over a live program would build the second
    // before the first is destroyed.
    m_program = std::make_unique<test::ListProgram>();
    QVERIFY(m_program->launched());
    // A fresh value starts the panel count again, because the tests compare it with exact numbers.
    m_dialogs = test::AnsweringPrintPanel();
    MenuDialogs::setInstance(&m_dialogs);
    QPrinter &printer = PrintSettings::sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_folder.filePath(QStringLiteral("list.pdf")));
    // A PDF left by an earlier test could satisfy the text checks, or break the test that expects
    // no file.
    QFile::remove(printer.outputFileName());
}

void TestListPrint::cleanup()
{
    MenuDialogs::setInstance(nullptr);
    m_program.reset();
}

ShoppListView *TestListPrint::openMarket(const QStringList &items, const QString &comments)
{
    m_program->addList(QStringLiteral("Market"), items);
    // There is no WHERE, so each stored list gets the comments; only Market has been added here.
    // It runs before the view changes, so the screen opens on a list that already has them.
    if (!m_program->exec(QStringLiteral("UPDATE ShoppingLists SET Comments = '%1'").arg(comments)))
        return nullptr;
    m_program->app().changeViewWithTag(ShoppListView::kViewTag, m_program->listIndex(QStringLiteral("Market")));
    return m_program->screenAs<ShoppListView>();
}

QString TestListPrint::pdfText()
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), PrintSettings::sharedPrinter().outputFileName(), QStringLiteral("-")});
    // If the tool can't start or takes over 30 seconds the result is empty, so a check for
    // expected text fails instead of hanging.
    return tool.waitForFinished(30000) ? QString::fromUtf8(tool.readAllStandardOutput()) : QString();
}

void TestListPrint::listHtml_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("itemTexts");
    QTest::addColumn<QString>("comments");
    QTest::addColumn<QString>("html");
    const QStringList four{"A", "B", "C", "D"};
    // Four items and five items fix both sides of the edge at which the spacer disappears. The
    // plus signs bind tighter than the stream operator, so each sum fills one column.
    QTest::newRow("four items get the spacer")
        << "Market" << four << "" << kHead.arg("Market") + items(four) + kItemsEnd + kSpacer + kEnd;
    const QStringList five{"A", "B", "C", "D", "E"};
    QTest::newRow("five items do not") << "Market" << five << ""
                                       << kHead.arg("Market") + items(five) + kItemsEnd + kEnd;
    QTest::newRow("comments of two lines") << "Market" << QStringList({"Milk (2 l)"}) << "Before noon\nCash & card"
                                           << kHead.arg("Market") + items({"Milk (2 l)"}) + kItemsEnd +
                                                  kComments.arg("Before noon<br>Cash &amp; card") + kSpacer + kEnd;
    QTest::newRow("a cleared list") << "Market" << QStringList() << ""
                                    << kHead.arg("Market") + kItemsEnd + kSpacer + kEnd;
    QTest::newRow("markup characters as they are")
        << "Fish & <chips>" << QStringList({"a<b> & c"}) << ""
        << kHead.arg("Fish &amp; &lt;chips&gt;") + items({"a&lt;b&gt; &amp; c"}) + kItemsEnd + kSpacer + kEnd;
}

void TestListPrint::listHtml()
{
    QFETCH(QString, name);
    QFETCH(QStringList, itemTexts);
    QFETCH(QString, comments);
    QFETCH(QString, html);
    QString commentsHtml = comments;
    commentsHtml.replace(QLatin1String("&"), QLatin1String("&amp;"))
        .replace(QLatin1String("\n"), QLatin1String("<br>"));
    // Name and items go in raw and must come out escaped, while the comments are handed over in
    // both forms, raw and as HTML.
    QCOMPARE(ListPrintHtml::build({name, comments, commentsHtml, itemTexts}), html);
}

void TestListPrint::screenPrintsItsRowsAsShown()
{
    // Items are written as amount, bar, name. 2 l gives "Milk (2 l)", while an amount of 0 and an
    // empty one both leave the brackets off.
    ShoppListView *detail = openMarket({QStringLiteral("2 l|Milk"), QStringLiteral("0|Salt"), QStringLiteral("|Bread")},
                                       QStringLiteral("Cash <only>"));
    QVERIFY(detail);
    QCOMPARE(detail->getHTMLforPrint(), kHead.arg("Market") + items({"Milk (2 l)", "Salt", "Bread"}) + kItemsEnd +
                                            kComments.arg("Cash &lt;only&gt;") + kSpacer + kEnd);
}

void TestListPrint::printTileMakesAPdf()
{
    ShoppListView *detail =
        openMarket({QStringLiteral("2 l|Milk"), QStringLiteral("|Bread")}, QStringLiteral("Before noon\nCash only"));
    QVERIFY(detail);
    QVERIFY(QTest::qWaitForWindowExposed(m_program->window()));
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("list-detail-printed")));
    QTest::mouseClick(detail->printTile()->button(), Qt::LeftButton);
    // Exactly one panel was asked for, and it was answered by m_dialogs, so no real dialog holds
    // up the test.
    QCOMPARE(m_dialogs.panels, 1);
    const QString text = pdfText();
    for (const char *expected : {"Market", "Items", "Milk (2 l)", "Bread", "Comments", "Before noon", "Cash only"})
        QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));
    // indexOf gives -1 for missing text, which would count as earlier. The contains checks above
    // rule that out.
    QVERIFY(text.indexOf(QLatin1String("Before noon")) < text.indexOf(QLatin1String("Cash only")));
    QVERIFY(text.indexOf(QLatin1String("Milk (2 l)")) < text.indexOf(QLatin1String("Bread")));

    // The menu bar's Print, after its own panel, prints the same page.
    QVERIFY(detail->canPrint());
    // With the first PDF gone, the text read next can only come from the second print.
    QFile::remove(PrintSettings::sharedPrinter().outputFileName());
    detail->print(PrintSettings::sharedPrinter());
    QVERIFY(pdfText().contains(QLatin1String("Milk (2 l)")));
}

void TestListPrint::printWaitsWhileAPopoverIsOpen()
{
    ShoppListView *detail = openMarket({QStringLiteral("|Bread")}, QString());
    QVERIFY(detail);
    QTest::mouseClick(detail->addTile()->button(), Qt::LeftButton);
    QVERIFY(detail->attachedWindow());
    QTest::mouseClick(detail->printTile()->button(), Qt::LeftButton);
    // The second click must neither ask for a panel nor write a file. init removed the old PDF, so
    // finding none proves that nothing was printed.
    QCOMPARE(m_dialogs.panels, 0);
    QVERIFY(!QFile::exists(PrintSettings::sharedPrinter().outputFileName()));
}

QTEST_MAIN(TestListPrint)
#include "test_listprint.moc"
