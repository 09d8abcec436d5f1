/*
 * Places a popover beside a point, draws its outline into a pixmap and keeps both in step with the
 * widgets around that point. Construction settles the side, ties the point to a widget, then works
 * out the geometry and last the background, which takes its size from the geometry. Later changes
 * of size or shape go through _redisplay(), which repeats those last two steps, while colours and
 * border width only redraw the pixmap. An event filter on the application and two of its signals
 * drive the key status and the following of the anchor. Positions are worked out with y upwards
 * and flipped when they are handed to Qt.
 */
#include "shell/AttachedWindow.h"

#include "shell/Frame.h"
#include "shell/ShellController.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace mvt {

namespace {

// The edges in the order backgroundPath() walks them, clockwise from the top left corner.
enum Edge
{
    TopEdge,
    RightEdge,
    BottomEdge,
    LeftEdge
};

// A quarter circle from the end of one edge, through the corner, to the start of the next; the
// cubic with these control points stays within a fraction of a pixel of the true arc.
void appendCorner(QPainterPath &path, const QPointF &corner, const QPointF &to)
{
    // Four thirds of (square root of 2 minus 1), the usual handle length for a quarter circle. At
    // radius 8 each control point lies about 4.42 from its end point towards the corner.
    constexpr double kappa = 0.5522847498;
    const QPointF from = path.currentPosition();
    path.cubicTo(from + (corner - from) * kappa, to + (corner - to) * kappa, to);
}

// A main window is replaced by its central widget, so that create() and attachmentPoint() measure
// from the same lower left corner. Another widget, or null, comes back unchanged.
QWidget *hostFor(QWidget *window)
{
    if (auto *main = qobject_cast<QMainWindow *>(window); main && main->centralWidget())
        return main->centralWidget();
    return window;
}

// The height points are flipped against inside the host, or on the screen without one. Screens write
// their points from the bottom of their own area, as they do their frames, so the host's own height.
double flipHeight(const QWidget *host)
{
    if (host)
        return host->height();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

// The one of an axis' start, middle and end that lies nearest to the position.
double nearestFraction(double position, double length)
{
    // A tie keeps the earlier fraction, because the comparison is strict. On a length of 100,
    // position 25 gives 0, 30 gives 0.5 and 80 gives 1.
    double best = 0;
    for (const double fraction : {0.5, 1.0}) {
        if (std::abs(position - fraction * length) < std::abs(position - best * length))
            best = fraction;
    }
    return best;
}

} // namespace

QPointF AttachedWindow::attachmentPoint(QWidget *window, const QWidget *widget, const QPointF &point)
{
    const QWidget *host = hostFor(window);
    // Going through global coordinates lets the widget lie anywhere, not just below the host. In a
    // host 600 high, a point 100 from the top comes back with y = 500.
    const QPointF global = widget->mapToGlobal(point);
    const QPointF inHost = host ? host->mapFromGlobal(global) : global;
    return {inHost.x(), flipHeight(host) - inHost.y()};
}

AttachedWindow *AttachedWindow::create(QWidget *view, const QPointF &point, QWidget *window, int side, double distance)
{
    if (!view)
        return nullptr;
    return new AttachedWindow(view, point, hostFor(window), side, distance);
}

AttachedWindow::AttachedWindow(QWidget *view, const QPointF &point, QWidget *host, int side, double distance)
    : QWidget(host), m_backgroundColor(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.75f)), m_borderColor(Qt::white),
      m_view(view), m_host(host), m_point(point), m_side(side), m_distance(distance)
{
    // Without a host the popover is a window of its own, and the outline it paints takes the place
    // of the system's frame.
    if (!host)
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // The pixmap stays transparent outside the outline, so whatever lies behind has to show
    // through there.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 150));
    setGraphicsEffect(shadow);
    // An explicit hide keeps the popover down when the host is shown later; Qt would otherwise
    // show it along with the host's other children.
    hide();

    // The popover owns the view from here on and deletes it with itself. Changing the parent hides
    // a widget, so the view has to be shown again to appear with the popover.
    view->setParent(this);
    view->show();
    // The side must be settled before _updateGeometry(), whose switches have no case for the
    // automatic one. It is chosen once: followAnchor() moves the popover later but keeps its side.
    if (m_side == SideAutomatic)
        m_side = _bestSideForAutomaticPosition();
    attachToAnchor();
    _updateGeometry();
    _updateBackground();

    // Installed on the application because the widgets to watch are scattered: the view, the
    // anchor with its parents, and whatever gets pressed.
    qApp->installEventFilter(this);
    // Focus going nowhere, or into a popup such as a combo box list, leaves the key status alone.
    // Focus arriving inside the popover makes it key even without makeKeyAndOrderFront().
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now || (now->window()->windowType() == Qt::Popup))
            return;
        if (contains(now))
            m_isKey = true;
        else if (m_isKey)
            resignKey();
    });
    // When another application takes over, the focus goes to no widget of this one, which the
    // handler above ignores, so that loss is caught here.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && m_isKey)
            resignKey();
    });
}

AttachedWindow::~AttachedWindow()
{
    // Going away is not a loss of key status the controller has to hear about.
    m_isKey = false;
    qApp->removeEventFilter(this);
}

void AttachedWindow::makeKeyAndOrderFront()
{
    show();
    raise();
    // Set here and not left to the focus handler, because a disabled view, or none at all, causes
    // no focus change.
    m_isKey = true;
    if (m_view)
        m_view->setFocus(Qt::PopupFocusReason);
}

void AttachedWindow::setDarkPanelLook()
{
    setBorderColor(Qt::white);
    setBackgroundColor(QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3));
    setViewMargin(0);
    setBorderWidth(0);
    setCornerRadius(5);
    // The arrow disappears by having no size, and with it the strip it takes up beside the view.
    // hasArrow() still answers as before.
    setArrowBaseWidth(0);
    setArrowHeight(0);
}

void AttachedWindow::removeAndRelease()
{
    // Hiding a visible popover that is key reports the loss through hideEvent(). This has to
    // happen now, because the destructor clears the flag without reporting.
    hide();
    deleteLater();
}

bool AttachedWindow::contains(const QWidget *widget) const
{
    // isAncestorOf() stops at window borders, so a child that is a window of its own, such as a
    // popup list, does not count as inside.
    return widget == this || isAncestorOf(widget);
}

void AttachedWindow::resignKey()
{
    // Cleared before anyone is told, so that a hide or focus change set off by the listeners finds
    // the popover no longer key and does not report the loss twice.
    m_isKey = false;
    emit didResignKey();
    if (ShellController *controller = ShellController::instance())
        controller->secundaryWindowsClosed();
}

bool AttachedWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Resize) {
        // A new view size changes the whole outline.
        _redisplay();
    } else if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && isOnAnchorChain(watched)) {
        // A move counts as well as a resize, since a shifted parent carries the point along
        // without changing the anchor's size.
        followAnchor();
    } else if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        // The application also filters events for objects that are not widgets, so the type is
        // checked before this cast. Presses in other top-level windows do not end the key status
        // here; a change of focus may.
        auto *target = static_cast<QWidget *>(watched);
        if (contains(target))
            m_isKey = true;
        else if (m_isKey && isVisible() && target->window() == window())
            resignKey();
    }
    return QWidget::eventFilter(watched, event);
}

void AttachedWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Ordering the popover out takes key status from it like any other loss.
    if (m_isKey)
        resignKey();
}

// The screens lay their widgets out again on every resize, each from its own edges or middle; the
// widget under the point tells which of them the point moves with. A point on no widget keeps its
// place as it was given, from the host's lower left.
void AttachedWindow::attachToAnchor()
{
    if (!m_host)
        return;
    // The point is kept with y upwards, while childAt() and mapFrom() count downwards from the
    // host's top.
    const QPointF inHost(m_point.x(), parentHeight() - m_point.y());
    QWidget *anchor = m_host->childAt(inHost.toPoint());
    // The whole chain of parents is searched, as the point may lie on a widget deep inside another
    // popover. Such a point counts as lying on no widget, so this popover does not depend on one
    // that can close.
    for (const QWidget *widget = anchor; widget && widget != m_host; widget = widget->parentWidget()) {
        if (qobject_cast<const AttachedWindow *>(widget))
            anchor = nullptr;
    }
    m_anchor = anchor ? anchor : m_host.data();
    const QPointF local = m_anchor->mapFrom(m_host, inHost);
    // Fractions run downwards as Qt's coordinates do, so (0, 1) is the lower left corner. In a
    // host 600 high, a point at y = 50 is stored as 50 above the bottom edge and still has y = 50
    // when the host grows to 700.
    m_anchorFraction =
        anchor ? QPointF(nearestFraction(local.x(), anchor->width()), nearestFraction(local.y(), anchor->height()))
               : QPointF(0, 1);
    m_anchorOffset =
        local - QPointF(m_anchorFraction.x() * m_anchor->width(), m_anchorFraction.y() * m_anchor->height());
}

void AttachedWindow::followAnchor()
{
    // Both pointers turn null when their widget is deleted; the popover then stays where it was
    // last put.
    if (!m_host || !m_anchor)
        return;
    // On an anchor 200 wide, a point at x = 190 is stored as fraction 1 and offset -10. When the
    // anchor grows to 300 the point moves to 290, still 10 from the right edge.
    const QPointF local(m_anchorFraction.x() * m_anchor->width() + m_anchorOffset.x(),
                        m_anchorFraction.y() * m_anchor->height() + m_anchorOffset.y());
    const QPointF inHost = m_anchor->mapTo(m_host, local);
    // The same point may stand for another place once the host's height has changed.
    m_point = QPointF(inHost.x(), parentHeight() - inHost.y());
    _redisplay();
}

// The anchor and every widget between it and the host: a new size or place of any of them moves
// the point.
bool AttachedWindow::isOnAnchorChain(const QObject *object) const
{
    if (!m_anchor || !m_host || !object->isWidgetType())
        return false;
    const auto *widget = static_cast<const QWidget *>(object);
    // Widgets above the host are left out: moving the main window does not change the point's
    // place inside the host.
    return widget == m_anchor || (widget->isAncestorOf(m_anchor) && (widget == m_host || m_host->isAncestorOf(widget)));
}

double AttachedWindow::parentHeight() const
{
    return flipHeight(m_host);
}

QRectF AttachedWindow::visibleFrame() const
{
    if (m_host)
        return QRectF(0, 0, m_host->width(), m_host->height());
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRectF();
    const QRect available = screen->availableGeometry();
    const double height = screen->geometry().height();
    // The available area is measured from the top and has to be turned over. On a screen 1080
    // high, an area starting at 25 and 1000 high has its bottom at 1080 - 25 - 1000 = 55.
    return QRectF(available.x(), height - available.y() - available.height(), available.width(), available.height());
}

// How far the arrow's tip lies from the popover's end when the arrow sits at that end: the corner,
// if it is round, then half the base. The initial values give 8 + 10 = 18.
double AttachedWindow::_arrowInset() const
{
    return (m_drawsRoundCornerBesideArrow ? m_cornerRadius : 0) + m_arrowBaseWidth / 2;
}

int AttachedWindow::_bestSideForAutomaticPosition() const
{
    const double width = m_view->width() + 2 * m_viewMargin;
    const double height = m_view->height() + 2 * m_viewMargin;
    const double gap = m_distance + m_arrowHeight;
    const double px = m_point.x();
    const double py = m_point.y();
    const double inset = _arrowInset();
    const QRectF visible = visibleFrame();
    const QRectF parent = m_host ? QRectF(0, 0, m_host->width(), parentHeight()) : visible;
    // Lower-left rectangles: y() is the bottom edge, y() + height() the top.
    const double visibleTop = visible.y() + visible.height();
    const double parentTop = parent.y() + parent.height();

    // Below comes first and also remains the answer when no side has room. For a popover of 104 by
    // 64 with a gap of 16, a point at y = 70 leaves too little room (70 - 64 - 16 = -10), so
    // right, left and above are tried in that order.
    int side = SideBelow;
    if (py - height - gap < visible.y()) {
        if (px + width + gap < visible.right())
            side = SideRight;
        else if (px - width - gap > visible.left())
            side = SideLeft;
        else if (py + height + gap < visibleTop)
            side = SideAbove;
    }
    // A popover centred on the point may stick out of the host. It then slides until its arrow is
    // near one end, provided the far end still fits. With height 64 and inset 18, a point at y =
    // 20 would start it at -12; turned upward it spans 2 to 66.
    if (side == SideLeft || side == SideRight) {
        if (py - height / 2 < parent.y()) {
            if (py + height - inset < visibleTop)
                side = side == SideLeft ? SideLeftUpward : SideRightUpward;
        } else if (py + height / 2 >= parentTop) {
            if (py - height + inset >= visible.y())
                side = side == SideLeft ? SideLeftDownward : SideRightDownward;
        }
    } else {
        if (px - width / 2 < parent.left()) {
            if (px + width - inset < visible.right())
                side = side == SideBelow ? SideBelowRightward : SideAboveRightward;
        } else if (px + width / 2 >= parent.right()) {
            if (px - width + inset >= visible.left())
                side = side == SideBelow ? SideBelowLeftward : SideAboveLeftward;
        }
    }
    return side;
}

void AttachedWindow::_updateGeometry()
{
    if (!m_view)
        return;
    const double margin = m_viewMargin;
    double width = m_view->width() + 2 * margin;
    double height = m_view->height() + 2 * margin;
    m_viewFrame = QRectF(margin, margin, m_view->width(), m_view->height());

    const double arrow = m_arrowHeight;
    // The arrow's strip lies on the side facing the point. A popover on the right or above has it
    // before the view in lower-left coordinates, so the view shifts by the strip; on the left or
    // below it comes after the view. The strip follows the arrow height alone and remains when
    // setHasArrow() turns the arrow off.
    switch (m_side) {
    case SideLeft:
    case SideLeftUpward:
    case SideLeftDownward:
        width += arrow;
        break;
    case SideBelow:
    case SideBelowLeftward:
    case SideBelowRightward:
        height += arrow;
        break;
    case SideRight:
    case SideRightUpward:
    case SideRightDownward:
        width += arrow;
        m_viewFrame.translate(arrow, 0);
        break;
    default:
        height += arrow;
        m_viewFrame.translate(0, arrow);
        break;
    }

    const double inset = _arrowInset();
    double x = m_point.x();
    double y = m_point.y();
    // Goes from the point to the popover's lower left corner. The four plain sides are centred on
    // the point; the others put the point one inset from an end, where the arrow's tip is. A
    // popover of 104 by 80 below (300, 400) at distance 0 gets (248, 320), so its top edge touches
    // the point.
    switch (m_side) {
    case SideLeft:
        x -= width + m_distance;
        y -= height / 2;
        break;
    case SideBelow:
        x -= width / 2;
        y -= height + m_distance;
        break;
    case SideRight:
        x += m_distance;
        y -= height / 2;
        break;
    case SideAbove:
        x -= width / 2;
        y += m_distance;
        break;
    case SideLeftUpward:
        x -= width + m_distance;
        y -= inset;
        break;
    case SideLeftDownward:
        x -= width + m_distance;
        y -= height - inset;
        break;
    case SideRightUpward:
        x += m_distance;
        y -= inset;
        break;
    case SideRightDownward:
        x += m_distance;
        y -= height - inset;
        break;
    case SideAboveLeftward:
        x -= width - inset;
        y += m_distance;
        break;
    case SideAboveRightward:
        x -= inset;
        y += m_distance;
        break;
    case SideBelowLeftward:
        x -= width - inset;
        y -= height + m_distance;
        break;
    // This is SideBelowRightward: the arrow is at the left end of the top edge.
    default:
        x -= inset;
        y -= height + m_distance;
        break;
    }
    m_frame = QRectF(x, y, width, height);

    // The two flips need different heights: the popover's frame is measured inside its host, the
    // view's inside the popover.
    setGeometry(flipToQt(x, y, width, height, parentHeight()));
    m_view->setGeometry(flipToQt(m_viewFrame.x(), m_viewFrame.y(), m_viewFrame.width(), m_viewFrame.height(), height));
}

// Draws from the path's current point, so the caller must first bring the path to where the
// arrow's base starts. With base 20 and height 16, an arrow on the top edge from (50, 60) goes to
// its tip at (60, 76) and ends at (70, 60).
void AttachedWindow::_appendArrowToPath(QPainterPath &path, int edge) const
{
    // Nothing is added without an arrow; the caller's next line to the corner closes the stretch.
    if (!m_hasArrow)
        return;
    const double base = m_arrowBaseWidth;
    const double tip = m_arrowHeight;
    const QPointF c = path.currentPosition();
    switch (edge) {
    case TopEdge:
        path.lineTo(c.x() + base / 2, c.y() + tip);
        path.lineTo(c.x() + base, c.y());
        break;
    case RightEdge:
        path.lineTo(c.x() + tip, c.y() - base / 2);
        path.lineTo(c.x(), c.y() - base);
        break;
    case BottomEdge:
        path.lineTo(c.x() - base / 2, c.y() - tip);
        path.lineTo(c.x() - base, c.y());
        break;
    default:
        path.lineTo(c.x() - tip, c.y() + base / 2);
        path.lineTo(c.x(), c.y() + base);
        break;
    }
}

QPainterPath AttachedWindow::backgroundPath() const
{
    // The view with its margin, which is the popover's frame without the arrow's strip.
    const QRectF outline = m_viewFrame.adjusted(-m_viewMargin, -m_viewMargin, m_viewMargin, m_viewMargin);
    // Edges on pixel centres keep the stroked border crisp.
    const double left = std::ceil(outline.x() + 0.5);
    const double right = std::floor(outline.x() + outline.width() - 0.5);
    const double bottom = std::ceil(outline.y() + 0.5);
    const double top = std::floor(outline.y() + outline.height() - 0.5);
    const double midX = (left + right) / 2;
    const double midY = (bottom + top) / 2;
    const double base = m_arrowBaseWidth;
    const int side = m_side;

    // A corner turns square only when rounding beside the arrow is off and the arrow touches that
    // corner. Each list below names the two sides whose arrow does: for the top left, one at the
    // left end of the top edge and one at the top end of the left edge.
    auto radiusAt = [this, side](std::initializer_list<int> besideArrow) {
        if (m_cornerRadius <= 0)
            return 0.0;
        if (!m_drawsRoundCornerBesideArrow &&
            std::find(besideArrow.begin(), besideArrow.end(), side) != besideArrow.end())
            return 0.0;
        return m_cornerRadius;
    };
    const double topLeft = radiusAt({SideBelowRightward, SideRightDownward});
    const double topRight = radiusAt({SideBelowLeftward, SideLeftDownward});
    const double bottomRight = radiusAt({SideAboveLeftward, SideLeftUpward});
    const double bottomLeft = radiusAt({SideAboveRightward, SideRightUpward});

    QPainterPath path;
    // Each edge is drawn the same way: a straight run up to the arrow if it has one, the arrow,
    // then a run to the next corner. An arrow at the start of its edge needs no first run.
    path.moveTo(left + topLeft, top);
    if (side == SideBelowRightward) {
        _appendArrowToPath(path, TopEdge);
    } else if (side == SideBelow) {
        path.lineTo(midX - base / 2, top);
        _appendArrowToPath(path, TopEdge);
    } else if (side == SideBelowLeftward) {
        // One base short of the corner, so that the arrow ends exactly where the corner begins.
        path.lineTo(right - topRight - base, top);
        _appendArrowToPath(path, TopEdge);
    }
    path.lineTo(right - topRight, top);
    if (topRight > 0)
        appendCorner(path, QPointF(right, top), QPointF(right, top - topRight));

    // This edge is walked downwards, so the arrow of SideLeftDownward, at the top, comes at once
    // and that of SideLeftUpward comes last.
    if (side == SideLeftDownward) {
        _appendArrowToPath(path, RightEdge);
    } else if (side == SideLeft) {
        path.lineTo(right, midY + base / 2);
        _appendArrowToPath(path, RightEdge);
    } else if (side == SideLeftUpward) {
        path.lineTo(right, bottom + bottomRight + base);
        _appendArrowToPath(path, RightEdge);
    }
    path.lineTo(right, bottom + bottomRight);
    if (bottomRight > 0)
        appendCorner(path, QPointF(right, bottom), QPointF(right - bottomRight, bottom));

    if (side == SideAboveLeftward) {
        _appendArrowToPath(path, BottomEdge);
    } else if (side == SideAbove) {
        path.lineTo(midX + base / 2, bottom);
        _appendArrowToPath(path, BottomEdge);
    } else if (side == SideAboveRightward) {
        path.lineTo(left + bottomLeft + base, bottom);
        _appendArrowToPath(path, BottomEdge);
    }
    path.lineTo(left + bottomLeft, bottom);
    if (bottomLeft > 0)
        appendCorner(path, QPointF(left, bottom), QPointF(left, bottom + bottomLeft));

    // This edge is walked upwards, so the order is the reverse of the right edge's.
    if (side == SideRightUpward) {
        _appendArrowToPath(path, LeftEdge);
    } else if (side == SideRight) {
        path.lineTo(left, midY - base / 2);
        _appendArrowToPath(path, LeftEdge);
    } else if (side == SideRightDownward) {
        path.lineTo(left, top - topLeft - base);
        _appendArrowToPath(path, LeftEdge);
    }
    path.lineTo(left, top - topLeft);
    if (topLeft > 0)
        appendCorner(path, QPointF(left, top), QPointF(left + topLeft, top));
    path.closeSubpath();
    return path;
}

void AttachedWindow::_updateBackground()
{
    const double ratio = devicePixelRatioF();
    // At least one pixel each way, since a painter cannot start on an empty pixmap. The size is in
    // device pixels: 104 by 80 at ratio 2 makes 208 by 160, while drawing still uses the widget's
    // units.
    QPixmap image(QSize(std::max(1, width()), std::max(1, height())) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is copied into the member.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps y to height minus y: in a frame 80 high, the outline's top at 80 lands on row 0.
        const QPainterPath outline = QTransform(1, 0, 0, -1, 0, m_frame.height()).map(backgroundPath());
        painter.setClipPath(outline);
        painter.fillPath(outline, m_backgroundColor);
        if (m_borderWidth > 0) {
            // Half of the doubled line falls outside the clip, so exactly the border width shows.
            QPen pen(m_borderColor, 2 * m_borderWidth);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.strokePath(outline, pen);
        }
    }
    m_background = image;
    update();
}

void AttachedWindow::_redisplay()
{
    // _updateGeometry() may resize the view, and the event filter answers that with another call
    // to this method. The flag stops it there.
    if (m_resizing)
        return;
    m_resizing = true;
    const bool wasEnabled = updatesEnabled();
    // Keeps the new size from being painted with the old pixmap. The earlier state is put back
    // afterwards, in case updates were already off.
    setUpdatesEnabled(false);
    _updateGeometry();
    _updateBackground();
    setUpdatesEnabled(wasEnabled);
    m_resizing = false;
}

void AttachedWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Painting only copies the prepared pixmap, so a change to the look has no effect until
    // _updateBackground() has run.
    painter.drawPixmap(0, 0, m_background);
}

void AttachedWindow::setBackgroundColor(const QColor &color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    _updateBackground();
}

void AttachedWindow::setBorderColor(const QColor &color)
{
    if (color == m_borderColor)
        return;
    m_borderColor = color;
    _updateBackground();
}

void AttachedWindow::setBorderWidth(double width)
{
    // The margin is the upper limit: a width of 5 at margin 2 becomes 2. For a wider border, set
    // the margin first.
    m_borderWidth = std::min(width, m_viewMargin);
    _updateBackground();
}

void AttachedWindow::setViewMargin(double margin)
{
    m_viewMargin = std::max(margin, 0.0);
    // The border is drawn inside the margin, so a smaller margin narrows it too.
    m_borderWidth = std::min(m_borderWidth, m_viewMargin);
    // Applying the radius again fits it to the new margin, then the arrow's base to the radius,
    // and ends in _redisplay(), so the limits are settled before the drawing.
    setCornerRadius(m_cornerRadius);
}

void AttachedWindow::setCornerRadius(double radius)
{
    const double shorter = std::min(m_viewFrame.width(), m_viewFrame.height());
    // Two corners and the arrow must fit on the shorter side: 40 with margin 2 and base 20 allows
    // (44 - 20) / 2 = 12. The limit uses the base in force now, so the order of calls matters, and
    // only the limited value is kept.
    const double limited = std::min(radius, (shorter + 2 * m_viewMargin - m_arrowBaseWidth) / 2);
    m_cornerRadius = limited > 0 ? limited : 0;
    setArrowBaseWidth(m_arrowBaseWidth);
}

void AttachedWindow::setArrowBaseWidth(double width)
{
    const double shorter = std::min(m_viewFrame.width(), m_viewFrame.height());
    // The arrow may take what the corners leave over: a shorter side of 40 with margin 2 and
    // radius 8 leaves 28, or 36 when the corner beside the arrow is square.
    double limit = shorter + 2 * m_viewMargin - m_cornerRadius;
    if (m_drawsRoundCornerBesideArrow)
        limit -= m_cornerRadius;
    m_arrowBaseWidth = std::max(0.0, std::min(width, limit));
    _redisplay();
}

void AttachedWindow::setArrowHeight(double height)
{
    if (height == m_arrowHeight)
        return;
    m_arrowHeight = height;
    _redisplay();
}

void AttachedWindow::setHasArrow(bool hasArrow)
{
    if (hasArrow == m_hasArrow)
        return;
    m_hasArrow = hasArrow;
    _redisplay();
}

void AttachedWindow::setDrawsRoundCornerBesideArrow(bool rounded)
{
    if (rounded == m_drawsRoundCornerBesideArrow)
        return;
    // This can move the popover too, since _arrowInset() counts the corner only while it is round.
    m_drawsRoundCornerBesideArrow = rounded;
    _redisplay();
}

} // namespace mvt
