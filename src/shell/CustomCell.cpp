/*
 * Paints table cells with a translucent blue strip behind the row under the mouse. The row comes
 * from the CustomTableView found in option.widget, so cells in another kind of widget get no
 * strip. paint lays the strip first, then lets the styled delegate draw the cell over it.
 */
#include "shell/CustomCell.h"

#include "shell/CustomTableView.h"

#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>

namespace mvt {

namespace {
constexpr int kStripHeight = 18;
constexpr double kStripOpacity = 0.3;

// Row 0 is a line of its own colour; rows 1 to 17 blend from the lighter to the darker blue. t is
// (row - 1) / 16, so row 1 gives 0, row 17 gives 1, and row 9 gives 0.5 with red 60, halfway
// between 89 and 31.
QImage makeStrip()
{
    QImage strip(1, kStripHeight, QImage::Format_RGB32);
    strip.setPixel(0, 0, qRgb(0x3D, 0x7B, 0xDA));
    const QColor from(0x59, 0x99, 0xE5);
    const QColor to(0x1F, 0x5C, 0xCF);
    for (int row = 1; row < kStripHeight; ++row) {
        const double t = double(row - 1) / (kStripHeight - 2);
        strip.setPixel(0, row,
                       qRgb(qRound(from.red() + (to.red() - from.red()) * t),
                            qRound(from.green() + (to.green() - from.green()) * t),
                            qRound(from.blue() + (to.blue() - from.blue()) * t)));
    }
    return strip;
}
} // namespace

CustomCell::CustomCell(QObject *parent) : QStyledItemDelegate(parent)
{}

const QImage &CustomCell::highlightImage()
{
    static const QImage strip = makeStrip();
    return strip;
}

void CustomCell::drawHoverHighlight(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const auto *table = qobject_cast<const CustomTableView *>(option.widget);
    if (!table || table->mouseOverRow() != index.row())
        return;
    if (const QItemSelectionModel *selection = table->selectionModel();
        selection && selection->rowIntersectsSelection(index.row(), index.parent()))
        return;
    // The opacity must not reach the text that paint draws next with the same painter.
    painter->save();
    painter->setOpacity(kStripOpacity);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(option.rect), highlightImage(), QRectF(0, 0, 1, kStripHeight));
    painter->restore();
}

void CustomCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    drawHoverHighlight(painter, option, index);
    QStyleOptionViewItem plain(option);
    // The strip is the only hover mark; the style's own would paint over it. Rows are picked whole,
    // so no single cell wears a focus frame.
    plain.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    QStyledItemDelegate::paint(painter, plain, index);
}

} // namespace mvt
