#include "platform/MessageBoxAlerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace mvt;

namespace {

QStringList buttonTexts(const QMessageBox *box)
{
    QStringList texts;
    for (const QAbstractButton *button : box->buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

} // namespace

// The real message boxes behind the alerts: what they show, which answer each button gives.
class TestAlerts : public QObject
{
    Q_OBJECT

private slots:
    void panelAnswersByButton_data();
    void panelAnswersByButton();
    void sheetStaysOnItsWindowAndLeavesTheProgramRunning();
};

void TestAlerts::panelAnswersByButton_data()
{
    QTest::addColumn<QString>("alternate");
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("answer");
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
    auto *box = window.findChild<QMessageBox *>();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->text(), QStringLiteral("Loaded <i>"));
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(buttonTexts(box), QStringList{QStringLiteral("OK")});
    QPointer<QMessageBox> closing(box);
    box->buttons().first()->click();
    QTRY_VERIFY(closing.isNull());
}

QTEST_MAIN(TestAlerts)
#include "test_alerts.moc"
