/*
 * Checks the main menu view: where its parts lie, what its captions say, which screen a button
 * asks for and what is painted. ScreenHost stands in for the main window and keeps the view at its
 * own size, so resizing the host is how a test resizes the view. Clicks end in a recording
 * controller, which init() empties and registers before each test. The painting tests compare
 * rendered pixels with the button pictures drawn on black at the same size.
 */
#include "shell/BottomBar.h"
#include "shell/HoverBorderButton.h"
#include "shell/ImageLibrary.h"
#include "shell/MasterView.h"
#include "shell/RecordingController.h"
#include "shell/ShellController.h"
#include "texts/Resource.h"

#include <QLabel>
#include <QPainter>
#include <QtTest>

using namespace mvt;

// The main window's content on the black background the main menu screen is shown on.
class ScreenHost : public QWidget
{
public:
    explicit ScreenHost(const QSize &content)
    {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::black);
        setPalette(palette);
        setAutoFillBackground(true);
        // The view does not exist yet at this point, so the constructor sets its geometry itself
        // below, and resizeEvent() tests the pointer in case an event comes first.
        resize(content);
        view = new MasterView(this);
        view->setGeometry(rect());
    }

    void resizeEvent(QResizeEvent *) override
    {
        if (view)
            view->setGeometry(rect());
    }

    // A child of the host and deleted with it.
    MasterView *view = nullptr;
};

class TestMasterView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void framesAtTheMinimumWindow();
    void framesFollowAResize();
    void captionsAndViewTag();
    void buttonsSwitchScreens_data();
    void buttonsSwitchScreens();
    void screenshot();
    void borderOnlyWhileHovered();

private:
    // The order recipes, shopping lists, synchronize, settings is relied on: the tests use the
    // list index for positions, picture names and data rows, and captions() follows the same
    // order.
    QList<HoverBorderButton *> buttons(const MasterView &view) const;
    QList<QLabel *> captions(const MasterView &view) const;
    // What a button looks like without a border: its picture on the black window.
    QImage pictureOnBlack(const QPixmap &picture) const;

    test::RecordingController m_controller;
};

// The language is set before a test makes its view, because a view keeps the captions of the
// language it was created in.
void TestMasterView::init()
{
    Resource::setLanguage(QStringLiteral("en"));
    m_controller.switches.clear();
    ShellController::setInstance(&m_controller);
}

void TestMasterView::cleanup()
{
    ShellController::setInstance(nullptr);
}

QList<HoverBorderButton *> TestMasterView::buttons(const MasterView &view) const
{
    return {view.menuRecipeButton(), view.menuShoppingListButton(), view.menuSynchronizeButton(),
            view.menuSettingsButton()};
}

QList<QLabel *> TestMasterView::captions(const MasterView &view) const
{
    return {view.recipeLabel(), view.shoppingListLabel(), view.synchronizeLabel(), view.settingsLabel()};
}

// Scales the picture to the 82 x 81 of a button's frame and blends its transparent parts with
// black, so its pixels can be compared one to one with a grabbed button.
QImage TestMasterView::pictureOnBlack(const QPixmap &picture) const
{
    QImage image(82, 81, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.drawPixmap(QRect(0, 0, 82, 81), picture);
    return image;
}

void TestMasterView::framesAtTheMinimumWindow()
{
    // The frame of 800 x 600 holds a content of 800 x 578 under the title bar.
    ScreenHost host(QSize(800, 578));
    host.show();
    const MasterView &view = *host.view;
    const QList<HoverBorderButton *> menuButtons = buttons(view);
    const QList<QLabel *> menuCaptions = captions(view);
    // The expected y values are written as content height minus distance from the bottom minus own
    // height, which turns a position measured from the bottom into Qt's from the top. A button
    // gets 578 - 300 - 81 = 197 and ends at 278, exactly where its caption starts: 578 - 260 - 40
    // = 278.
    const QList<int> buttonX = {132, 283, 434, 585};
    const QList<int> captionX = {100, 250, 400, 550};
    for (int k = 0; k < 4; ++k) {
        // (W/2 - 268 + 151 k, H/2, 82, 81) and (W/2 - 300 + 150 k, H/2 - 40, 151, 40) with H = 600.
        QCOMPARE(menuButtons[k]->geometry(), QRect(buttonX[k], 578 - 300 - 81, 82, 81));
        QCOMPARE(menuCaptions[k]->geometry(), QRect(captionX[k], 578 - 260 - 40, 151, 40));
    }
    QCOMPARE(view.topImageView()->geometry(), QRect(20, 578 - 490 - 68, 208, 68));
    // The picture spans the full width, is 0.24 of it high (800 gives 192) and stands on the 22
    // pixels of the bottom bar.
    QCOMPARE(view.imageView()->geometry(), QRect(0, 578 - 22 - 192, 800, 192));
    QCOMPARE(view.bottomBarView()->geometry(), QRect(0, 556, 800, 22));
}

void TestMasterView::framesFollowAResize()
{
    ScreenHost host(QSize(800, 578));
    host.show();
    // The host is already shown, so the resize event arrives at once and passes the new size to
    // the view before the checks run.
    host.resize(1001, 700);
    const MasterView &view = *host.view;
    // W = 1001, H = 722: the first button at x 232.5, y 361; the menu picture 240.24 high.
    QCOMPARE(view.menuRecipeButton()->geometry(), QRect(233, 700 - 361 - 81, 82, 81));
    // The fourth button lies 3 x 151 further right: 232.5 + 453 = 685.5, rounded up to 686, just
    // as 232.5 became 233.
    QCOMPARE(view.menuSettingsButton()->geometry(), QRect(686, 258, 82, 81));
    QCOMPARE(view.imageView()->geometry(), QRect(0, 438, 1001, 240));
    // Same place as in the smaller window: the brand picture keeps its distance from the top,
    // unlike the parts that follow the height.
    QCOMPARE(view.topImageView()->geometry(), QRect(20, 20, 208, 68));
    QCOMPARE(view.bottomBarView()->geometry(), QRect(0, 678, 1001, 22));
}

void TestMasterView::captionsAndViewTag()
{
    Resource::setLanguage(QStringLiteral("pt"));
    MasterView portuguese;
    // Changing the language back before the checks shows that an existing view does not follow the
    // change.
    Resource::setLanguage(QStringLiteral("en"));
    QCOMPARE(portuguese.viewTag(), 0);
    QCOMPARE(portuguese.recipeLabel()->text(), QStringLiteral("Receitas"));
    MasterView english;
    QStringList texts;
    for (QLabel *caption : captions(english))
        texts << caption->text();
    QCOMPARE(texts, (QStringList{"Recipes", "Shopping lists", "Synchronize", "Settings"}));
}

// The first column is the index into buttons(), the second the number the controller must receive,
// which is one higher.
void TestMasterView::buttonsSwitchScreens_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("tag");
    QTest::newRow("recipes") << 0 << 1;
    QTest::newRow("shopping lists") << 1 << 2;
    QTest::newRow("synchronize") << 2 << 3;
    QTest::newRow("settings") << 3 << 4;
}

void TestMasterView::buttonsSwitchScreens()
{
    QFETCH(int, button);
    QFETCH(int, tag);
    ScreenHost host(QSize(800, 578));
    host.show();
    QTest::mouseClick(buttons(*host.view)[button], Qt::LeftButton);
    // Comparing the whole list also catches a click that switches twice.
    QCOMPARE(m_controller.switches, QList<int>{tag});
}

void TestMasterView::screenshot()
{
    ScreenHost host(QSize(800, 578));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // The black points checked below lie clear of the parts: the brand picture ends at y 88 and
    // the buttons start at 197, reaching from x 132 to 667.
    const QImage shot = host.grab().toImage();

    // Black where nothing is drawn: between the brand and the buttons, and beside the buttons.
    for (const QPoint &p : {QPoint(400, 100), QPoint(780, 150), QPoint(60, 230), QPoint(760, 230)})
        QVERIFY2(shot.pixelColor(p) == QColor(Qt::black),
                 qPrintable(QStringLiteral("(%1, %2) is %3").arg(p.x()).arg(p.y()).arg(shot.pixelColor(p).name())));
    QCOMPARE(shot.pixelColor(3, 575), QColor(0x8C, 0x8E, 0x90));

    // Each button shows its picture, unframed while the mouse is elsewhere.
    const QStringList images = {"MenuButtonRecipe.png", "MenuButtonShopping.png", "MenuButtonSync.png",
                                "MenuButtonSettings.png"};
    const QList<HoverBorderButton *> menuButtons = buttons(*host.view);
    for (int k = 0; k < 4; ++k) {
        const QPixmap picture = ImageLibrary::pixmap(images[k]);
        // A missing picture would leave the expected image plain black, which a button that draws
        // nothing could match, so this is ruled out first.
        QVERIFY2(!picture.isNull(), qPrintable(images[k] + QStringLiteral(" is not in the image resources")));
        const QImage expected = pictureOnBlack(picture);
        // The button's geometry is relative to the view, and the view starts at the host's corner,
        // so it is also a position in the shot.
        const QPoint origin = menuButtons[k]->geometry().topLeft();
        for (const QPoint &p : {QPoint(1, 1), QPoint(2, 40), QPoint(41, 40), QPoint(20, 60), QPoint(80, 79)})
            QCOMPARE(shot.pixelColor(origin + p), expected.pixelColor(p));
    }
}

void TestMasterView::borderOnlyWhileHovered()
{
    ScreenHost host(QSize(800, 578));
    host.show();
    HoverBorderButton *button = host.view->menuShoppingListButton();
    const QImage resting = button->grab().toImage();
    // Setting the attribute by hand imitates the mouse being inside without moving the real
    // pointer. The grab then renders the button in that state.
    button->setAttribute(Qt::WA_UnderMouse, true);
    const QImage hovered = button->grab().toImage();
    button->setAttribute(Qt::WA_UnderMouse, false);
    const QImage bare = pictureOnBlack(ImageLibrary::pixmap("MenuButtonShopping.png"));
    // Five points close to the corner and the edges, where a border would show, and one in the
    // middle.
    for (const QPoint &edge :
         {QPoint(3, 3), QPoint(41, 1), QPoint(1, 40), QPoint(80, 40), QPoint(41, 79), QPoint(41, 40)})
        QCOMPARE(resting.pixelColor(edge), bare.pixelColor(edge));
    QVERIFY2(hovered != resting, "the mouse inside draws the button's border");
    // With the attribute off again the button must look exactly as before, so hovering leaves
    // nothing behind.
    QCOMPARE(button->grab().toImage(), resting);
}

QTEST_MAIN(TestMasterView)
#include "test_masterview.moc"
