#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>

namespace mvt {

// One column of a list screen's table.
struct ListColumn
{
    QString identifier;
    int width = 0;
    bool fixedWidth = false;
    QString header;
};

// The rows of a list screen's table, read on demand from a shared list of the store: the table is a
// view over that list, so a cookbook of any size costs one row's reading per painted row. Bullet
// columns have no text; their delegates draw them.
class ListTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using RowCount = std::function<int()>;
    using CellText = std::function<QString(int row, int column)>;

    ListTableModel(QList<ListColumn> columns, RowCount rowCount, CellText text, QObject *parent = nullptr);

    const QList<ListColumn> &columns() const { return m_columns; }
    int columnOf(const QString &identifier) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The shared list may have changed whole: every row is read again.
    void reloadData();

private:
    QList<ListColumn> m_columns;
    RowCount m_rowCount;
    CellText m_text;
};

} // namespace mvt
