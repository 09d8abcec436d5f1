/*
 * Checks how HTML is adapted for Qt's text layout and how it is printed. The print panel is
 * replaced by an object that answers at once and notes the margins it finds, and the shared
 * printer writes to a PDF in a temporary folder. The outcome is then judged from that PDF, whose
 * words and positions are read back with the pdftotext tool, which must be installed.
 */
#include "shell/HtmlPrinter.h"
#include "shell/MenuDialogs.h"
#include "shell/PrintSettings.h"

#include <QApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace mvt;

namespace {

// Answers the print panel at once, as the user would.
class AnsweringDialogs : public MenuDialogs
{
public:
    // Margins are read at the moment the panel would open, which shows whether they were set
    // before the user sees it and not just before printing. The return value plays the user's
    // choice: true prints, false cancels.
    bool runPrintPanel(QWidget *, QPrinter &printer) override
    {
        marginsShown = printer.pageLayout().margins(QPageLayout::Point);
        ++panels;
        return confirm;
    }
    bool confirm = true;
    int panels = 0;
    QMarginsF marginsShown;
};

// Corners are in points from the top left of the page, with y growing downwards.
struct Word
{
    QString text;
    QRectF box;
};

// The words of the PDF's first page with their boxes in points, and the page size.
QList<Word> pdfWords(const QString &pdf, QSizeF *page)
{
    QProcess tool;
    // -bbox makes the tool write each word with its corners, and the final - sends this to
    // standard output instead of a file.
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Also false when the tool can't be started. The list is then empty and *page is left
    // untouched, so callers should look at the words first.
    if (!tool.waitForFinished(30000))
        return {};
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    static const QRegularExpression pageSize(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\""));
    // match() stops at the first page element. If there is none, the captures are empty and the
    // size becomes 0 by 0.
    const QRegularExpressionMatch size = pageSize.match(html);
    *page = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> words;
    for (const QRegularExpressionMatch &m : word.globalMatch(html)) {
        const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.append({m.captured(5), QRectF(from, to)});
    }
    return words;
}

} // namespace

class TestHtmlPrinter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void adaptsWhatQtReadsOtherwise_data();
    void adaptsWhatQtReadsOtherwise();
    void printsCentredWithinFiftyPointMargins();
    void cancelledPanelPrintsNothing();

private:
    QString pdfPath() const { return m_folder.filePath(QStringLiteral("print.pdf")); }

    // Removes the folder and the PDF in it when the test object is destroyed.
    QTemporaryDir m_folder;
    AnsweringDialogs m_dialogs;
};

void TestHtmlPrinter::init()
{
    m_dialogs.confirm = true;
    m_dialogs.panels = 0;
    MenuDialogs::setInstance(&m_dialogs);
    // This is the one printer the application shares, so the settings made here are those the
    // print uses. The PDF format keeps a real printer out of it.
    QPrinter &printer = PrintSettings::sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath());
    // A file left by an earlier test would make a cancelled print look like a finished one.
    QFile::remove(pdfPath());
}

void TestHtmlPrinter::cleanup()
{
    MenuDialogs::setInstance(nullptr);
}

void TestHtmlPrinter::adaptsWhatQtReadsOtherwise_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("adapted");
    // Rows cover both directions. Inside a tag, 105px loses its unit and a slash after a quoted
    // value goes; a percentage, the slashes within the image path, and "5px" or "/" in the text
    // between tags must come through unchanged.
    QTest::newRow("pixel widths") << "<td width='105px' align='left'>"
                                  << "<td width='105' align='left'>";
    QTest::newRow("percent width kept") << "<table width='100%' border='0'>"
                                        << "<table width='100%' border='0'>";
    QTest::newRow("image with a stray slash")
        << "<img src='file:///a%20b/Recipe-X-1.png'/ border=0 width='150px' height='150px'>"
        << "<img src='file:///a%20b/Recipe-X-1.png' border=0 width='150' height='150'>";
    QTest::newRow("text untouched") << "<font size=2>5px wide / 2</font>"
                                    << "<font size=2>5px wide / 2</font>";
}

void TestHtmlPrinter::adaptsWhatQtReadsOtherwise()
{
    QFETCH(QString, html);
    QFETCH(QString, adapted);
    QCOMPARE(HtmlPrinter::adaptForTextLayout(html), adapted);
}

void TestHtmlPrinter::printsCentredWithinFiftyPointMargins()
{
    // Page Setup may have changed the margins since; a print sets them again.
    PrintSettings::sharedPrinter().setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Point);
    QVERIFY(HtmlPrinter::printWithPanel(nullptr, QStringLiteral("<html><body><table><tr><td>Centred words</td></tr>"
                                                                "</table></body></html>")));
    // The 5-point margins set above must already be 50 when the panel opens, and the next line
    // checks that they are still 50 after the print.
    QCOMPARE(m_dialogs.marginsShown, QMarginsF(50, 50, 50, 50));
    QCOMPARE(PrintSettings::sharedPrinter().pageLayout().margins(QPageLayout::Point), QMarginsF(50, 50, 50, 50));
    QSizeF page;
    const QList<Word> words = pdfWords(pdfPath(), &page);
    // A wrong count ends the test here, before the list is indexed.
    QCOMPARE(words.size(), 2);
    QCOMPARE(words[0].text, QStringLiteral("Centred"));
    // One box around both words, so the line is measured as a whole.
    const QRectF line = words[0].box.united(words[1].box);
    // The text may start at the 50-point margin or up to 20 points lower, which leaves room for
    // table spacing and the font's own ascent.
    QVERIFY2(line.top() >= 50 && line.top() < 70, qPrintable(QString::number(line.top())));
    // The page width comes from the PDF, so the check holds for different paper sizes. On a page
    // 595 points wide the middle is 297.5, and the line's centre must lie between 293.5 and 301.5.
    QVERIFY2(qAbs(line.center().x() - page.width() / 2) < 4,
             qPrintable(QStringLiteral("%1 of %2").arg(line.center().x()).arg(page.width())));
}

void TestHtmlPrinter::cancelledPanelPrintsNothing()
{
    m_dialogs.confirm = false;
    QVERIFY(!HtmlPrinter::printWithPanel(nullptr, QStringLiteral("<p>never</p>")));
    // The panel must have been asked exactly once, so the missing file results from the answer and
    // not from a print that never got that far.
    QCOMPARE(m_dialogs.panels, 1);
    QVERIFY(!QFile::exists(pdfPath()));
}

QTEST_MAIN(TestHtmlPrinter)
#include "test_htmlprinter.moc"
