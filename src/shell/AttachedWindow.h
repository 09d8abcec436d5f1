#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

namespace mvt {

// Where a popover sits relative to the point it is attached to.
enum AttachedWindowSide
{
    SideLeft = 0,
    SideBelow = 1,
    SideRight = 2,
    SideAbove = 3,
    SideLeftUpward = 4,
    SideLeftDownward = 5,
    SideRightUpward = 6,
    SideRightDownward = 7,
    SideAboveLeftward = 8,
    SideAboveRightward = 9,
    SideBelowLeftward = 10,
    SideBelowRightward = 11,
    SideAutomatic = 12
};

// A popover: one content view next to a point of the main window, inside an outline with round
// corners and an optional arrow. It lives as an overlay child of the main window's content, above
// every screen widget. Its frame and outline are worked out with the origin at the lower left, y
// upwards, in the coordinates the screens use (the content plus the title bar height).
//
// While the window's size changes it stays attached to its point: the point keeps its place on the
// widget it lay on when the popover opened, by that widget's nearest edge or its middle on each axis.
//
// It is "key" from makeKeyAndOrderFront until focus or a press goes elsewhere in the main window,
// or the application is deactivated; each such loss is reported once to the controller.
class AttachedWindow : public QWidget
{
    Q_OBJECT

public:
    // Null when there is no view. The window may be the main window or its content widget; without
    // one the popover is a top-level frameless window placed against the screen.
    static AttachedWindow *create(QWidget *view, const QPointF &point, QWidget *window, int side, double distance);
    ~AttachedWindow() override;
    // A point of a widget's own coordinates, given as create() takes points for that window.
    static QPointF attachmentPoint(QWidget *window, const QWidget *widget, const QPointF &point);

    QColor windowBackgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    double viewMargin() const { return m_viewMargin; }
    void setViewMargin(double margin);
    double arrowBaseWidth() const { return m_arrowBaseWidth; }
    void setArrowBaseWidth(double width);
    double arrowHeight() const { return m_arrowHeight; }
    void setArrowHeight(double height);
    bool hasArrow() const { return m_hasArrow; }
    void setHasArrow(bool hasArrow);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    bool drawsRoundCornerBesideArrow() const { return m_drawsRoundCornerBesideArrow; }
    void setDrawsRoundCornerBesideArrow(bool rounded);

    int side() const { return m_side; }
    QWidget *view() const { return m_view; }
    // The popover's frame in the lower-left coordinates of its window, and the view's frame inside it.
    QRectF frame() const { return m_frame; }
    QRectF viewFrame() const { return m_viewFrame; }
    // The outline in the popover's own lower-left coordinates, as painted.
    QPainterPath backgroundPath() const;

    // The look of the dark panels the list screens open: white border colour, dark grey fill, no
    // margin, border or arrow, corners of radius 5.
    void setDarkPanelLook();

    void makeKeyAndOrderFront();
    // Takes the popover off its window at once and deletes it, view included, once control is back in
    // the event loop, so that a view may close its own popover from one of its slots.
    void removeAndRelease();
    bool isKeyWindow() const { return m_isKey; }

signals:
    void didResignKey();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    AttachedWindow(QWidget *view, const QPointF &point, QWidget *host, int side, double distance);

    void _updateGeometry();
    int _bestSideForAutomaticPosition() const;
    double _arrowInset() const;
    void _updateBackground();
    void _appendArrowToPath(QPainterPath &path, int edge) const;
    void _redisplay();

    void attachToAnchor();
    void followAnchor();
    bool isOnAnchorChain(const QObject *object) const;
    double parentHeight() const;
    QRectF visibleFrame() const;
    bool contains(const QWidget *widget) const;
    void resignKey();

    QColor m_backgroundColor;
    QColor m_borderColor;
    double m_borderWidth = 2;
    double m_viewMargin = 2;
    double m_arrowBaseWidth = 20;
    double m_arrowHeight = 16;
    bool m_hasArrow = true;
    double m_cornerRadius = 8;
    bool m_drawsRoundCornerBesideArrow = true;

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_host;
    QPointF m_point;
    int m_side;
    double m_distance;
    // Where the point lies on the anchor: a fraction of its size on each axis (0, 0.5 or 1) and an
    // offset from there, in the anchor's own coordinates.
    QPointer<QWidget> m_anchor;
    QPointF m_anchorFraction;
    QPointF m_anchorOffset;
    QRectF m_viewFrame;
    QRectF m_frame;
    bool m_resizing = false;
    bool m_isKey = false;
    QPixmap m_background;
};

} // namespace mvt
