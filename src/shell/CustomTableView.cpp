/*
 * Follows the mouse over the viewport and repaints the rows whose hover state changes.
 * viewportEvent raises the view flag at Enter and clears the hover state at Leave, while mouse
 * moves set the current row; mouseMoved ignores moves until an Enter has come.
 */
#include "shell/CustomTableView.h"

#include "shell/CustomCell.h"

#include <QEvent>
#include <QMouseEvent>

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
