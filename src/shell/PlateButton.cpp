/*
 * Stacks a plate picture, its caption and a transparent button, each placed once in the
 * constructor.
 */
#include "shell/PlateButton.h"

#include "shell/Frame.h"
#include "shell/LabelStyle.h"
#include "shell/TransparentButton.h"

#include <QLabel>
#include <QPushButton>

namespace mvt {

PlateButton::PlateButton(QWidget *parent, const QRectF &frame, double parentHeight, const QString &caption)
    : m_plate(pictureLabel(QStringLiteral("FrameMenuButtonLower2.png"), parent)), m_label(new QLabel(caption, m_plate)),
      m_button(transparentButton(caption, parent))
{
    styleLabel(m_label, arialFont(12), Qt::white, Qt::AlignCenter);
    const QRect rect = flipToQt(frame.x(), frame.y(), frame.width(), frame.height(), parentHeight);
    m_plate->setGeometry(rect);
    // Flipped against the plate's own height: in a frame 30 high the label's top is at 30 - 5 - 18
    // = 7.
    m_label->setGeometry(flipToQt(0, 5, frame.width(), 18, frame.height()));
    m_button->setGeometry(rect);
    // The button must lie above the plate to receive the clicks.
    m_button->raise();
}

} // namespace mvt
