/*
 * Presses Ctrl+P on two screens of the running program: on the recipe list, where no print panel
 * may appear, and on the recipe screen, where exactly one must. A panel installed through
 * MenuDialogs counts the requests, and the shared printer is pointed at a PDF in a temporary
 * folder. That PDF is turned back into text, so the test judges what was printed and not merely
 * that printing was asked for.
 */
#include "AnsweringPrintPanel.h"
#include "ListScreenChecks.h"
#include "RecipeScreenFixture.h"
#include "recipes/RecipeListView.h"
#include "recipes/RecipeRows.h"
#include "recipes/RecipeView.h"
#include "shell/HoverBorderButton.h"
#include "shell/MasterView.h"
#include "shell/MenuDialogs.h"
#include "shell/PrintSettings.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QtTest>

using namespace mvt;

namespace {

void pressPrintKey(QWidget *window)
{
    // The key goes to the focused widget, as real typing would, and to the window when nothing has
    // the focus.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : window, Qt::Key_P, Qt::ControlModifier);
}

} // namespace

// Ctrl+P through the real main window, the menu bar never opened: it prints the screen the user
// has just reached, and nothing on a screen that does not print.
class TestPrintKey : public QObject
{
    Q_OBJECT

private slots:
    void printsTheRecipeReachedByARowClick();
};

void TestPrintKey::printsTheRecipeReachedByARowClick()
{
    test::LaunchedProgram program;
    QVERIFY(program.launched());
    test::AnsweringPrintPanel panel;
    MenuDialogs::setInstance(&panel);
    QTemporaryDir files;
    QPrinter &printer = PrintSettings::sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(files.filePath(QStringLiteral("soup.pdf")));
    program.addRecipe(QStringLiteral("Lentil soup"), {QStringLiteral("200 g|lentils")});
    QVERIFY(QTest::qWaitForWindowActive(program.window()));

    QTest::mouseClick(program.screenAs<MasterView>()->menuRecipeButton(), Qt::LeftButton);
    auto *list = program.screenAs<RecipeListView>();
    QVERIFY(list);
    const QAction *print = program.window()->menuBar()->findChild<QAction *>(QStringLiteral("print"));
    // A disabled action does not answer its shortcut, so the key press that follows must leave the
    // count at 0.
    QVERIFY(!print->isEnabled());
    pressPrintKey(program.window());
    QCOMPARE(panel.panels, 0);

    test::clickCell(list->tableView(), 0, RecipeRows::NameColumn);
    QVERIFY(program.screenAs<RecipeView>());
    // The item shows the new screen's state before any key or menu asks for it.
    QVERIFY(print->isEnabled());
    pressPrintKey(program.window());
    // The instance points at a local object, so it is cleared before the checks below can return.
    MenuDialogs::setInstance(nullptr);
    QCOMPARE(panel.panels, 1);
    QProcess text;
    // The "-" argument makes pdftotext write to standard output, which is read back further down.
    text.start(QStringLiteral("pdftotext"), {printer.outputFileName(), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains(QStringLiteral("Lentil soup")) && printed.contains(QStringLiteral("lentils")),
             qPrintable(printed));
}

QTEST_MAIN(TestPrintKey)
#include "test_printkey.moc"
