/*
 * Adds a title image at the left of a line edit and an image button at its right, both shrunk to
 * the field's height. Their frames are worked out anew from the image names and the current size
 * for each painting, hit test and layout. The text margins are stored in the line edit instead, so
 * they are refreshed on a resize and when either image changes. A press on the button changes what
 * is drawn until the release, and a release over it calls the target's action by name.
 */
#include "shell/BGImageTextField.h"

#include "shell/Frame.h"
#include "shell/ImageLibrary.h"

#include <QMouseEvent>
#include <QPainter>

namespace mvt {

namespace {
constexpr int kImageGap = 4;
constexpr int kButtonGap = 6;
constexpr int kHeightAllowance = 3;
} // namespace

BGImageTextField::BGImageTextField(QWidget *parent) : QLineEdit(parent)
{
    // Presses are the button's or nobody's: they never make the field the one that edits, which
    // is where the edit keys and the menu bar's edit items would act.
    setFocusPolicy(Qt::TabFocus);
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // on hovering.
    setMouseTracking(true);
}

void BGImageTextField::setTitleImage(const QString &name)
{
    m_titleImage = name;
    updateTextMargins();
    update();
}

void BGImageTextField::setButtonImage(const QString &name)
{
    m_buttonImage = name;
    updateTextMargins();
    update();
}

void BGImageTextField::setAlternateButtonImage(const QString &name)
{
    // The margins can stay, because the button's frame follows the ordinary image even while this
    // one is shown.
    m_alternateButtonImage = name;
    update();
}

QPixmap BGImageTextField::resizeImage(const QPixmap &image) const
{
    // Images are only ever shrunk. In a field 25 high the limit is 22, so an image of 44 by 44
    // becomes 22 by 22 and one of 16 by 16 stays as it is.
    const int limit = height() - kHeightAllowance;
    if (image.isNull() || limit <= 0 || image.height() <= limit)
        return image;
    const int width = qRound(double(image.width()) * limit / image.height());
    return image.scaled(width, limit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPixmap BGImageTextField::fittedImage(const QString &name) const
{
    return name.isEmpty() ? QPixmap() : resizeImage(ImageLibrary::pixmap(name));
}

QRect BGImageTextField::centredFrame(const QPixmap &image, double x) const
{
    if (image.isNull())
        return QRect();
    const double w = image.width();
    const double h = image.height();
    // A negative x asks for the right end: in a field 200 wide, an image 20 wide starts at 200 -
    // 20 - 4 = 176.
    const double left = x < 0 ? width() - w - kImageGap : x;
    return flipToQt(left, height() / 2.0 - h / 2, w, h, height());
}

QRect BGImageTextField::calculateButtonFrame() const
{
    return centredFrame(fittedImage(m_buttonImage), -1);
}

QRect BGImageTextField::calculateImageFrame() const
{
    return centredFrame(fittedImage(m_titleImage), kImageGap);
}

QRect BGImageTextField::calculateTextFrame(const QRect &rect) const
{
    QRect text = rect;
    // setLeft() keeps the right edge and setWidth() the left one, so each cut takes from its own
    // end. With two images 20 wide, a field of 200 leaves text from 24, 150 wide.
    if (const QRect image = calculateImageFrame(); !image.isEmpty())
        text.setLeft(text.left() + image.width() + kImageGap);
    if (const QRect button = calculateButtonFrame(); !button.isEmpty())
        text.setWidth(text.width() - (button.width() + kButtonGap));
    return text;
}

void BGImageTextField::updateTextMargins()
{
    const QRect all = rect();
    const QRect text = calculateTextFrame(all);
    setTextMargins(text.left() - all.left(), 0, all.right() - text.right(), 0);
}

void BGImageTextField::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // The height decides how far the images shrink, and so how much width they take from the text.
    updateTextMargins();
}

void BGImageTextField::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    // Draws the images only where the line edit has already painted something.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    if (const QPixmap title = fittedImage(m_titleImage); !title.isNull())
        painter.drawPixmap(centredFrame(title, kImageGap), title);
    const QPixmap button = fittedImage(m_buttonImage);
    if (button.isNull())
        return;
    // A pressed button without an alternate image shows nothing, as the press feedback.
    const QPixmap image = m_mouseDown ? fittedImage(m_alternateButtonImage) : button;
    if (!image.isNull())
        painter.drawPixmap(centredFrame(button, -1).topLeft(), image);
}

void BGImageTextField::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && calculateButtonFrame().contains(event->position().toPoint())) {
        m_mouseDown = true;
        update();
    }
    // The base class is left out, as it would place the text cursor and start a selection.
    event->accept();
}

void BGImageTextField::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt reports the second press of a quick pair as a double click; without this, fast clicking
    // would lose its press feedback.
    mousePressEvent(event);
}

void BGImageTextField::mouseReleaseEvent(QMouseEvent *event)
{
    m_mouseDown = false;
    update();
    event->accept();
    // The call comes last, after the button is back to its normal look, so the field is not
    // touched again whatever the action does.
    if (event->button() == Qt::LeftButton && calculateButtonFrame().contains(event->position().toPoint()) &&
        m_myTarget && !m_myAction.isEmpty())
        QMetaObject::invokeMethod(m_myTarget, m_myAction.constData());
}

void BGImageTextField::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (calculateButtonFrame().contains(position))
        setCursor(Qt::ArrowCursor);
    else if (calculateTextFrame(rect()).contains(position))
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
    event->accept();
}

} // namespace mvt
