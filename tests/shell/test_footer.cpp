#include "Screenshots.h"
#include "platform/RecordingUrlOpener.h"
#include "platform/UrlOpener.h"
#include "shell/BottomBar.h"
#include "shell/DSClickableURLTextField.h"
#include "shell/RecordingController.h"
#include "shell/ShellController.h"
#include "texts/Resource.h"

#include <QFrame>
#include <QLabel>
#include <QtTest>

using namespace mvt;

class TestFooter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void framesAtWidth_data();
    void framesAtWidth();
    void texts();
    void noticeInTheUiLanguage_data();
    void noticeInTheUiLanguage();
    void linkKeepsTheLanguageItWasBuiltIn();
    void makerSiteFromTheEnvironment();
    void clickOpensTheAboutPage();
    void colours_data();
    void colours();

private:
    // Shared by the tests of this object, so a language set in one test lasts until init() puts
    // English back.
    test::RecordingController m_controller;
};

void TestFooter::init()
{
    // The environment belongs to the whole process. A value left over here would replace the
    // default address that several tests compare against.
    qunsetenv("MORVANTELO_MAKER_URL");
    m_controller.language = QStringLiteral("en");
    ShellController::setInstance(&m_controller);
}

void TestFooter::cleanup()
{
    // Qt Test runs this after each test and each data row, even when a comparison failed and
    // returned early. The shell therefore never keeps a pointer to the controller once a test is
    // over.
    ShellController::setInstance(nullptr);
    qunsetenv("MORVANTELO_MAKER_URL");
}

void TestFooter::framesAtWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("noticeX");
    QTest::addColumn<int>("linkX");
    QTest::addColumn<int>("noticeEndX");
    QTest::addColumn<int>("versionX");
    // The notice starts at half the width less 217: 400 - 217 = 183. The link follows 130 further
    // at 313, the second notice 90 after that at 403, and the version 120 later at 523. The link
    // is 95 wide, so its frame reaches 5 pixels into the second notice.
    QTest::newRow("minimum window") << 800 << 183 << 313 << 403 << 523;
    // An odd width pins the rounding: 500.5 - 217 = 283.5 becomes 284, and the other three keep
    // their distances from it.
    QTest::newRow("wider window") << 1001 << 284 << 414 << 504 << 624;
}

void TestFooter::framesAtWidth()
{
    QFETCH(int, width);
    QFETCH(int, noticeX);
    QFETCH(int, linkX);
    QFETCH(int, noticeEndX);
    QFETCH(int, versionX);
    BottomBar footer(QStringLiteral("333333"), QStringLiteral("FFFFFF"));
    footer.resize(width, 22);
    // Qt holds back the resize event of a hidden widget until it is shown, so the frames are read
    // after show().
    footer.show();
    QCOMPARE(footer.bottomBarBox()->geometry(), QRect(0, 0, width, 22));
    // Each label is 14 high, standing on the bottom of the 22-high box.
    QCOMPARE(footer.noticeStartLabel()->geometry(), QRect(noticeX, 8, 130, 14));
    QCOMPARE(footer.skLabel()->geometry(), QRect(linkX, 8, 95, 14));
    QCOMPARE(footer.noticeEndLabel()->geometry(), QRect(noticeEndX, 8, 120, 14));
    QCOMPARE(footer.versionLabel()->geometry(), QRect(versionX, 8, 100, 14));
}

void TestFooter::texts()
{
    BottomBar footer(QStringLiteral("333333"), QStringLiteral("FFFFFF"));
    QCOMPARE(footer.skLabel()->stringValue(), QStringLiteral("Software Kelvaro"));
    QCOMPARE(footer.versionLabel()->text(), QStringLiteral("- Version 1.2.2"));
    // The two notices are only required to hold some text, which leaves their wording free to
    // change.
    QVERIFY(!footer.noticeStartLabel()->text().isEmpty());
    QVERIFY(!footer.noticeEndLabel()->text().isEmpty());
}

void TestFooter::noticeInTheUiLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("english") << "en"
                             << "Designed and built by"
                             << ". All rights reserved.";
    QTest::newRow("spanish") << "es" << QString::fromUtf8("Diseñado y creado por") << ". Derechos reserv.";
    QTest::newRow("portuguese") << "pt"
                                << "Projetado e criado por"
                                << ". Direitos reservados.";
}

// The two halves of the notice stand around the maker's name in labels of fixed widths: each text is
// in the UI language and fits its label whole.
void TestFooter::noticeInTheUiLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, start);
    QFETCH(QString, end);
    Resource::setLanguage(language);
    BottomBar footer(QStringLiteral("333333"), QStringLiteral("FFFFFF"));
    footer.resize(800, 22);
    footer.show();
    Resource::setLanguage(QStringLiteral("en"));
    QCOMPARE(footer.noticeStartLabel()->text(), start);
    QCOMPARE(footer.noticeEndLabel()->text(), end);
    for (const QLabel *label : {footer.noticeStartLabel(), footer.noticeEndLabel()}) {
        const int room = label->contentsRect().width();
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1: %2 > %3").arg(label->text()).arg(needed).arg(room)));
    }
    QVERIFY(test::saveScreenshot(&footer, QStringLiteral("footer-") + language));
}

void TestFooter::linkKeepsTheLanguageItWasBuiltIn()
{
    m_controller.language = QStringLiteral("es");
    BottomBar footer(QStringLiteral("333333"), QStringLiteral("FFFFFF"));
    // The language changes before the address is first read. The first bar must still answer with
    // es, which proves that the address is fixed at construction and not looked up on demand.
    m_controller.language = QStringLiteral("pt");
    QCOMPARE(footer.skLabel()->linkURL(), QUrl(QStringLiteral("http://127.0.0.1:8733/AboutUs.aspx?L=es")));
    BottomBar later(QStringLiteral("333333"), QStringLiteral("FFFFFF"));
    QCOMPARE(later.skLabel()->linkURL(), QUrl(QStringLiteral("http://127.0.0.1:8733/AboutUs.aspx?L=pt")));
}

void TestFooter::makerSiteFromTheEnvironment()
{
    // A base ending in a slash must not produce a double slash, and one without it, as in the next
    // case, must have it added.
    qputenv("MORVANTELO_MAKER_URL", "http://127.0.0.1:9999/");
    QCOMPARE(BottomBar::aboutPageUrl(QStringLiteral("en")), QStringLiteral("http://127.0.0.1:9999/AboutUs.aspx?L=en"));
    qputenv("MORVANTELO_MAKER_URL", "https://maker.example/site");
    QCOMPARE(BottomBar::aboutPageUrl(QStringLiteral("pt")),
             QStringLiteral("https://maker.example/site/AboutUs.aspx?L=pt"));
    // A value of nothing but blanks counts as not set, so the default address comes back.
    qputenv("MORVANTELO_MAKER_URL", " ");
    QCOMPARE(BottomBar::aboutPageUrl(QStringLiteral("es")), QStringLiteral("http://127.0.0.1:8733/AboutUs.aspx?L=es"));
}

void TestFooter::clickOpensTheAboutPage()
{
    test::RecordingUrlOpener browser;
    UrlOpener::setCurrent(&browser);
    m_controller.language = QStringLiteral("pt");
    BottomBar footer(QStringLiteral("333333"), QStringLiteral("FFFFFF"));
    footer.resize(800, 22);
    footer.show();
    DSClickableURLTextField *link = footer.skLabel();
    // With the link at 95 by 14 this is the point (31, 7), left of the middle.
    const QPoint onText(link->width() / 3, link->height() / 2);
    QTest::mouseClick(link, Qt::LeftButton, {}, onText);
    // Unset before the comparison, because a failing QCOMPARE returns at once and the opener would
    // keep a pointer to a local object.
    UrlOpener::setCurrent(nullptr);
    // Comparing the whole list also proves that one click opens one page, not two.
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:8733/AboutUs.aspx?L=pt"))});
}

void TestFooter::colours_data()
{
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("text");
    QTest::newRow("main menu") << "8C8E90"
                               << "D3D3D3";
    QTest::newRow("other screens") << "333333"
                                   << "FFFFFF";
}

void TestFooter::colours()
{
    QFETCH(QString, back);
    QFETCH(QString, text);
    // The bar takes six hex digits without the leading #, which is added here only to build the
    // expected QColor.
    BottomBar footer(back, text);
    footer.resize(800, 22);
    footer.show();
    const QImage image = footer.grab().toImage();
    const QColor backColor(QStringLiteral("#") + back);
    QCOMPARE(image.pixelColor(2, 2), backColor);
    // (799, 21) is the last pixel of an 800 by 22 picture, so the background has to reach the far
    // corner.
    QCOMPARE(image.pixelColor(799, 21), backColor);
    QCOMPARE(footer.versionLabel()->palette().color(QPalette::WindowText), QColor(QStringLiteral("#") + text));
    // The text colour shows in the version label's glyphs.
    const QRect version = footer.versionLabel()->geometry();
    bool textDrawn = false;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=. One
    // exact match ends both loops; smoothed glyph edges are blends and do not count.
    for (int y = version.top(); y <= version.bottom() && !textDrawn; ++y)
        for (int x = version.left(); x <= version.right() && !textDrawn; ++x)
            textDrawn = image.pixelColor(x, y) == QColor(QStringLiteral("#") + text);
    QVERIFY2(textDrawn, "the version is written in the text colour");
}

// Supplies main() with an application object. The .moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestFooter)
#include "test_footer.moc"
