/*
 * Constructs header views for different screen tags and checks the title, the Back tile, the
 * frames and the separator lines. Texts come from the global language at construction, while a
 * click on Back ends up as a tag in the recording controller's list of switches. Geometry and
 * pixel checks need the header resized and shown first, and the expected numbers are converted
 * from positions measured from the bottom edge.
 */
#include "shell/HeaderView.h"
#include "shell/RecordingController.h"
#include "shell/ShellController.h"
#include "texts/Resource.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace mvt;

class TestHeader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void titleAndBackTileByTag_data();
    void titleAndBackTileByTag();
    void titleFollowsTheLanguageOfTheMoment();
    void editingHeaderKeepsBackWithoutToolTip();
    void backReturnsToTheMainMenu();
    void disabledBackTakesNoClicks();
    void framesAtTheMinimumWindow();
    void framesFollowTheWidth();
    void separatorLines();

private:
    test::RecordingController m_controller;
};

void TestHeader::init()
{
    Resource::setLanguage(QStringLiteral("en"));
    // The controller outlives a single test, so switches recorded earlier would spoil the exact
    // list comparisons.
    m_controller.switches.clear();
    ShellController::setInstance(&m_controller);
}

void TestHeader::cleanup()
{
    ShellController::setInstance(nullptr);
}

void TestHeader::titleAndBackTileByTag_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("backTile");
    // Title and tile are separate columns because they don't always go together: tag 8 has a title
    // and no tile. Tag 42 stands for a number without a screen and must give an empty header, not
    // a failure.
    QTest::newRow("0 main menu") << 0 << "" << false;
    QTest::newRow("1 recipes") << 1 << "Recipes" << true;
    QTest::newRow("2 shopping lists") << 2 << "Shopping lists" << true;
    QTest::newRow("3 synchronize") << 3 << "Synchronize" << true;
    QTest::newRow("4 settings") << 4 << "Settings" << true;
    QTest::newRow("5 no screen") << 5 << "" << false;
    QTest::newRow("6 filtered") << 6 << "Filtered" << true;
    QTest::newRow("7 categories") << 7 << "Categories" << true;
    QTest::newRow("8 category recipes: title, no Back") << 8 << "Recipes" << false;
    QTest::newRow("9 recipe: neither") << 9 << "" << false;
    QTest::newRow("10 list detail: neither") << 10 << "" << false;
    QTest::newRow("unknown tag") << 42 << "" << false;
}

void TestHeader::titleAndBackTileByTag()
{
    QFETCH(int, tag);
    QFETCH(QString, title);
    QFETCH(bool, backTile);
    HeaderView header(tag, false);
    QCOMPARE(header.viewLabel()->text(), title);
    QCOMPARE(header.firstLevel(), backTile);
    // Without a tile the button and label are null pointers, not hidden widgets, so callers have
    // to test them before use.
    QCOMPARE(header.backButton() != nullptr, backTile);
    QCOMPARE(header.backLabel() != nullptr, backTile);
    // Keeps the rows without a tile from dereferencing those null pointers.
    if (backTile) {
        QCOMPARE(header.backLabel()->text(), QStringLiteral("Back"));
        QCOMPARE(header.backButton()->toolTip(), QStringLiteral("Back"));
    }
}

void TestHeader::titleFollowsTheLanguageOfTheMoment()
{
    Resource::setLanguage(QStringLiteral("es"));
    HeaderView spanish(1, false);
    // Back to English before the texts are read: the existing header must keep its Spanish words,
    // so a language change reaches only headers built later.
    Resource::setLanguage(QStringLiteral("en"));
    QCOMPARE(spanish.viewLabel()->text(), QStringLiteral("Recetas"));
    QCOMPARE(spanish.backLabel()->text(), QStringLiteral("Atrás"));
}

void TestHeader::editingHeaderKeepsBackWithoutToolTip()
{
    // The second argument marks the editing header, which keeps its title and Back button but
    // drops the tool tip.
    HeaderView editing(1, true);
    QVERIFY(editing.backButton());
    QVERIFY(editing.backButton()->toolTip().isEmpty());
    QCOMPARE(editing.viewLabel()->text(), QStringLiteral("Recipes"));
}

void TestHeader::backReturnsToTheMainMenu()
{
    HeaderView header(2, false);
    header.resize(800, 106);
    header.show();
    QTest::mouseClick(header.backButton(), Qt::LeftButton);
    // 0 is the main menu's tag, and the list holds it once although the header was built for tag
    // 2.
    QCOMPARE(m_controller.switches, QList<int>{0});
}

void TestHeader::disabledBackTakesNoClicks()
{
    HeaderView header(3, false);
    header.resize(800, 106);
    header.show();
    // Taken while the button is enabled, to compare with the disabled state. Qt styles normally
    // grey a disabled button, and here the picture must stay the same.
    const QPixmap before = header.grab();
    header.backButton()->setEnabled(false);
    QTest::mouseClick(header.backButton(), Qt::LeftButton);
    QVERIFY(m_controller.switches.isEmpty());
    QCOMPARE(header.grab().toImage(), before.toImage());
    // The same button must work again once enabled. This shows that the empty list above came from
    // the disabled state and not from a click that missed.
    header.backButton()->setEnabled(true);
    QTest::mouseClick(header.backButton(), Qt::LeftButton);
    QCOMPARE(m_controller.switches, QList<int>{0});
}

void TestHeader::framesAtTheMinimumWindow()
{
    HeaderView header(1, false);
    header.resize(800, 106);
    header.show();
    // Qt rectangles of (W - 190, 20, 179, 43), (10, 10, 250, 25), (0, 42, 88, 41) in a 106-high header.
    QCOMPARE(header.topImageView()->geometry(), QRect(610, 43, 179, 43));
    // A position from the bottom becomes a Qt top as 106 - y - height: the title gives 106 - 10 -
    // 25 = 71 and the button 106 - 42 - 41 = 23.
    QCOMPARE(header.viewLabel()->geometry(), QRect(10, 71, 250, 25));
    QCOMPARE(header.backButton()->geometry(), QRect(0, 23, 88, 41));
    // The label sits in a 17-high strip covering rows 46 to 62, while the button reaches down to
    // row 63. Inside it the label is 18 high and starts at -1, so the strip clips its top row.
    QCOMPARE(header.backLabel()->parentWidget()->geometry(), QRect(0, 46, 88, 17));
    QCOMPARE(header.backLabel()->geometry(), QRect(0, -1, 88, 18));
}

void TestHeader::framesFollowTheWidth()
{
    HeaderView header(1, false);
    header.resize(800, 106);
    header.show();
    // Resized while visible, so the picture has to move with the right edge: 1024 - 190 = 834. The
    // Back button hangs on the left and stays.
    header.resize(1024, 106);
    QCOMPARE(header.topImageView()->geometry(), QRect(834, 43, 179, 43));
    QCOMPARE(header.backButton()->geometry(), QRect(0, 23, 88, 41));
}

void TestHeader::separatorLines()
{
    // The host paints a known dark background, so places where the header draws nothing can be
    // told from its lines.
    QWidget host;
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(0x33, 0x33, 0x33));
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    host.resize(800, 106);
    // The host owns the header and deletes it. Tag 9 has neither title nor tile, which leaves the
    // sampled columns to the lines alone.
    auto *header = new HeaderView(9, false, &host);
    header->setGeometry(0, 0, 800, 106);
    host.show();
    const QImage image = host.grab().toImage();
    const QColor gray(128, 128, 128);
    // Rows counted from the top: y 39 and 40 from the bottom are gray, 41 is black.
    for (int x : {0, 300, 594}) {
        // The bottom row of the picture is 105, so y 39 is row 105 - 39 = 66, written as 106 - 40.
        // Rows 66 and 65 are gray and 64 black; 63 and 67 on either side must show the host.
        QCOMPARE(image.pixelColor(x, 106 - 40), gray);
        QCOMPARE(image.pixelColor(x, 106 - 41), gray);
        QCOMPARE(image.pixelColor(x, 106 - 42), QColor(Qt::black));
        QCOMPARE(image.pixelColor(x, 106 - 43), QColor(0x33, 0x33, 0x33));
        QCOMPARE(image.pixelColor(x, 106 - 39), QColor(0x33, 0x33, 0x33));
    }
    // The lines still cover column 594 but not 596, so they stop short of the right edge.
    QCOMPARE(image.pixelColor(596, 106 - 40), QColor(0x33, 0x33, 0x33));
}

QTEST_MAIN(TestHeader)
#include "test_header.moc"
