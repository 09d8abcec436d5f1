#include "lists/ItemTableView.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace mvt {

namespace {
// The pace of the view's own auto-scroll: a step each 150 ms, one row longer at each step while the
// pointer stays at the edge, up to a page.
constexpr int kDragScrollInterval = 150;
} // namespace

ItemTableView::ItemTableView(DragDataSource &dataSource, QWidget *parent)
    : ListTableView(parent), m_dataSource(dataSource)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The table starts its drags itself (startRowDrag), with the data the screen gives.
    setDragEnabled(false);
    m_dragScrollTimer.setInterval(kDragScrollInterval);
    connect(&m_dragScrollTimer, &QTimer::timeout, this, &ItemTableView::scrollTowardsEdge);
}

int ItemTableView::dropRowAt(const QPoint &position) const
{
    const int count = model() ? model()->rowCount() : 0;
    const int row = rowAt(position.y());
    if (row < 0)
        return position.y() < 0 ? 0 : count;
    const int top = rowViewportPosition(row);
    return position.y() - top > rowHeight(row) / 2 ? row + 1 : row;
}

void ItemTableView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressedColumn = index.isValid() ? index.column() : -1;
    m_pressedRow = event->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
    m_pressPosition = event->position().toPoint();
    ListTableView::mousePressEvent(event);
}

void ItemTableView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressedRow >= 0 && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        startRowDrag();
        return;
    }
    ListTableView::mouseMoveEvent(event);
}

void ItemTableView::mouseReleaseEvent(QMouseEvent *event)
{
    ListTableView::mouseReleaseEvent(event);
    m_pressedRow = -1;
}

void ItemTableView::startRowDrag()
{
    const int row = std::exchange(m_pressedRow, -1);
    auto *pasteboard = new QMimeData;
    if (!m_dataSource.writeRowsWithIndexes({row}, *pasteboard)) {
        delete pasteboard;
        return;
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(pasteboard);
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    stopDragScroll();
    showDropGap(-1);
}

void ItemTableView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasFormat(QString::fromLatin1(kMovedRowsType))) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

// A drop always goes between rows, above the row nearest the pointer.
void ItemTableView::dragMoveEvent(QDragMoveEvent *event)
{
    const QPoint position = event->position().toPoint();
    const int row = dropRowAt(position);
    const Qt::DropAction action = m_dataSource.validateDrop(event->source(), row);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        stopDragScroll();
        showDropGap(-1);
        return;
    }
    event->setDropAction(action);
    event->accept();
    showDropGap(row);
    followDrag(position);
}

void ItemTableView::dragLeaveEvent(QDragLeaveEvent *event)
{
    stopDragScroll();
    showDropGap(-1);
    ListTableView::dragLeaveEvent(event);
}

void ItemTableView::dropEvent(QDropEvent *event)
{
    const int row = dropRowAt(event->position().toPoint());
    stopDragScroll();
    showDropGap(-1);
    if (m_dataSource.acceptDrop(*event->mimeData(), event->source(), row)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// The view's own auto-scroll reads the pointer from the cursor, which a drag does not move on every
// platform; this one goes by the positions the drag reports. A pointer held still reports nothing
// more, so the timer keeps scrolling from the last one until the drag moves away or ends.
void ItemTableView::followDrag(const QPoint &position)
{
    m_dragPosition = position;
    if (edgeDirection() == 0) {
        stopDragScroll();
    } else if (!m_dragScrollTimer.isActive()) {
        m_dragScrollStep = 0;
        m_dragScrollTimer.start();
    }
}

int ItemTableView::edgeDirection() const
{
    if (m_dragPosition.y() < autoScrollMargin())
        return -1;
    if (m_dragPosition.y() >= viewport()->height() - autoScrollMargin())
        return 1;
    return 0;
}

void ItemTableView::scrollTowardsEdge()
{
    QScrollBar *scroller = verticalScrollBar();
    m_dragScrollStep = qMin(m_dragScrollStep + scroller->singleStep(), qMax(scroller->pageStep(), 1));
    const int before = scroller->value();
    scroller->setValue(before + edgeDirection() * m_dragScrollStep);
    if (scroller->value() == before) {
        stopDragScroll();
        return;
    }
    // The rows moved under the pointer, and with them the gap it points at.
    showDropGap(dropRowAt(m_dragPosition));
}

void ItemTableView::stopDragScroll()
{
    m_dragScrollTimer.stop();
}

void ItemTableView::showDropGap(int row)
{
    if (m_dropRow == row)
        return;
    m_dropRow = row;
    viewport()->update();
}

void ItemTableView::paintEvent(QPaintEvent *event)
{
    ListTableView::paintEvent(event);
    if (m_dropRow < 0 || !model())
        return;
    const int count = model()->rowCount();
    const int y = m_dropRow < count ? rowViewportPosition(m_dropRow)
                                    : (count > 0 ? rowViewportPosition(count - 1) + rowHeight(count - 1) : 0);
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(0, y, viewport()->width(), y);
}

} // namespace mvt
