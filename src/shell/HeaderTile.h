#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace mvt {

// One action of a screen header: an icon over a strip that carries the caption, and a transparent
// button that takes the clicks. The pictures are placed once in the header's 106-point height; the
// button's frame is the screen's to set at each layout pass (tiles of a mode not shown get a zero
// frame). Tiles are 66 points wide, or 88 at the header's left edge; the widgets belong to the header.
class HeaderTile
{
public:
    struct Look
    {
        QString icon;
        QString caption;
        QString toolTip;
        // The strip under the icon; every tile but a few uses the narrow one.
        QString strip = QStringLiteral("FrameMenuButtonLower.png");
    };

    static constexpr double kNarrowWidth = 66;
    static constexpr double kWideWidth = 88;
    static constexpr double kHeaderHeight = 106;

    HeaderTile(QWidget *header, double x, double width, const Look &look);

    QLabel *iconView() const { return m_icon; }
    QLabel *stripView() const { return m_strip; }
    QLabel *label() const { return m_label; }
    QPushButton *button() const { return m_button; }

    // The button's frame in the header, origin at the lower left; a zero size hides it.
    void setButtonFrame(double x, double y, double width, double height);

private:
    QLabel *m_icon;
    QLabel *m_strip;
    QLabel *m_label;
    QPushButton *m_button;
};

} // namespace mvt
