#pragma once

#include "shell/ListTableView.h"

#include <QTimer>

class QMimeData;

namespace mvt {

// The list detail screen's item table: a plain table (no hover strip) whose rows can be dragged to a
// new place. What a drag carries and whether a drop is taken is its data source's to decide; the
// table starts the drags, finds the gap a drop falls into and draws the line of that gap. While a
// drag is held near its top or bottom edge, the table scrolls towards that edge, so one drag
// reaches any place of a list longer than the view.
class ItemTableView : public ListTableView
{
    Q_OBJECT

public:
    static constexpr char kMovedRowsType[] = "MOVED_ROWS_TYPE";
    static constexpr char kCopiedRowsType[] = "COPIED_ROWS_TYPE";

    class DragDataSource
    {
    public:
        virtual ~DragDataSource() = default;
        // Fills the drag data for the rows; false when no drag may start.
        virtual bool writeRowsWithIndexes(const QList<int> &rows, QMimeData &pasteboard) = 0;
        // The operation a drop above the row would have.
        virtual Qt::DropAction validateDrop(const QObject *source, int proposedRow) = 0;
        // True when the drop above the row was taken.
        virtual bool acceptDrop(const QMimeData &pasteboard, const QObject *source, int row) = 0;
    };

    explicit ItemTableView(DragDataSource &dataSource, QWidget *parent = nullptr);

    // The column of the last mouse press, -1 before any; a press on a row selects it first.
    int pressedColumn() const { return m_pressedColumn; }
    // The gap a drop at the point of the viewport falls into: the row it would go above, or the
    // row count below the last row.
    int dropRowAt(const QPoint &position) const;
    // The gap a drag over the table now marks, -1 while none does.
    int dropRow() const { return m_dropRow; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void startRowDrag();
    void showDropGap(int row);
    // Where a drag over the viewport now is; near an edge the table starts scrolling towards it.
    void followDrag(const QPoint &position);
    // -1 towards the top, 1 towards the bottom, 0 while the drag is away from both edges.
    int edgeDirection() const;
    void scrollTowardsEdge();
    void stopDragScroll();

    DragDataSource &m_dataSource;
    int m_pressedColumn = -1;
    int m_pressedRow = -1;
    QPoint m_pressPosition;
    int m_dropRow = -1;
    QPoint m_dragPosition;
    QTimer m_dragScrollTimer;
    int m_dragScrollStep = 0;
};

} // namespace mvt
