/*
 * Builds the three-segment switch and turns a click into a change of view. The constructor picks
 * the pictures for the current screen and connects the inherited segmentClicked to
 * segmentAction(), which maps the segment to a view tag and hands that to the shell controller.
 */
#include "shell/ViewSwitch.h"

#include "shell/ImageLibrary.h"
#include "shell/ShellController.h"
#include "texts/Resource.h"

#include <QToolButton>

namespace mvt {

namespace {
QList<QIcon> segmentImages(ViewSwitch::Segment own)
{
    const QString names[] = {QStringLiteral("FrameButtonViewList"), QStringLiteral("FrameButtonViewFilter"),
                             QStringLiteral("FrameButtonViewDetails")};
    const QString extensions[] = {QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".png")};
    QList<QIcon> images;
    for (int k = 0; k < 3; ++k) {
        // With Filtered as own, segment 1 loads "FrameButtonViewFilter2.jpg" while segment 0 keeps
        // "FrameButtonViewList.png".
        const QString suffix = k == own ? QStringLiteral("2") : QString();
        images.append(QIcon(ImageLibrary::pixmap(names[k] + suffix + extensions[k])));
    }
    return images;
}
} // namespace

ViewSwitch::ViewSwitch(Segment own, QWidget *parent)
    : SegmentedControl(segmentImages(own), kSegmentWidth, parent), m_own(own)
{
    const QString tips[] = {Resource::Form_All(), Resource::Form_Filtered(), Resource::Form_Categories()};
    for (int k = 0; k < segmentCount(); ++k) {
        segment(k)->setToolTip(tips[k]);
        segment(k)->setAccessibleName(tips[k]);
    }
    connect(this, &SegmentedControl::segmentClicked, this, &ViewSwitch::segmentAction);
}

int ViewSwitch::viewTagOf(int segment)
{
    // The order follows the Segment enum, so Categories (2) gives 7. The index isn't checked here;
    // segmentAction() does that before calling.
    static constexpr int tags[] = {1, 6, 7};
    return tags[segment];
}

void ViewSwitch::segmentAction(int segment)
{
    if (segment == m_own || segment < 0 || segment >= segmentCount())
        return;
    // Without an installed controller the click has no effect.
    if (ShellController *controller = ShellController::instance())
        controller->changeViewWithTag(viewTagOf(segment));
}

} // namespace mvt
