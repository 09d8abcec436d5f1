#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace mvt {

// The looks the shell's screens share. Sizes are in pixels, so a point of the frames is one pixel.
QFont arialFont(int pixelSize, bool bold = false, bool italic = false);

// Shows the label's text as it is (never as markup), in the font, colour and alignment given.
void styleLabel(QLabel *label, const QFont &font, const QColor &color, Qt::Alignment alignment);

// A label that shows the named image stretched over its frame.
QLabel *pictureLabel(const QString &imageName, QWidget *parent);

// A frame filled with one colour ("RRGGBB"): the light boxes the screens' fields lie on.
QFrame *filledBox(const QString &fill, QWidget *parent);

// The caption over a field on a screen's light box: "Arial" 12 in "7F2B09", left aligned.
QLabel *fieldLabel(const QString &text, QWidget *parent);
// The same caption in another colour.
QLabel *fieldLabel(const QString &text, const QColor &color, QWidget *parent);

} // namespace mvt
