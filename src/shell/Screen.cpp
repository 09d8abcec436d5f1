#include "shell/Screen.h"

namespace mvt {

Screen::Screen(int viewTag, QWidget *parent) : QWidget(parent), m_viewTag(viewTag)
{}

void Screen::discard()
{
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
