#pragma once

#include <QRect>

namespace mvt {

// Frames are written as (x, y, width, height) with the origin at the lower left, y upwards.
// flipToQt turns one into a Qt rectangle inside a parent of the given height, rounding the
// edges rather than the size, so neighbouring frames still meet.
QRect flipToQt(double x, double y, double width, double height, double parentHeight);

// The height the frames of the main window are written against: the content plus the 22-point
// title bar they include.
constexpr int kTitleBarHeight = 22;

} // namespace mvt
