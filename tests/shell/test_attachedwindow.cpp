/*
 * Drives AttachedWindow, a popover placed inside a host widget, through its geometry, its setter
 * limits, its loss of key status and its painted look. The usual test builds a host, lets
 * AttachedWindow::create() attach a view to a point, applies the setters and compares frame(),
 * counted from the host's lower left, or geometry(), counted from the upper left as Qt does. Key
 * losses go to the recording controller that init() installs and cleanup() removes, so a test
 * reads closings as a running total from zero.
 */
#include "shell/AttachedWindow.h"
#include "shell/RecordingController.h"
#include "shell/Screen.h"
#include "shell/ShellController.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace mvt;

namespace {

// The view gets a solid background so that screenshotFollowsTheOutline() can tell it from the
// margin by color. It starts without a parent; create() puts it under the popover, which then
// deletes it as a Qt child.
QWidget *makeView(int width, int height, const QColor &color = Qt::blue)
{
    auto *view = new QWidget;
    view->resize(width, height);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, color);
    view->setPalette(palette);
    return view;
}

// The content of a main window at its smallest frame: 800 x 578; points are written from its bottom edge.
QWidget *makeHost()
{
    // The size is fixed because the expected Qt positions are flipped against it: a lower-left y
    // becomes 578 - y. The gray is the value the screenshot test looks for where the popover is
    // transparent.
    auto *host = new QWidget;
    host->resize(800, 578);
    host->setAutoFillBackground(true);
    QPalette palette = host->palette();
    palette.setColor(QPalette::Window, QColor(0x33, 0x33, 0x33));
    host->setPalette(palette);
    return host;
}

} // namespace

class TestAttachedWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void geometryForEverySide_data();
    void geometryForEverySide();
    void flushPopoverBelowThePoint();
    void categoryPickerSettings();
    void setterLimits_data();
    void setterLimits();
    void noViewNoPopover();
    void attachmentPointOfAWidget();
    void resizedViewRedrawsTheOutline();
    void automaticSideTurnsAwayFromTheBottom();
    void clickOutsideReportsKeyLossOnce();
    void focusLeavingDeactivationAndClosingReportKeyLoss();
    void screenshotFollowsTheOutline();
    void popoverFollowsTheWidgetUnderItsPoint_data();
    void popoverFollowsTheWidgetUnderItsPoint();

private:
    // A member rather than a local, so that it still exists while a function's hosts and popovers
    // are being destroyed.
    test::RecordingController m_controller;
};

void TestAttachedWindow::init()
{
    // Qt Test runs the functions on one object, so without this the count of the previous function
    // would carry over. The other recorded values are not read here and keep what they have.
    m_controller.closings = 0;
    ShellController::setInstance(&m_controller);
}

void TestAttachedWindow::cleanup()
{
    // Runs after the function's local hosts are gone, so a popover that is still key when its host
    // is destroyed finds a controller installed.
    ShellController::setInstance(nullptr);
}

void TestAttachedWindow::geometryForEverySide_data()
{
    // A 100 x 60 view with the default margin 2, arrow 20 x 16 and radius 8 (arrow inset 18),
    // attached to (400, 300); frames in lower-left coordinates.
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QPointF>("viewOrigin");
    // Popovers to the left and right are 120 x 64: the arrow's 16 is added to the width 104. The
    // frame ends 5 short of the point, x = 400 - 5 - 120 = 275, and is centred on it, y = 300 - 64
    // / 2 = 268.
    QTest::newRow("left") << 0 << 5.0 << QRectF(275, 268, 120, 64) << QPointF(2, 2);
    // Above and below, the arrow adds to the height instead, 64 + 16 = 80, so y = 300 - 5 - 80 =
    // 215 and x = 400 - 104 / 2 = 348. The view keeps y 2 because the arrow is at the top.
    QTest::newRow("below") << 1 << 5.0 << QRectF(348, 215, 104, 80) << QPointF(2, 2);
    // The arrow is now on the left edge, so the view starts behind it at x = 16 + 2 = 18.
    QTest::newRow("right") << 2 << 5.0 << QRectF(405, 268, 120, 64) << QPointF(18, 2);
    QTest::newRow("above") << 3 << 5.0 << QRectF(348, 305, 104, 80) << QPointF(2, 18);
    // These sides put the arrow 18 from a corner, which is the radius 8 plus half the base, 10.
    // Upward, the bottom edge lies at 300 - 18 = 282; downward, at 300 - 64 + 18 = 254.
    QTest::newRow("left upward") << 4 << 5.0 << QRectF(275, 282, 120, 64) << QPointF(2, 2);
    QTest::newRow("left downward") << 5 << 5.0 << QRectF(275, 254, 120, 64) << QPointF(2, 2);
    QTest::newRow("right upward") << 6 << 5.0 << QRectF(405, 282, 120, 64) << QPointF(18, 2);
    QTest::newRow("right downward") << 7 << 5.0 << QRectF(405, 254, 120, 64) << QPointF(18, 2);
    // Leftward, x = 400 - 104 + 18 = 314; rightward, x = 400 - 18 = 382.
    QTest::newRow("above leftward") << 8 << 5.0 << QRectF(314, 305, 104, 80) << QPointF(2, 18);
    QTest::newRow("above rightward") << 9 << 5.0 << QRectF(382, 305, 104, 80) << QPointF(2, 18);
    QTest::newRow("below leftward") << 10 << 5.0 << QRectF(314, 215, 104, 80) << QPointF(2, 2);
    QTest::newRow("below rightward") << 11 << 5.0 << QRectF(382, 215, 104, 80) << QPointF(2, 2);
    // The distance moves the frame only along the axis of its side: against the first row x grows
    // by 5 and y stays 268.
    QTest::newRow("left, no distance") << 0 << 0.0 << QRectF(280, 268, 120, 64) << QPointF(2, 2);
    QTest::newRow("below, no distance") << 1 << 0.0 << QRectF(348, 220, 104, 80) << QPointF(2, 2);
    QTest::newRow("right, far") << 2 << 30.0 << QRectF(430, 268, 120, 64) << QPointF(18, 2);
    QTest::newRow("above, far") << 3 << 30.0 << QRectF(348, 330, 104, 80) << QPointF(2, 18);
}

void TestAttachedWindow::geometryForEverySide()
{
    QFETCH(int, side);
    QFETCH(double, distance);
    QFETCH(QRectF, frame);
    QFETCH(QPointF, viewOrigin);

    std::unique_ptr<QWidget> host(makeHost());
    QWidget *view = makeView(100, 60);
    AttachedWindow *popover = AttachedWindow::create(view, QPointF(400, 300), host.get(), side, distance);
    QVERIFY(popover);
    QCOMPARE(popover->side(), side);
    QCOMPARE(popover->frame(), frame);
    QCOMPARE(popover->viewFrame(), QRectF(viewOrigin, QSizeF(100, 60)));
    // On screen: the frame flipped against the content height, as the screens flip their own frames.
    QCOMPARE(popover->geometry(),
             QRect(int(frame.x()), int(578 - frame.y() - frame.height()), int(frame.width()), int(frame.height())));
    QCOMPARE(view->parentWidget(), popover);
    // viewFrame() counts from the popover's bottom edge, the child geometry from its top. For a
    // popover below the point that is 80 - 2 - 60 = 18, the arrow and the margin above the view.
    QCOMPARE(view->geometry(), QRect(int(viewOrigin.x()), int(frame.height() - viewOrigin.y() - 60), 100, 60));
}

void TestAttachedWindow::flushPopoverBelowThePoint()
{
    std::unique_ptr<QWidget> host(makeHost());
    AttachedWindow *popover = AttachedWindow::create(makeView(300, 280), QPointF(400, 500), host.get(), SideBelow, 0);
    popover->setBorderColor(Qt::white);
    popover->setBackgroundColor(Qt::darkGray);
    // Setters called after create() must place the popover anew from the same point: as margin and
    // arrow height go to 0, the frame shrinks from 304 x 300 to the bare view while its top edge
    // stays at 500.
    popover->setViewMargin(0);
    popover->setBorderWidth(0);
    popover->setCornerRadius(5);
    popover->setArrowBaseWidth(0);
    popover->setArrowHeight(0);
    const QRectF frame = popover->frame();
    QCOMPARE(frame.size(), QSizeF(300, 280));
    QCOMPARE(frame.y() + frame.height(), 500.0);
    QCOMPARE(frame.center().x(), 400.0);
    // x = 400 - 150 = 250, and a top edge 500 from the bottom is Qt y 578 - 500 = 78.
    QCOMPARE(popover->geometry(), QRect(250, 78, 300, 280));
}

void TestAttachedWindow::categoryPickerSettings()
{
    std::unique_ptr<QWidget> host(makeHost());
    AttachedWindow *popover = AttachedWindow::create(makeView(420, 200), QPointF(300, 200), host.get(), SideAbove, 18);
    popover->setBorderColor(Qt::white);
    popover->setBackgroundColor(Qt::white);
    // A border is cut to the margin, as setterLimits() checks, so the margin is raised from its
    // default 2 to 10 before the border asks for 5.
    popover->setViewMargin(10);
    popover->setBorderWidth(5);
    popover->setCornerRadius(10);
    popover->setArrowBaseWidth(0);
    popover->setArrowHeight(0);
    // 420 + 2 * 10 by 200 + 2 * 10, with no arrow room; the distance 18 alone lifts the bottom
    // edge from 200 to 218.
    QCOMPARE(popover->frame().size(), QSizeF(440, 220));
    QCOMPARE(popover->frame().y(), 218.0);
    QCOMPARE(popover->borderWidth(), 5.0);
    QCOMPARE(popover->cornerRadius(), 10.0);
    QCOMPARE(popover->viewFrame(), QRectF(10, 10, 420, 200));
}

void TestAttachedWindow::setterLimits_data()
{
    // Applied in the openers' order to a 100 x 60 view: margin, border, radius, arrow base.
    QTest::addColumn<double>("margin");
    QTest::addColumn<double>("border");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("expectedMargin");
    QTest::addColumn<double>("expectedBorder");
    QTest::addColumn<double>("expectedRadius");
    QTest::addColumn<double>("expectedBase");
    QTest::newRow("within limits") << 10.0 << 5.0 << 10.0 << 20.0 << 10.0 << 5.0 << 10.0 << 20.0;
    // The border has to fit into the margin, so 9 is cut to 4.
    QTest::newRow("border wider than margin") << 4.0 << 9.0 << 8.0 << 20.0 << 4.0 << 4.0 << 8.0 << 20.0;
    // A negative margin becomes 0, and the border is then cut to that 0 instead of keeping its 2.
    QTest::newRow("negative margin") << -3.0 << 2.0 << 5.0 << 0.0 << 0.0 << 0.0 << 5.0 << 0.0;
    // (60 + 2 * 2 - 20) / 2 = 22
    QTest::newRow("radius over half the short side") << 2.0 << 1.0 << 50.0 << 20.0 << 2.0 << 1.0 << 22.0 << 20.0;
    // 60 + 2 * 2 - 8 - 8 = 48
    QTest::newRow("arrow base over the side") << 2.0 << 1.0 << 8.0 << 100.0 << 2.0 << 1.0 << 8.0 << 48.0;
    // An arrow base of 0 is accepted as it is, and the radius stays 5 although no margin surrounds
    // the view.
    QTest::newRow("zero margin flush popover") << 0.0 << 0.0 << 5.0 << 0.0 << 0.0 << 0.0 << 5.0 << 0.0;
}

void TestAttachedWindow::setterLimits()
{
    QFETCH(double, margin);
    QFETCH(double, border);
    QFETCH(double, radius);
    QFETCH(double, base);
    std::unique_ptr<QWidget> host(makeHost());
    AttachedWindow *popover = AttachedWindow::create(makeView(100, 60), QPointF(400, 300), host.get(), SideBelow, 0);
    // The order matters, since a limit depends on values set earlier: the radius is limited with
    // the arrow base still at its default 20, and the base afterwards with the new radius.
    popover->setViewMargin(margin);
    popover->setBorderWidth(border);
    popover->setCornerRadius(radius);
    popover->setArrowBaseWidth(base);
    // QTEST compares with the named column of the current row, so the expected values are not
    // fetched above.
    QTEST(popover->viewMargin(), "expectedMargin");
    QTEST(popover->borderWidth(), "expectedBorder");
    QTEST(popover->cornerRadius(), "expectedRadius");
    QTEST(popover->arrowBaseWidth(), "expectedBase");
}

void TestAttachedWindow::noViewNoPopover()
{
    std::unique_ptr<QWidget> host(makeHost());
    // A null view is answered with null, and the next check shows that no half-made popover was
    // left in the host.
    QVERIFY(!AttachedWindow::create(nullptr, QPointF(10, 10), host.get(), SideBelow, 0));
    QVERIFY(host->findChildren<AttachedWindow *>().isEmpty());
}

// A point of a widget inside the host, handed to create(), is where the popover attaches.
void TestAttachedWindow::attachmentPointOfAWidget()
{
    std::unique_ptr<QWidget> host(makeHost());
    auto *field = new QWidget(host.get());
    field->setGeometry(160, 128, 480, 24);
    // The result counts from the host's bottom edge, as create() expects: the point is Qt (160 +
    // 240, 128 + 12) = (400, 140), so y = 578 - 140 = 438.
    const QPointF point = AttachedWindow::attachmentPoint(host.get(), field, QPointF(240, 12));
    QCOMPARE(point, QPointF(400, 578 - 140));
    AttachedWindow *popover = AttachedWindow::create(makeView(300, 280), point, host.get(), SideBelow, 0);
    popover->setViewMargin(0);
    popover->setArrowHeight(0);
    // With margin and arrow gone the top edge sits on the point, so the flip back gives Qt y 140
    // again.
    QCOMPARE(popover->geometry().topLeft(), QPoint(250, 140));
}

void TestAttachedWindow::resizedViewRedrawsTheOutline()
{
    std::unique_ptr<QWidget> host(makeHost());
    QWidget *view = makeView(100, 60);
    AttachedWindow *popover = AttachedWindow::create(view, QPointF(400, 300), host.get(), SideBelow, 0);
    // Qt holds back the resize events of hidden widgets until they are shown, so host and popover
    // must be visible for the resizes below to take effect at once.
    host->show();
    popover->makeKeyAndOrderFront();
    view->resize(200, 100);
    // The outline is now 200 + 4 by 100 + 4 + 16. It grows away from the fixed point: x = 400 -
    // 102 = 298 and y = 300 - 120 = 180.
    QCOMPARE(popover->frame(), QRectF(298, 180, 204, 120));
    QCOMPARE(popover->geometry().size(), QSize(204, 120));
    QCOMPARE(view->geometry(), QRect(2, 18, 200, 100));
    // The host growing keeps the popover at its point, counted from the bottom.
    host->resize(800, 678);
    // No other widget lies under the point here, so it stays 300 from the bottom and Qt y becomes
    // 678 - 300 = 378. popoverFollowsTheWidgetUnderItsPoint() covers the other case.
    QCOMPARE(popover->geometry().topLeft(), QPoint(298, 378));
}

void TestAttachedWindow::automaticSideTurnsAwayFromTheBottom()
{
    std::unique_ptr<QWidget> host(makeHost());
    // Room below: the popover goes below.
    AttachedWindow *below = AttachedWindow::create(makeView(100, 60), QPointF(400, 400), host.get(), SideAutomatic, 0);
    // The popover needs 80 and would end at 400 - 80 = 320, well inside the host.
    QCOMPARE(below->side(), int(SideBelow));
    // Near the bottom with room to the right: right of the point, centred.
    AttachedWindow *right = AttachedWindow::create(makeView(100, 60), QPointF(300, 40), host.get(), SideAutomatic, 0);
    // Below, it would end at 40 - 80 = -40, outside the host, while a centred frame 64 high starts
    // at 40 - 32 = 8.
    QCOMPARE(right->side(), int(SideRight));
    // Closer to the bottom than half the popover: right of it, extending upward.
    AttachedWindow *upward = AttachedWindow::create(makeView(100, 60), QPointF(300, 20), host.get(), SideAutomatic, 0);
    // Centred, it would start at 20 - 32 = -12; with the arrow 18 from the corner it starts at 2.
    QCOMPARE(upward->side(), int(SideRightUpward));
    // Below, but too close to the right edge to centre: extending to the left.
    AttachedWindow *leftward =
        AttachedWindow::create(makeView(100, 60), QPointF(780, 300), host.get(), SideAutomatic, 0);
    // Centred, it would reach 780 + 52 = 832, past the width 800; leftward it spans 694 to 798.
    QCOMPARE(leftward->side(), int(SideBelowLeftward));
    // In the bottom-right corner: left of the point, extending upward.
    AttachedWindow *corner = AttachedWindow::create(makeView(100, 60), QPointF(780, 20), host.get(), SideAutomatic, 0);
    // On the right it would reach 780 + 120 = 900, so the left side is taken.
    QCOMPARE(corner->side(), int(SideLeftUpward));
}

void TestAttachedWindow::clickOutsideReportsKeyLossOnce()
{
    QMainWindow window;
    window.resize(800, 600);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *button = new QPushButton(QStringLiteral("outside"));
    layout->addWidget(button);
    layout->addStretch();
    window.setCentralWidget(content);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto *field = new QLineEdit;
    field->resize(200, 24);
    AttachedWindow *popover = AttachedWindow::create(field, QPointF(400, 300), &window, SideBelow, 0);
    // Given a main window, create() puts the popover into its central widget, beside the widgets
    // that receive the outside clicks.
    QCOMPARE(popover->parentWidget(), content);
    QSignalSpy resigned(popover, &AttachedWindow::didResignKey);
    popover->makeKeyAndOrderFront();
    QVERIFY(popover->isVisible());
    QVERIFY(popover->isKeyWindow());

    QTest::mouseClick(button, Qt::LeftButton);
    // The click may move the focus as well; both signs together must still count as one loss, told
    // once to the controller and once by the signal.
    QCOMPARE(m_controller.closings, 1);
    QCOMPARE(resigned.count(), 1);
    QVERIFY(!popover->isKeyWindow());

    // Further clicks outside are not new losses.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(700, 500));
    QCOMPARE(m_controller.closings, 1);

    // A click inside makes it key again, so the next click outside is one more loss.
    QTest::mouseClick(field, Qt::LeftButton);
    QVERIFY(popover->isKeyWindow());
    QCOMPARE(m_controller.closings, 1);
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(700, 500));
    QCOMPARE(m_controller.closings, 2);
    // Losing key status does not hide the popover: it has stayed visible through both losses.
    QVERIFY(popover->isVisible());
}

void TestAttachedWindow::focusLeavingDeactivationAndClosingReportKeyLoss()
{
    QMainWindow window;
    auto *content = new QWidget;
    auto *outside = new QLineEdit(content);
    outside->setGeometry(10, 10, 100, 24);
    window.setCentralWidget(content);
    window.resize(800, 600);
    window.show();
    // Focus needs an active window, so waiting for exposure alone would not be enough here.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    auto *inside = new QLineEdit;
    inside->resize(150, 24);
    AttachedWindow *popover = AttachedWindow::create(inside, QPointF(400, 300), &window, SideAbove, 18);
    popover->makeKeyAndOrderFront();
    QTRY_COMPARE(QApplication::focusWidget(), inside);
    QCOMPARE(m_controller.closings, 0);

    // No click is involved: the focus moving out of the popover is a loss by itself.
    outside->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_controller.closings, 1);

    inside->setFocus(Qt::MouseFocusReason);
    // Focus coming back in makes the popover key again, without which the next loss could not
    // count.
    QVERIFY(popover->isKeyWindow());
    // Switching to another application takes key status too.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(m_controller.closings, 2);
    // The first signal already took key status, so the repeat has nothing left to report.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(m_controller.closings, 2);

    popover->makeKeyAndOrderFront();
    QVERIFY(popover->isKeyWindow());
    // Closing the popover while it is key is a loss as well; deleting it afterwards reports nothing.
    popover->hide();
    QCOMPARE(m_controller.closings, 3);
    delete popover;
    QCOMPARE(m_controller.closings, 3);
}

void TestAttachedWindow::screenshotFollowsTheOutline()
{
    std::unique_ptr<QWidget> host(makeHost());
    AttachedWindow *popover =
        AttachedWindow::create(makeView(100, 60, Qt::blue), QPointF(400, 300), host.get(), SideBelow, 0);
    popover->setBorderColor(Qt::red);
    popover->setBackgroundColor(Qt::white);
    popover->setViewMargin(10);
    popover->setBorderWidth(5);
    popover->setCornerRadius(10);
    popover->setArrowBaseWidth(20);
    popover->setArrowHeight(16);
    host->show();
    popover->makeKeyAndOrderFront();
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));

    // A 120 x 80 outline below a 16-point arrow room: 120 x 96, hanging from the point, whose y 300
    // from the bottom of the 578-high content is Qt y 278.
    QCOMPARE(popover->geometry(), QRect(340, 278, 120, 96));
    // The host is grabbed, not the popover, so that the host's gray appears in the transparent
    // parts and the shadow outside the popover's rectangle is caught too.
    const QImage shot = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = popover->geometry().topLeft();
    auto at = [&](int x, int y) { return QColor(shot.pixel(origin + QPoint(x, y))); };
    // Outside the outline the host shows, at most darkened by the popover's shadow.
    auto hostShows = [](const QColor &c) {
        // The host's gray has equal channels of 0x33, and a shadow lowers them together. Red and
        // blue fail for unequal channels, white for being too bright.
        return c.red() == c.green() && c.green() == c.blue() && c.red() <= 0x33 && c.red() >= 0x10;
    };

    // y 56 is the middle of the outline, 16 + 80 / 2. Along it the border covers x 0 to 5, the
    // rest of the margin 5 to 10, and the view starts at 10.
    QCOMPARE(at(3, 56), QColor(Qt::red));   // the border, inside the outline's left edge
    QCOMPARE(at(8, 56), QColor(Qt::white)); // the fill between the border and the view
    QCOMPARE(at(15, 56), QColor(Qt::blue)); // the view
    QCOMPARE(at(116, 56), QColor(Qt::red)); // the border on the right
    QCOMPARE(at(60, 93), QColor(Qt::red));  // the border at the bottom
    // Within the outline this is (1, 1), about 12.7 from the centre of the corner's circle at (10,
    // 10) and so outside its radius 10.
    QVERIFY2(hostShows(at(1, 17)), "the round top-left corner leaves the host showing");
    QVERIFY2(hostShows(at(118, 94)), "and the bottom-right one");
    QVERIFY2(hostShows(at(8, 8)), "the arrow room beside the arrow is transparent");
    QVERIFY2(hostShows(at(100, 8)), "on both sides");
    // The arrow narrows from 20 wide at y 16 to its tip at (60, 0), so x 60 meets it at both
    // heights, while x 8 and 100 miss its base, which runs from 50 to 70.
    QVERIFY2(!hostShows(at(60, 10)), "the arrow points up at the attachment point");
    QVERIFY2(!hostShows(at(60, 3)), "the arrow reaches almost to the point");
    QVERIFY2(hostShows(at(60, -3)), "nothing is drawn above the point");
    // The popover ends at y 96, so this probe reads the host itself, whose red of 0x33 must have
    // been darkened.
    QVERIFY2(at(60, 98).red() < 0x30, "the shadow falls below the popover");
}

namespace {

// A host laid out as the screens are: a bar along the top, a field centred along the bottom and
// a table filling what is left, all set again from the host's size on every resize.
class LaidOutHost : public QWidget
{
public:
    // The member initializers have made the three children before this body runs. The object names
    // let the test find a child by the widget column of its data.
    LaidOutHost()
    {
        bar->setObjectName(QStringLiteral("bar"));
        field->setObjectName(QStringLiteral("field"));
        table->setObjectName(QStringLiteral("table"));
        resize(800, 578);
    }

    QWidget *bar = new QWidget(this);
    QWidget *field = new QWidget(this);
    QWidget *table = new QWidget(this);

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The constructor resizes a hidden host, so these frames are first set when it is shown.
        // At 800 x 578 the bar covers y 0 to 84, the table 100 to 478 and the field 518 to 542, so
        // no two overlap.
        bar->setGeometry(0, 0, width(), 84);
        field->setGeometry(width() / 5, height() - 60, 3 * width() / 5, 24);
        table->setGeometry(width() / 5, 100, 3 * width() / 5, height() - 200);
    }
};

} // namespace

void TestAttachedWindow::popoverFollowsTheWidgetUnderItsPoint_data()
{
    // Points in the host's lower-left coordinates at 800 x 578, and where they belong at 1200 x 900.
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QPointF>("there");
    // Qt y is 578 - 496 = 82, two above the bar's lower edge, and at a height of 900 that is 900 -
    // 82 = 818. The middle of the width stays the middle.
    QTest::newRow("under the middle of the top bar")
        << QPointF(400, 496) << int(SideBelow) << "bar" << QPointF(600, 818);
    // The field keeps its place from the bottom, so y stays 48 while x moves with the field's
    // centre.
    QTest::newRow("above the middle of the bottom field")
        << QPointF(400, 48) << int(SideAbove) << "field" << QPointF(600, 48);
    // The offset from the table's corner, 10 across and 8 down, is kept: the corner goes from
    // (160, 100) to (240, 100), which gives x 250 and y 900 - 108 = 792. Scaling with the table
    // would give x 255.
    QTest::newRow("near the table's top left")
        << QPointF(170, 470) << int(SideBelowRightward) << "table" << QPointF(250, 792);
}

void TestAttachedWindow::popoverFollowsTheWidgetUnderItsPoint()
{
    QFETCH(QPointF, point);
    QFETCH(int, side);
    QFETCH(QString, widget);
    QFETCH(QPointF, there);
    LaidOutHost host;
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Makes sure the point lies on the intended widget, before a popover could cover it.
    QVERIFY(host.childAt(QPointF(point.x(), 578 - point.y()).toPoint()) == host.findChild<QWidget *>(widget));
    AttachedWindow *popover = AttachedWindow::create(makeView(100, 60), point, &host, side, 0);
    popover->makeKeyAndOrderFront();
    // Going up in two steps and later back down lets an error made in each move add up and show.
    host.resize(1000, 700);
    host.resize(1200, 900);
    AttachedWindow *fresh = AttachedWindow::create(makeView(100, 60), there, &host, side, 0);
    // The expected geometry comes from a popover created afresh at the new point, so size, margin
    // and arrow need no figures here.
    QCOMPARE(popover->geometry(), fresh->geometry());
    host.resize(800, 578);
    QCOMPARE(popover->frame(), AttachedWindow::create(makeView(100, 60), point, &host, side, 0)->frame());
}

QTEST_MAIN(TestAttachedWindow)
#include "test_attachedwindow.moc"
