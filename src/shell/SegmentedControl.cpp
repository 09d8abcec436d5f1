/*
 * Lays out a row of tool buttons, each showing one picture, and passes their clicks on as segment
 * numbers. The constructor makes the buttons and joins them to a group whose idClicked signal
 * becomes segmentClicked; resizeEvent() later gives them their places.
 */
#include "shell/SegmentedControl.h"

#include <QButtonGroup>
#include <QToolButton>

namespace mvt {

SegmentedControl::SegmentedControl(const QList<QIcon> &segments, int segmentWidth, QWidget *parent)
    : QWidget(parent), m_group(new QButtonGroup(this)), m_segmentWidth(segmentWidth)
{
    m_group->setExclusive(false);
    for (const QIcon &image : segments) {
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; margin: 0; }"));
        button->setIcon(image);
        // The size before the append is the button's id, so ids run from 0 and match the list
        // index.
        m_group->addButton(button, static_cast<int>(m_segments.size()));
        m_segments.append(button);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedControl::segmentClicked);
}

void SegmentedControl::setImage(const QIcon &image, int index)
{
    // The index must lie between 0 and segmentCount() - 1; at() doesn't handle others.
    m_segments.at(index)->setIcon(image);
}

void SegmentedControl::setEnabled(bool enabled, int index)
{
    m_segments.at(index)->setEnabled(enabled);
}

bool SegmentedControl::isEnabledForSegment(int index) const
{
    return m_segments.at(index)->isEnabled();
}

// The pictures fill their segments: the control is as high as its frame.
void SegmentedControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (int k = 0; k < segmentCount(); ++k) {
        // With a width of 42, segment 2 starts at x = 84.
        m_segments[k]->setGeometry(k * m_segmentWidth, 0, m_segmentWidth, height());
        m_segments[k]->setIconSize(QSize(m_segmentWidth, height()));
    }
}

} // namespace mvt
