#pragma once

#include <QStyledItemDelegate>

namespace mvt {

// The text cell of the list screens' tables. Before each cell of the row under the mouse it lays
// the hover strip (never on the selected row), so the strip lies under the text of every column.
// Delegates of other columns call drawHoverHighlight themselves to keep the strip whole.
class CustomCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CustomCell(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The hover rule of the list screens, for the cell of the index drawn in option.rect.
    static void drawHoverHighlight(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index);
    // The strip: one pixel wide, 18 high, a vertical blue gradient.
    static const QImage &highlightImage();
};

} // namespace mvt
