/*
 * Checks a one-shot timer that holds its callback back while a modal dialog is up and runs it
 * afterwards. The tests turn the event loop themselves and look at isActive(), which stays true
 * while a due callback is held back and turns false once it has run or been stopped.
 */
#include "platform/ModalSafeTimer.h"

#include <QDialog>
#include <QMessageBox>
#include <QtTest>

using namespace mvt;

class TestModalSafeTimer : public QObject
{
    Q_OBJECT

private slots:
    void runsOnceWhenNothingIsModal();
    void waitsUntilDialogExecHasReturned_data();
    void waitsUntilDialogExecHasReturned();
    void waitsForModalDialogWithoutOwnLoop();
    void sheetOnAWindowDoesNotHoldIt();
    void stopAndDeletionDropTheCallback();
    void callbackMayArmItAgain();
};

void TestModalSafeTimer::runsOnceWhenNothingIsModal()
{
    ModalSafeTimer timer;
    int runs = 0;
    timer.start(10, [&] { ++runs; });
    QVERIFY(timer.isActive());
    QTRY_COMPARE(runs, 1);
    QVERIFY(!timer.isActive());
    // Ten times the delay, so a timer that repeated would be caught.
    QTest::qWait(100);
    QCOMPARE(runs, 1);
}

void TestModalSafeTimer::waitsUntilDialogExecHasReturned_data()
{
    QTest::addColumn<bool>("armedInsideDialog");
    QTest::newRow("armed before the dialog") << false;
    QTest::newRow("armed while the dialog runs") << true;
}

void TestModalSafeTimer::waitsUntilDialogExecHasReturned()
{
    QFETCH(bool, armedInsideDialog);
    ModalSafeTimer timer;
    QDialog dialog;
    bool execReturned = false;
    bool ranDuringDialog = false;
    bool ranAfterExec = false;
    // Notes the state at the moment it runs. A dialog is hidden before exec() returns, so
    // visibility alone would miss a callback that slips in between; execReturned covers that gap.
    const auto callback = [&] {
        ranDuringDialog = dialog.isVisible();
        ranAfterExec = execReturned;
    };
    if (!armedInsideDialog)
        timer.start(50, callback);
    // exec() is started from the event loop that the check below turns. The inner zero timer can
    // fire only once exec() runs its own loop, so that row really arms the timer inside the
    // dialog.
    QTimer::singleShot(0, this, [&] {
        QTimer::singleShot(0, &dialog, [&] {
            if (armedInsideDialog)
                timer.start(50, callback);
        });
        // Long enough for the timer to come due several times over while the dialog is up.
        QTimer::singleShot(400, &dialog, &QDialog::accept);
        dialog.exec();
        execReturned = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(execReturned && !timer.isActive(), 5000);
    QVERIFY2(!ranDuringDialog, "the callback ran while the dialog was open");
    QVERIFY2(ranAfterExec, "the callback ran before exec() had returned");
}

void TestModalSafeTimer::waitsForModalDialogWithoutOwnLoop()
{
    ModalSafeTimer timer;
    QDialog dialog;
    dialog.setModal(true);
    // show() returns at once and starts no nested loop, so a timer that only watched for nested
    // loops would run its callback here.
    dialog.show();
    bool ran = false;
    timer.start(10, [&] { ran = true; });
    QTest::qWait(300);
    QVERIFY2(!ran, "the callback ran while a modal dialog was shown");
    QVERIFY(timer.isActive());
    dialog.hide();
    QTRY_VERIFY(ran);
}

// A window-modal sheet leaves the program running, as the sheets it stands for did: a poll that
// waited for it would keep the activity it watches on screen until the sheet was closed.
void TestModalSafeTimer::sheetOnAWindowDoesNotHoldIt()
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *sheet = new QMessageBox(QMessageBox::Warning, QString(), QStringLiteral("Shared"), QMessageBox::Ok, &window);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    QTRY_VERIFY(sheet->isVisible());
    ModalSafeTimer timer;
    bool ranWithSheetOpen = false;
    // The sheet is never closed in this test, so a timer that waited for it would stay active
    // until the check below gave up.
    timer.start(10, [&] { ranWithSheetOpen = sheet->isVisible(); });
    QTRY_VERIFY(!timer.isActive());
    QVERIFY2(ranWithSheetOpen, "the callback waited for the sheet");
}

void TestModalSafeTimer::stopAndDeletionDropTheCallback()
{
    int runs = 0;
    ModalSafeTimer stopped;
    stopped.start(10, [&] { ++runs; });
    stopped.stop();
    QVERIFY(!stopped.isActive());

    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    // The first timer is stopped before it is due, this one is deleted after it came due behind
    // the dialog. Hiding the dialog then gives a callback still held somewhere its chance to run;
    // both share one counter, which has to stay 0.
    auto waiting = std::make_unique<ModalSafeTimer>();
    waiting->start(10, [&] { ++runs; });
    QTest::qWait(100);
    waiting.reset();
    dialog.hide();
    QTest::qWait(200);
    QCOMPARE(runs, 0);
}

void TestModalSafeTimer::callbackMayArmItAgain()
{
    ModalSafeTimer timer;
    int ticks = 0;
    // A named std::function, so that the lambda can pass itself on. The first and second call arm
    // the timer again from inside its own callback, which must not be undone when the callback
    // returns; the third does not, and leaves it inactive.
    std::function<void()> tick = [&] {
        if (++ticks < 3)
            timer.start(10, tick);
    };
    timer.start(10, tick);
    QTRY_COMPARE(ticks, 3);
    QVERIFY(!timer.isActive());
}

QTEST_MAIN(TestModalSafeTimer)
#include "test_modalsafetimer.moc"
