#include "shell/CustomTableView.h"

#include "shell/CustomCell.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace mvt {

CustomTableView::CustomTableView(QWidget *parent) : ListTableView(parent)
{
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

bool CustomTableView::tracksHover() const
{
    return qobject_cast<CustomCell *>(itemDelegate()) != nullptr;
}

bool CustomTableView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        m_mouseOverView = true;
        break;
    case QEvent::Leave:
        mouseExited();
        break;
    default:
        break;
    }
    return ListTableView::viewportEvent(event);
}

void CustomTableView::mouseMoveEvent(QMouseEvent *event)
{
    mouseMoved(event->position().toPoint());
    // The view's own hover tracking repaints the whole row at every change of cell; with no button
    // held it does nothing else, and the strip needs repaints only when the row changes.
    if (event->buttons() == Qt::NoButton) {
        event->accept();
        return;
    }
    ListTableView::mouseMoveEvent(event);
}

void CustomTableView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        selectCurrentRow();
        event->accept();
        return;
    }
    const int row = rowForKey(event->key());
    if (row < 0) {
        ListTableView::keyPressEvent(event);
        return;
    }
    const QModelIndex index = model()->index(row, qMax(0, currentIndex().column()), rootIndex());
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
    event->accept();
}

int CustomTableView::rowForKey(int key) const
{
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    if (count == 0)
        return -1;
    const int last = count - 1;
    const int page = qMax(1, viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()));
    const QModelIndex current = currentIndex();
    const bool walking = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    // The first step marks the row at the top of the view, wherever the list was scrolled to.
    if (walking && !current.isValid())
        return qMax(0, rowAt(0));
    switch (key) {
    case Qt::Key_Up:
        return qMax(0, current.row() - 1);
    case Qt::Key_Down:
        return qMin(last, current.row() + 1);
    case Qt::Key_PageUp:
        return qMax(0, current.row() - page);
    case Qt::Key_PageDown:
        return qMin(last, current.row() + page);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return last;
    default:
        return -1;
    }
}

void CustomTableView::selectCurrentRow()
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CustomTableView::focusInEvent(QFocusEvent *event)
{
    const bool hadCurrentRow = currentIndex().isValid();
    ListTableView::focusInEvent(event);
    // The view makes its first row current when it takes the keyboard; Return would then open a row
    // the user never moved to.
    if (!hadCurrentRow && currentIndex().isValid())
        selectionModel()->clearCurrentIndex();
}

void CustomTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    ListTableView::currentChanged(current, previous);
    // The frame spans the row; the view itself repaints only the two cells.
    repaintRow(previous.row());
    repaintRow(current.row());
}

QRect CustomTableView::rowFrame(int row) const
{
    const int columns = model()->columnCount(rootIndex());
    const int left = columnViewportPosition(0);
    const int right = columnViewportPosition(columns - 1) + columnWidth(columns - 1);
    return QRect(left, rowViewportPosition(row), right - left, rowHeight(row));
}

void CustomTableView::paintEvent(QPaintEvent *event)
{
    ListTableView::paintEvent(event);
    const QModelIndex current = currentIndex();
    if (!current.isValid() || model()->columnCount(rootIndex()) == 0)
        return;
    const QRect frame = rowFrame(current.row());
    if (!event->region().intersects(frame))
        return;
    const bool selected = selectionModel()->isRowSelected(current.row(), rootIndex());
    const QColor color = palette().color(selected ? QPalette::HighlightedText : QPalette::Highlight);
    // A 2-px pen centred on the rectangle one pixel inside the row keeps the whole frame in the row.
    QPainter painter(viewport());
    QPen pen(color, 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(frame).adjusted(1, 1, -1, -1));
}

void CustomTableView::repaintRow(int row)
{
    // The remembered row may have gone from the model since the last move, and -1 stands for no
    // row.
    if (row < 0 || !model() || row >= model()->rowCount(rootIndex()))
        return;
    viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

void CustomTableView::mouseMoved(const QPoint &position)
{
    if (!tracksHover() || !m_mouseOverView)
        return;
    // rowAt gives -1 below the last row, so moving into the empty area takes the strip off and
    // reports -1.
    m_mouseOverRow = rowAt(position.y());
    if (m_mouseOverRow == m_lastOverRow)
        return;
    repaintRow(m_lastOverRow);
    m_lastOverRow = m_mouseOverRow;
    repaintRow(m_mouseOverRow);
    emit mouseOverRowChanged(m_mouseOverRow);
}

void CustomTableView::mouseExited()
{
    m_mouseOverView = false;
    const int previous = m_mouseOverRow;
    // update only schedules painting, so the row is drawn after the reset below and comes out
    // without the strip.
    repaintRow(previous);
    m_mouseOverRow = -1;
    m_lastOverRow = -1;
    if (previous != -1)
        emit mouseOverRowChanged(-1);
}

} // namespace mvt
