/*
 * Draws a picture button in layers: the picture stretched over the widget, a dark veil while
 * pressed, a rounded border under the mouse, then a dotted focus mark. The focus handlers record
 * how focus arrived, and painting reads that flag.
 */
#include "shell/HoverBorderButton.h"

#include <QFocusEvent>
#include <QPainter>

namespace mvt {

HoverBorderButton::HoverBorderButton(const QPixmap &picture, QWidget *parent)
    : QAbstractButton(parent), m_picture(picture)
{
    // Repaints on entering and leaving, so the border follows the mouse.
    setAttribute(Qt::WA_Hover);
    // Reached with the keyboard; a click leaves no focus mark on the picture.
    setFocusPolicy(Qt::TabFocus);
}

QSize HoverBorderButton::sizeHint() const
{
    // A null picture still gets a usable size; a high-density one is measured in logical pixels,
    // not its raw ones.
    return m_picture.isNull() ? QSize(82, 81) : m_picture.deviceIndependentSize().toSize();
}

void HoverBorderButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_picture.isNull())
        painter.drawPixmap(rect(), m_picture);
    if (isDown())
        painter.fillRect(rect(), QColor(0, 0, 0, 90));
    if (underMouse() && isEnabled()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xD3, 0xD3, 0xD3), 1));
        // The half-pixel inset centres the one-pixel pen on whole pixels and keeps it inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    if (hasFocus() && m_keyboardFocus) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

void HoverBorderButton::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void HoverBorderButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

} // namespace mvt
