/*
 * Gives list tables their common look and column widths, and turns selection changes into calls
 * with a row number. setUpTable() has to come first: setModel() gives the table a new selection
 * model, and connectRowSelection() listens to the one in place when it is called.
 */
#include "shell/TableSetup.h"

#include "shell/ListTableView.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace mvt {

void setUpTable(ListTableView *table, ListTableModel *model, int rowHeight)
{
    // setModel() doesn't take ownership, so the parent is what deletes the model with the table.
    model->setParent(table);
    table->setModel(model);
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    QHeaderView *header = table->horizontalHeader();
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    // The style's own minimum could otherwise widen a narrow fixed column.
    header->setMinimumSectionSize(1);
    for (int column = 0; column < model->columns().size(); ++column) {
        const ListColumn &listColumn = model->columns()[column];
        header->setSectionResizeMode(column, listColumn.fixedWidth ? QHeaderView::Fixed : QHeaderView::Stretch);
        header->resizeSection(column, listColumn.width);
    }
}

void connectRowSelection(ListTableView *table, QObject *context, const std::function<void(int row)> &selected)
{
    QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, context, [table, selected] {
        // The current selection is read rather than the signal's change, which may hold only
        // deselected rows.
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            selected(rows.first().row());
    });
}

} // namespace mvt
