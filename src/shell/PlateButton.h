#pragma once

#include <QRectF>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace mvt {

// A button of a popover's content: the plate "FrameMenuButtonLower2.png" stretched over its frame,
// the caption in white "Arial" 12 at (0, 5, width, 18) inside it, and a transparent button over the
// plate that takes the clicks. The frame is (x, y, width, height) with the origin at the lower left of
// a parent of the given height, set once.
class PlateButton
{
public:
    PlateButton(QWidget *parent, const QRectF &frame, double parentHeight, const QString &caption);

    QLabel *plate() const { return m_plate; }
    QLabel *label() const { return m_label; }
    QPushButton *button() const { return m_button; }

private:
    QLabel *m_plate;
    QLabel *m_label;
    QPushButton *m_button;
};

} // namespace mvt
