/*
 * Paints a wheel of spokes and turns it with a timer: each tick advances the step and asks for a
 * repaint, and painting works out the opacity of every spoke from that step. Stopping only halts
 * the timer, so the wheel stays visible in its last position.
 */
#include "online/ActivityIndicator.h"

#include <QPainter>

namespace mvt {

namespace {
constexpr int kSpokes = 12;
constexpr int kStepMs = 80;
} // namespace

ActivityIndicator::ActivityIndicator(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void ActivityIndicator::startAnimation()
{
    m_timer.start(kStepMs);
}

void ActivityIndicator::stopAnimation()
{
    m_timer.stop();
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen(Qt::white, side / 10.0, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke of the current step is brightest; those behind it fade out.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor colour = Qt::white;
        // Age 0 gives an alpha of 1.0 and age 11 gives 0.25, so even the oldest spoke stays
        // faintly visible.
        colour.setAlphaF(1.0 - 0.75 * age / (kSpokes - 1));
        pen.setColor(colour);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.44));
        painter.rotate(360.0 / kSpokes);
    }
}

} // namespace mvt
