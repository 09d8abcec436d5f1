/*
 * Adapts two callbacks to Qt's table model: one gives the number of rows, the other the text of a
 * cell. No row data is kept here, so reloadData merely announces a reset and the views ask again.
 */
#include "shell/ListTableModel.h"

namespace mvt {

ListTableModel::ListTableModel(QList<ListColumn> columns, RowCount rowCount, CellText text, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_rowCount(std::move(rowCount)),
      m_text(std::move(text))
{}

int ListTableModel::columnOf(const QString &identifier) const
{
    for (int k = 0; k < m_columns.size(); ++k) {
        if (m_columns[k].identifier == identifier)
            return k;
    }
    return -1;
}

int ListTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_rowCount();
}

int ListTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ListTableModel::data(const QModelIndex &index, int role) const
{
    // The tooltip repeats the cell's text, so a text cut short by its column can still be read.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const QString text = m_text(index.row(), index.column());
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return {};
    return m_columns[section].header;
}

void ListTableModel::reloadData()
{
    // A reset also clears the selection of an attached view.
    beginResetModel();
    endResetModel();
}

} // namespace mvt
