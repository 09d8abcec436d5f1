/*
 * Drives the list detail screen with simulated mouse and key events in the launched program's
 * window. init() stores a list "Market", registers a print panel that counts its calls and puts a
 * known text on the clipboard; openFromTheLists() then clicks its way to that list. One test
 * checks that clicks and pastes leave the name alone, the other that Ctrl+P asks the print panel
 * once and produces a readable PDF.
 */
#include "AnsweringPrintPanel.h"
#include "ListFixture.h"
#include "Screenshots.h"
#include "lists/ShoppListView.h"
#include "lists/ShoppingListView.h"
#include "shell/AttachedWindow.h"
#include "shell/BGImageTextField.h"
#include "shell/HoverBorderButton.h"
#include "shell/MasterView.h"
#include "shell/MenuDialogs.h"
#include "shell/PrintSettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QtTest>

using namespace mvt;

// The list detail screen reached as the user reaches it, by a row of the lists screen, and driven
// by the keys: the name is changed only through its button, and Ctrl+P prints at once.
class TestDetailKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nameFieldTakesNeitherFocusNorPaste_data();
    void nameFieldTakesNeitherFocusNorPaste();
    void printKeyPrintsWithoutOpeningTheMenu();

private:
    ShoppListView *openFromTheLists();

    std::unique_ptr<test::ListProgram> m_program;
    test::AnsweringPrintPanel m_printPanel;
    QTemporaryDir m_files;
};

void TestDetailKeys::init()
{
    m_program = std::make_unique<test::ListProgram>();
    QVERIFY(m_program->launched());
    m_program->addList(QStringLiteral("Market"), {QStringLiteral("2 l|Milk"), QStringLiteral("|Bread")});
    // A fresh panel brings the count back to zero, since the test object lives through all tests.
    m_printPanel = test::AnsweringPrintPanel();
    MenuDialogs::setInstance(&m_printPanel);
    QApplication::clipboard()->setText(QStringLiteral("Pasted name"));
}

void TestDetailKeys::cleanup()
{
    // MenuDialogs holds the address of a member, so it is taken back before the program goes.
    MenuDialogs::setInstance(nullptr);
    m_program.reset();
}

// Returns null when the window does not become active or a screen is not reached, so callers check
// the result. An active window is needed for QApplication::focusWidget() to name a widget.
ShoppListView *TestDetailKeys::openFromTheLists()
{
    if (!QTest::qWaitForWindowActive(m_program->window()))
        return nullptr;
    QTest::mouseClick(m_program->screenAs<MasterView>()->menuShoppingListButton(), Qt::LeftButton);
    auto *lists = m_program->screenAs<ShoppingListView>();
    if (!lists)
        return nullptr;
    test::clickCell(lists->tableView(), 0, ShoppingListView::ListNameColumn);
    return m_program->screenAs<ShoppListView>();
}

void TestDetailKeys::nameFieldTakesNeitherFocusNorPaste_data()
{
    QTest::addColumn<bool>("moved");
    QTest::newRow("click") << false;
    QTest::newRow("press with a 1-px move") << true;
}

void TestDetailKeys::nameFieldTakesNeitherFocusNorPaste()
{
    QFETCH(bool, moved);
    ShoppListView *detail = openFromTheLists();
    QVERIFY(detail);
    BGImageTextField *name = detail->inputShoppListName();
    const QPoint text(20, name->height() / 2);
    QTest::mousePress(name, Qt::LeftButton, {}, text);
    if (moved)
        QTest::mouseMove(name, text + QPoint(1, 0));
    // The release lands where the move ended: x is 21 with the move and 20 without it.
    QTest::mouseRelease(name, Qt::LeftButton, {}, text + QPoint(moved ? 1 : 0, 0));
    QVERIFY(!name->hasFocus());
    QVERIFY(!name->hasSelectedText());

    // The name field refuses focus, so there may be no focus widget; the window then takes the
    // key.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : m_program->window(), Qt::Key_V, Qt::ControlModifier);
    m_program->window()->menuBar()->findChild<QAction *>(QStringLiteral("paste"))->trigger();
    QCOMPARE(name->text(), QStringLiteral("Market"));
    QVERIFY(!detail->attachedWindow());
    // listIndex() refreshes the lists first, so this covers the stored name and not just the
    // field; a renamed list would give -1.
    QCOMPARE(m_program->listIndex(QStringLiteral("Market")), 0);
}

// Printing from a screen reached by a row click, before any menu has been opened.
void TestDetailKeys::printKeyPrintsWithoutOpeningTheMenu()
{
    // A reference to the shared printer, so the PDF settings made here apply to the print that the
    // key starts.
    QPrinter &printer = PrintSettings::sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_files.filePath(QStringLiteral("market.pdf")));
    ShoppListView *detail = openFromTheLists();
    QVERIFY(detail);
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : m_program->window(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(m_printPanel.panels, 1);
    QProcess text;
    // The "-" sends the text to standard output. If pdftotext is not installed, waitForFinished()
    // returns false and the test fails.
    text.start(QStringLiteral("pdftotext"), {printer.outputFileName(), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains(QStringLiteral("Market")) && printed.contains(QStringLiteral("Milk")),
             qPrintable(printed));
}

QTEST_MAIN(TestDetailKeys)
#include "test_detailkeys.moc"
