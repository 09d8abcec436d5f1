/*
 * Lays out, paints and hit-tests a label's text itself instead of leaving it to QLabel. layOut is
 * the common source: paintEvent draws its lines and urlAtMouse tests the same lines, so the
 * clickable area matches what is drawn. A valid m_url turns the whole text into a link; a click
 * needs a left press and a left release on it, and m_clickedURL carries the link from one event to
 * the other.
 */
#include "shell/DSClickableURLTextField.h"

#include "platform/UrlOpener.h"
#include "shell/AppColors.h"
#include "shell/LabelStyle.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>

#include <utility>

namespace mvt {

namespace {
// The text keeps this distance from the left and right edges of its rectangle, for drawing and
// hit-testing alike.
constexpr qreal kLinePadding = 2;

QFont linkFont()
{
    QFont font = arialFont(11, true);
    font.setUnderline(true);
    return font;
}
} // namespace

DSClickableURLTextField::DSClickableURLTextField(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Moves must arrive with no button held, or the cursor could not change over the link.
    setMouseTracking(true);
    // Prevent rather than NoContextMenu, so that no parent offers its menu over the label either.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void DSClickableURLTextField::setStringValue(const QString &text)
{
    showText(text, QUrl());
}

void DSClickableURLTextField::setStringValue(const QString &text, const QString &url)
{
    showText(text, QUrl(url));
}

void DSClickableURLTextField::showText(const QString &text, const QUrl &url)
{
    m_text = text;
    m_url = url;
    QLabel::setText(text);
    // The new text may put a link under a mouse that is standing still, or take one away, and no
    // move event would come to correct the cursor.
    if (underMouse())
        updateCursor(mapFromGlobal(QCursor::pos()));
    else
        unsetCursor();
    updateGeometry();
    update();
}

QRect DSClickableURLTextField::textRect() const
{
    const int inset = margin();
    return contentsRect().adjusted(inset, inset, -inset, -inset);
}

QFont DSClickableURLTextField::textFont() const
{
    return m_url.isValid() ? linkFont() : font();
}

std::unique_ptr<QTextLayout> DSClickableURLTextField::layOut() const
{
    const QRect rect = textRect();
    QString text = m_text;
    // QTextLayout breaks lines at the line separator character, not at a newline.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(text, textFont(), this);
    QTextOption option;
    option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout->setTextOption(option);

    const qreal available = qMax<qreal>(0, rect.width() - 2 * kLinePadding);
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(available);
        const qreal spare = available - line.naturalTextWidth();
        qreal x = kLinePadding;
        if (horizontal & Qt::AlignRight)
            x += spare;
        else if (horizontal & Qt::AlignHCenter)
            x += spare / 2;
        line.setPosition(QPointF(x, y));
        y += line.height();
    }
    layout->endLayout();

    // y now holds the total height of the lines. Text taller than the rectangle gives a negative
    // top for bottom or centre alignment, and painting clips the overflow.
    qreal top = 0;
    if (alignment() & Qt::AlignBottom)
        top = rect.height() - y;
    else if (alignment() & Qt::AlignVCenter)
        top = (rect.height() - y) / 2;
    layout->setPosition(QPointF(rect.left(), rect.top() + top));
    return layout;
}

QUrl DSClickableURLTextField::urlAtMouse(const QPoint &position) const
{
    const QRect rect = textRect();
    if (!m_url.isValid() || m_text.isEmpty() || !rect.contains(position))
        return QUrl();
    const std::unique_ptr<QTextLayout> layout = layOut();
    // The half steps aim at the centre of the pixel rather than its corner.
    const QPointF point(position.x() + 0.5, position.y() + 0.5);
    for (int i = 0; i < layout->lineCount(); ++i) {
        // Line rectangles are relative to the layout, so its position is added. Cutting them to
        // the text rectangle keeps text that painting clips away from being clickable.
        const QRectF glyphs = layout->lineAt(i).naturalTextRect().translated(layout->position()).intersected(rect);
        if (glyphs.contains(point))
            return m_url;
    }
    return QUrl();
}

void DSClickableURLTextField::updateCursor(const QPoint &position)
{
    if (urlAtMouse(position).isValid())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

// Measures the text unwrapped, in the font it is drawn with, and adds back the padding, margin and
// contents margins that layOut and textRect take off.
QSize DSClickableURLTextField::sizeHint() const
{
    QString text = m_text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QSize textSize = QFontMetrics(textFont()).size(0, text);
    const QMargins margins = contentsMargins();
    const int inset = 2 * margin();
    return QSize(textSize.width() + qCeil(2 * kLinePadding) + inset + margins.left() + margins.right(),
                 textSize.height() + inset + margins.top() + margins.bottom());
}

QSize DSClickableURLTextField::minimumSizeHint() const
{
    return sizeHint();
}

void DSClickableURLTextField::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    const std::unique_ptr<QTextLayout> layout = layOut();
    QPainter painter(this);
    painter.setClipRect(textRect());
    painter.setPen(m_url.isValid() ? AppColors::colorWithHexColorString(QStringLiteral("8DCCCC"))
                                   : palette().color(foregroundRole()));
    layout->draw(&painter, QPointF());
}

void DSClickableURLTextField::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    // A press only remembers the link under it: the label has no selection to start.
    m_clickedURL = urlAtMouse(event->position().toPoint());
    event->accept();
}

void DSClickableURLTextField::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    // Taking the remembered link also clears it, so one press serves one release at most.
    const QUrl clicked = std::exchange(m_clickedURL, QUrl());
    const QUrl released = urlAtMouse(event->position().toPoint());
    event->accept();
    // Pressing off the link leaves an empty URL in clicked, and releasing off it makes released
    // invalid; neither opens anything.
    if (!released.isValid() || released != clicked)
        return;
    if (m_delegate && m_delegate(this, released))
        return;
    // The desktop's opener logs a page it could not open, without the link's user information.
    UrlOpener::current().openUrl(released);
}

void DSClickableURLTextField::mouseMoveEvent(QMouseEvent *event)
{
    updateCursor(event->position().toPoint());
    QLabel::mouseMoveEvent(event);
}

} // namespace mvt
