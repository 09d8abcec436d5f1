/*
 * Opens the message boxes of MessageBoxAlerts and checks their texts, text format, window flags
 * and the answer that each way of closing gives. A panel holds its caller until it is closed, so a
 * timer set beforehand reads and closes it from within the box's event loop. A sheet returns at
 * once, so the test finds it as a child of its window and waits until it is visible. What a box
 * shows is copied into local variables while it is up and compared afterwards.
 */
#include "platform/MessageBoxAlerts.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

using namespace mvt;

namespace {

// The texts come back sorted, so comparisons do not depend on the order in which the box lists its
// buttons.
QStringList buttonTexts(const QMessageBox *box)
{
    QStringList texts;
    for (const QAbstractButton *button : box->buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

// What the box's labels show: each label's text when it is shown as plain text, else a marker.
QStringList shownTexts(const QMessageBox *box)
{
    QStringList texts;
    for (const QLabel *label : box->findChildren<QLabel *>()) {
        // A message box also has labels without text, such as the one that holds its icon; they
        // would add empty entries to the list.
        if (label->text().isEmpty())
            continue;
        texts << (label->textFormat() == Qt::PlainText ? label->text()
                                                       : QStringLiteral("<as markup> ") + label->text());
    }
    texts.sort();
    return texts;
}

// Runs the check on the modal box as soon as it is up, then closes it as the window manager's close
// control does.
void onModalBox(const std::function<void(QMessageBox *)> &check)
{
    // The timer is created on the heap because it has to outlive this function, which returns
    // before the box is opened. It ticks every 10 ms until the active modal widget is a visible
    // message box.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, check] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // This code runs in the timer's own signal, so the timer is deleted later rather than at
        // once. Stopping it keeps the check from running a second time if the check handles
        // events.
        timer->deleteLater();
        timer->stop();
        check(box);
        box->close();
    });
    timer->start(10);
}

const QString kLink = QStringLiteral("<a href=\"http://evil.example/x.sh\">1.3.0</a>");
const QString kPhoto = QStringLiteral("<img src=\"file:///tmp/Recipe-1-abc.png\">");

} // namespace

// The real message boxes behind the alerts: what they show, which answer each button gives.
class TestAlerts : public QObject
{
    Q_OBJECT

private slots:
    void panelAnswersByButton_data();
    void panelAnswersByButton();
    void sheetStaysOnItsWindowAndLeavesTheProgramRunning();
    void everyTextIsShownAsPlainText_data();
    void everyTextIsShownAsPlainText();
    void panelsAndSheetsAskForATitleBarAlone_data();
    void panelsAndSheetsAskForATitleBarAlone();
};

void TestAlerts::panelAnswersByButton_data()
{
    QTest::addColumn<QString>("alternate");
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("answer");
    // Only the alternate button gives true; the default button and Escape give false. The word in
    // angle brackets is not a button text but tells the test to press the key. An empty alternate
    // text leaves the box with Close alone.
    QTest::newRow("alternate pressed") << "Download"
                                       << "Download" << true;
    QTest::newRow("default pressed") << "Download"
                                     << "Close" << false;
    QTest::newRow("escape is the default") << "Download"
                                           << "<escape>" << false;
    QTest::newRow("one button") << ""
                                << "Close" << false;
}

void TestAlerts::panelAnswersByButton()
{
    QFETCH(QString, alternate);
    QFETCH(QString, press);
    QFETCH(bool, answer);
    QStringList shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    // Queued before the panel opens, because runPanel() does not return while the box is up. The
    // shot fires once the box's event loop runs.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        shown = buttonTexts(box);
        icon = box->icon();
        title = box->text();
        text = box->informativeText();
        if (press == QLatin1String("<escape>")) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton *button : box->buttons())
            if (button->text() == press)
                button->click();
    });
    MessageBoxAlerts alerts;
    // Title and text carry tags and the placeholders %1 and %s. Both must arrive unchanged, so
    // neither string may be used as a format.
    QCOMPARE(alerts.runPanel(Alerts::Style::Warning, QStringLiteral("<b>%1 title</b>"), QStringLiteral("text %s"),
                             QStringLiteral("Close"), alternate),
             answer);
    QStringList expected{QStringLiteral("Close")};
    if (!alternate.isEmpty())
        expected << alternate;
    expected.sort();
    QCOMPARE(shown, expected);
    QCOMPARE(title, QStringLiteral("<b>%1 title</b>"));
    QCOMPARE(text, QStringLiteral("text %s"));
    QCOMPARE(icon, QMessageBox::Warning);
}

void TestAlerts::sheetStaysOnItsWindowAndLeavesTheProgramRunning()
{
    QWidget window;
    window.show();
    MessageBoxAlerts alerts;
    alerts.showSheet(&window, Alerts::Style::Informational, QStringLiteral("Loaded <i>"), QStringLiteral("OK"));
    // The sheet is a child of the window passed to showSheet(), which gives the test its way to
    // reach it.
    auto *box = window.findChild<QMessageBox *>();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->text(), QStringLiteral("Loaded <i>"));
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(buttonTexts(box), QStringList{QStringLiteral("OK")});
    // QPointer becomes null when its object is destroyed, so the last check shows that the
    // answered sheet is deleted and not just hidden. A plain pointer could not tell.
    QPointer<QMessageBox> closing(box);
    box->buttons().first()->click();
    QTRY_VERIFY(closing.isNull());
}

void TestAlerts::everyTextIsShownAsPlainText_data()
{
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("panel title and text") << "panel" << QStringLiteral("MINOR|") + kLink << kPhoto;
    QTest::newRow("panel text of a reply")
        << "panel" << QStringLiteral("New version") << QStringLiteral("Latest version: ") + kLink + kPhoto;
    QTest::newRow("panel text of a name")
        << "panel" << QStringLiteral("Loading") << QStringLiteral("<b>Soup</b> & <i>bread</i>");
    // A sheet has a single text, so its second column stays empty.
    QTest::newRow("sheet of a file name") << "sheet" << QStringLiteral("Choose photo: <img src=x>.png") << QString();
}

// Service replies, names and file names are shown as the characters they are: no link to follow,
// no picture loaded.
void TestAlerts::everyTextIsShownAsPlainText()
{
    QFETCH(QString, alert);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QStringList expected{first};
    // An empty second text is left out here because shownTexts() skips empty labels as well.
    if (!second.isEmpty())
        expected << second;
    expected.sort();
    MessageBoxAlerts alerts;
    QWidget window;
    window.show();
    QStringList shown;
    if (alert == QLatin1String("panel")) {
        // Has to be set up before runPanel(), which waits for the box to close. Closing the window
        // counts as the default answer, so the result is false although Download is offered.
        onModalBox([&shown](QMessageBox *box) { shown = shownTexts(box); });
        QVERIFY(!alerts.runPanel(Alerts::Style::Informational, first, second, QStringLiteral("Close"),
                                 QStringLiteral("Download")));
    } else {
        alerts.showSheet(&window, Alerts::Style::Warning, first, QStringLiteral("OK"));
        auto *box = window.findChild<QMessageBox *>();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        shown = shownTexts(box);
        box->close();
    }
    QCOMPARE(shown, expected);
}

void TestAlerts::panelsAndSheetsAskForATitleBarAlone_data()
{
    QTest::addColumn<QString>("alert");
    QTest::newRow("panel") << "panel";
    QTest::newRow("sheet") << "sheet";
}

// Under a window manager the boxes are titled only, transient for the main window, and the close
// request the manager may still offer gives the default answer.
void TestAlerts::panelsAndSheetsAskForATitleBarAlone()
{
    QFETCH(QString, alert);
    QMainWindow main;
    main.show();
    // The box's transient parent is compared with this window's handle, which exists only once the
    // window has been created on the platform.
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    MessageBoxAlerts alerts;
    Qt::WindowFlags flags;
    QWindow *transientParent = nullptr;
    bool closed = false;
    const auto look = [&](QMessageBox *box) {
        flags = box->windowFlags();
        // A widget without a native window has no handle. The result is then null, and the
        // comparison at the end fails instead of the test crashing here.
        transientParent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
    };
    if (alert == QLatin1String("panel")) {
        onModalBox(look);
        QVERIFY(!alerts.runPanel(Alerts::Style::Informational, QStringLiteral("New version"), QString(),
                                 QStringLiteral("Close"), QStringLiteral("Download")));
        // For the panel, the return of runPanel() already means it is closed. For the sheet the
        // flag is set by the callback, so the wait below also proves that closing the window calls
        // it.
        closed = true;
    } else {
        alerts.showSheet(&main, Alerts::Style::Warning, QStringLiteral("Done"), QStringLiteral("OK"),
                         [&closed] { closed = true; });
        auto *box = main.findChild<QMessageBox *>();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        look(box);
        box->close();
    }
    QTRY_VERIFY(closed);
    // CustomizeWindowHint turns off the title bar controls Qt adds by default, and WindowTitleHint
    // asks for the title. The loop then checks that none of the four controls was added back; a
    // failure prints the flags.
    QVERIFY2(flags.testFlag(Qt::CustomizeWindowHint) && flags.testFlag(Qt::WindowTitleHint),
             qPrintable(QDebug::toString(flags)));
    for (const Qt::WindowType control : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                         Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
        QVERIFY2(!flags.testFlag(control), qPrintable(QDebug::toString(flags)));
    QCOMPARE(transientParent, main.windowHandle());
}

QTEST_MAIN(TestAlerts)
#include "test_alerts.moc"
