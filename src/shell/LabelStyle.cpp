/*
 * Creates and styles the labels and boxes that screens are composed of, setting colours through
 * each widget's own palette. Widgets are handed to the parent passed in, which owns them from then
 * on.
 */
#include "shell/LabelStyle.h"

#include "shell/AppColors.h"
#include "shell/ImageLibrary.h"

#include <QFrame>
#include <QLabel>

namespace mvt {

QFont arialFont(int pixelSize, bool bold, bool italic)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void styleLabel(QLabel *label, const QFont &font, const QColor &color, Qt::Alignment alignment)
{
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(alignment);
    // This is a copy, so the changed colour takes effect only once it is set back on the label.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel *pictureLabel(const QString &imageName, QWidget *parent)
{
    auto *view = new QLabel(parent);
    // An unknown name gives a null pixmap, and the label then shows nothing.
    view->setPixmap(ImageLibrary::pixmap(imageName));
    view->setScaledContents(true);
    return view;
}

QFrame *filledBox(const QString &fill, QWidget *parent)
{
    auto *box = new QFrame(parent);
    // Without this the frame would not paint its palette's Window colour and the parent would show
    // through.
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, AppColors::colorWithHexColorString(fill));
    box->setPalette(palette);
    return box;
}

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    return fieldLabel(text, AppColors::colorWithHexColorString(QStringLiteral("7F2B09")), parent);
}

QLabel *fieldLabel(const QString &text, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    styleLabel(label, arialFont(12), color, Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace mvt
