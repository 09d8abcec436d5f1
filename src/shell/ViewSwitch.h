#pragma once

#include "shell/SegmentedControl.h"

namespace mvt {

// The All / Filtered / Categories switch of the three recipe list screens (view tags 1, 6 and 7).
// The segment of the screen showing it wears its highlighted picture and does nothing when
// clicked; another segment switches the main window to its screen.
class ViewSwitch : public SegmentedControl
{
    Q_OBJECT

public:
    enum Segment
    {
        All = 0,
        Filtered = 1,
        Categories = 2
    };
    static constexpr int kSegmentWidth = 42;

    ViewSwitch(Segment own, QWidget *parent = nullptr);

    Segment ownSegment() const { return m_own; }
    static int viewTagOf(int segment);

public slots:
    void segmentAction(int segment);

private:
    Segment m_own;
};

} // namespace mvt
