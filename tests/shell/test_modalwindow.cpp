/*
 * Checks the dialog that ModalWindowController puts over a parent widget, looking at it through
 * the controller's window, current view and request-user view. A prompt factory registered once
 * before the first test supplies the view, and each test then builds its own controller. The tag
 * given to the constructor or to changeViewController decides whether the prompt becomes the
 * current view.
 */
#include "shell/ModalWindowController.h"

#include <QLabel>
#include <QMainWindow>
#include <QWindow>
#include <QtTest>

using namespace mvt;

class TestModalWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void promptTagShowsPromptOnDarkGray();
    void otherTagShowsNothing();
    void windowIsModalAndFixed();
    void windowIsTitledOnlyAndTransientForTheMainWindow();
};

// The prompt the tests register stands for the conflict prompt: it shows the three texts it is given.
void TestModalWindow::initTestCase()
{
    // Must be in place before a controller is constructed; Qt Test runs initTestCase ahead of the
    // test functions. The '|' between the texts makes a lost or swapped one show up in the
    // comparison.
    ModalWindowController::registerPrompt([](const QString &message, const QString &option1, const QString &option2) {
        return new QLabel(message + QLatin1Char('|') + option1 + QLatin1Char('|') + option2);
    });
}

void TestModalWindow::promptTagShowsPromptOnDarkGray()
{
    QWidget parent;
    ModalWindowController controller(&parent, QStringLiteral("Recipe 'Soup' that you modified..."),
                                     QStringLiteral("Keep my version"), QStringLiteral("Don't keep my version"),
                                     ModalWindowController::kRequestUserTag);
    auto *prompt = qobject_cast<QLabel *>(controller.currentView());
    QVERIFY(prompt);
    QCOMPARE(prompt, controller.requestUserView());
    QCOMPARE(prompt->text(),
             QStringLiteral("Recipe 'Soup' that you modified...|Keep my version|Don't keep my version"));
    QDialog *window = controller.window();
    QVERIFY(window->isVisible());
    QVERIFY(prompt->isVisible());
    QCOMPARE(prompt->parentWidget(), window);
    QCOMPARE(window->palette().color(QPalette::Window), QColor(0x33, 0x33, 0x33));
}

void TestModalWindow::otherTagShowsNothing()
{
    QWidget parent;
    // Tag 3 selects no view, yet the prompt already exists, which is what lets the later switch to
    // kRequestUserTag show it.
    ModalWindowController controller(&parent, QStringLiteral("m"), QStringLiteral("a"), QStringLiteral("b"), 3);
    QVERIFY(!controller.currentView());
    QVERIFY(controller.requestUserView());
    controller.changeViewController(ModalWindowController::kRequestUserTag);
    QCOMPARE(controller.currentView(), controller.requestUserView());
    // Switching away hides the prompt but keeps it, so requestUserView() can still be dereferenced
    // below.
    controller.changeViewController(1);
    QVERIFY(!controller.currentView());
    QVERIFY(controller.requestUserView()->isHidden());
}

void TestModalWindow::windowIsModalAndFixed()
{
    QWidget parent;
    ModalWindowController controller(&parent, QStringLiteral("m"), QStringLiteral("a"), QStringLiteral("b"),
                                     ModalWindowController::kRequestUserTag);
    QDialog *window = controller.window();
    QVERIFY(window->isModal());
    QCOMPARE(window->size(), QSize(320, 280));
    // Equal minimum and maximum sizes are what stop the user from resizing the dialog.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(!(window->windowFlags() & Qt::WindowCloseButtonHint));
}

// The window manager is asked for a title bar alone; a close request it still offers is a rejection,
// which the prompt answers as Cancel.
void TestModalWindow::windowIsTitledOnlyAndTransientForTheMainWindow()
{
    QMainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    ModalWindowController controller(&main, QStringLiteral("m"), QStringLiteral("a"), QStringLiteral("b"),
                                     ModalWindowController::kRequestUserTag);
    QDialog *window = controller.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const Qt::WindowFlags flags = window->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    // CustomizeWindowHint turns off Qt's default set of title bar controls, so that just the hints
    // named explicitly count.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint) && flags.testFlag(Qt::WindowTitleHint));
    for (const Qt::WindowType control : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                         Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
        QVERIFY2(!flags.testFlag(control), qPrintable(QDebug::toString(flags)));
    // windowHandle() is null until the native window exists, hence the two waits for exposure
    // above.
    QCOMPARE(window->windowHandle()->transientParent(), main.windowHandle());

    QSignalSpy rejected(window, &QDialog::rejected);
    // QDialog turns the closing of a visible dialog into reject(), so the spy has to be connected
    // before this call.
    QVERIFY(window->close());
    QCOMPARE(rejected.size(), 1);
}

QTEST_MAIN(TestModalWindow)
#include "test_modalwindow.moc"
