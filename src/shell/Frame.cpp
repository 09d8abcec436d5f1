/*
 * Mirrors a frame vertically about its parent's height: at height 106, y 42 and height 41 give top
 * 23 and bottom 64.
 */
#include "shell/Frame.h"

#include <cmath>

namespace mvt {

QRect flipToQt(double x, double y, double width, double height, double parentHeight)
{
    const int left = static_cast<int>(std::lround(x));
    const int right = static_cast<int>(std::lround(x + width));
    const int top = static_cast<int>(std::lround(parentHeight - y - height));
    const int bottom = static_cast<int>(std::lround(parentHeight - y));
    return QRect(left, top, right - left, bottom - top);
}

} // namespace mvt
