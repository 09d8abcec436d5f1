#include "shell/HeaderTile.h"

#include "shell/Frame.h"
#include "shell/LabelStyle.h"
#include "shell/TransparentButton.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace mvt {

namespace {
constexpr double kStripHeight = 17;
constexpr int kCaptionSize = 12;
constexpr int kSmallestCaptionSize = 9;

// A caption longer than its strip ("Delete permanently") is set smaller, and what still does not
// fit ends in an ellipsis, so it is never cut off at the strip's edges.
void fitCaption(QLabel *label, const QString &caption, double width)
{
    const int room = static_cast<int>(width) - 4;
    QFont font = arialFont(kCaptionSize);
    while (font.pixelSize() > kSmallestCaptionSize && QFontMetrics(font).horizontalAdvance(caption) > room)
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
    label->setText(QFontMetrics(font).elidedText(caption, Qt::ElideRight, room));
}
} // namespace

HeaderTile::HeaderTile(QWidget *header, double x, double width, const Look &look)
    : m_icon(pictureLabel(look.icon, header)), m_strip(pictureLabel(look.strip, header)), m_label(new QLabel(m_strip)),
      m_button(transparentButton(look.caption, header))
{
    styleLabel(m_label, arialFont(kCaptionSize), Qt::white, Qt::AlignCenter);
    fitCaption(m_label, look.caption, width);
    m_icon->setGeometry(flipToQt(x, 60, width, 24, kHeaderHeight));
    m_strip->setGeometry(flipToQt(x, 43, width, kStripHeight, kHeaderHeight));
    m_label->setGeometry(flipToQt(0, 0, width, 18, kStripHeight));
    m_button->setToolTip(look.toolTip);
    m_button->raise();
}

void HeaderTile::setButtonFrame(double x, double y, double width, double height)
{
    const bool shown = width > 0 && height > 0;
    m_button->setGeometry(shown ? flipToQt(x, y, width, height, kHeaderHeight) : QRect(qRound(x), 0, 0, 0));
    m_button->setVisible(shown);
}

} // namespace mvt
