/*
 * Cuts a replaced screen off from outside signals and lays out its children on every resize and
 * show.
 */
#include "shell/Screen.h"

namespace mvt {

Screen::Screen(int viewTag, QWidget *parent) : QWidget(parent), m_viewTag(viewTag)
{}

void Screen::discard()
{
    for (const QMetaObject::Connection &observation : std::as_const(m_observations))
        disconnect(observation);
    m_observations.clear();
    // The loop cut what this screen listens to; this cuts whatever listens to it.
    disconnect();
}

void Screen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFrames();
}

void Screen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutFrames();
}

} // namespace mvt
