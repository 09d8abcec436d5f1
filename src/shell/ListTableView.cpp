/*
 * Separates scrolling from selecting: arrow, page, Home and End keys move the scroll bars, and
 * selection by user input is left to mouse presses. Other keys go to the base class with
 * m_handlingKey set, which selectionCommand reads to refuse any selection change they would cause.
 */
#include "shell/ListTableView.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace mvt {

ListTableView::ListTableView(QWidget *parent) : QTableView(parent)
{}

QItemSelectionModel::SelectionFlags ListTableView::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    // Type-ahead and the like select through calls without an event, from within a key's handling.
    if (m_handlingKey || (event && event->type() != QEvent::MouseButtonPress))
        return QItemSelectionModel::NoUpdate;
    // Reached for a mouse press, or for a call without an event outside key handling; a drag
    // arrives as a mouse move and was refused above.
    return QTableView::selectionCommand(index, event);
}

void ListTableView::keyPressEvent(QKeyEvent *event)
{
    if (scrollForKey(event->key())) {
        event->accept();
        return;
    }
    // The table's other keys (Space, Tab, type-ahead) may still move its current cell, never its selection.
    const QScopedValueRollback<bool> handling(m_handlingKey, true);
    QTableView::keyPressEvent(event);
}

bool ListTableView::scrollForKey(int key)
{
    QScrollBar *scroller = verticalScrollBar();
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (key) {
    case Qt::Key_Up:
        action = QAbstractSlider::SliderSingleStepSub;
        break;
    case Qt::Key_Down:
        action = QAbstractSlider::SliderSingleStepAdd;
        break;
    case Qt::Key_PageUp:
        action = QAbstractSlider::SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        action = QAbstractSlider::SliderPageStepAdd;
        break;
    case Qt::Key_Home:
        action = QAbstractSlider::SliderToMinimum;
        break;
    case Qt::Key_End:
        action = QAbstractSlider::SliderToMaximum;
        break;
    case Qt::Key_Left:
        scroller = horizontalScrollBar();
        action = QAbstractSlider::SliderSingleStepSub;
        break;
    case Qt::Key_Right:
        scroller = horizontalScrollBar();
        action = QAbstractSlider::SliderSingleStepAdd;
        break;
    default:
        // Tells keyPressEvent to pass the key on to the table.
        return false;
    }
    // The bar stops at its ends; the key counts as handled even when nothing moves, so it never
    // reaches the table's cell navigation.
    scroller->triggerAction(action);
    return true;
}

} // namespace mvt
