#include "recipes/CategoryChecklist.h"

#include "shell/ImageLibrary.h"
#include "store/Category.h"
#include "store/LocalStore.h"
#include "texts/Resource.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

namespace mvt {

namespace {
constexpr int kRowHeight = 20;
constexpr int kCheckWidth = 45;
} // namespace

// Read-only view of the shared rows: column 0 carries the check picture, column 1 the name. It
// caches nothing, so a repaint shows the current ticks.
class CategoryChecklist::Model : public QAbstractTableModel
{
public:
    Model(std::shared_ptr<CategoryChecks> rows, QObject *parent) : QAbstractTableModel(parent), m_rows(std::move(rows))
    {}

    int rowCount(const QModelIndex &parent) const override
    {
        // The table is flat: a valid parent is a cell, and cells have no children.
        return parent.isValid() ? 0 : static_cast<int>(m_rows->size());
    }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The shared list can shrink before the model is reset, so a row beyond its end gives no
        // data.
        if (!index.isValid() || index.row() >= m_rows->size())
            return {};
        const CategoryCheck &row = m_rows->at(index.row());
        if (index.column() == 0 && role == Qt::DecorationRole)
            return ImageLibrary::pixmap(row.selected ? QStringLiteral("BulletCheckOn.png")
                                                     : QStringLiteral("BulletCheck.png"));
        if (index.column() == 1 && role == Qt::DisplayRole)
            return row.cat;
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 1 ? Resource::Form_Categories() : QString();
    }

    // The rows change outside the model, which cannot tell which ones did; a full reset makes
    // attached views ask for everything again.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    std::shared_ptr<CategoryChecks> m_rows;
};

void fillCategoryChecks(CategoryChecks &rows, LocalStore &store, const std::function<bool(const QString &)> &ticked)
{
    // Clearing in place keeps the list object, and with it everyone who shares the pointer.
    rows.clear();
    store.inspectCategories();
    const auto categories = store.categories();
    for (const auto &category : *categories) {
        // A category without a name becomes a row with an empty text, and ticked is asked about
        // that empty text.
        const QString name = category->categoryName().value_or(QString());
        rows.append({name, ticked(name)});
    }
}

// m_rows is declared before m_model, so it is already set when the model takes its share; the
// parameter itself has been moved from by then.
CategoryChecklist::CategoryChecklist(std::shared_ptr<CategoryChecks> rows, const Look &look, QWidget *parent)
    : ListTableView(parent), m_rows(std::move(rows)), m_model(new Model(m_rows, this))
{
    setModel(m_model);
    setShowGrid(false);
    setAlternatingRowColors(look.alternatingRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setIconSize(QSize(18, 18));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setVisible(look.headers);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    horizontalHeader()->resizeSection(0, kCheckWidth);
    horizontalHeader()->setSectionResizeMode(1, look.fixedNameWidth ? QHeaderView::Fixed : QHeaderView::Stretch);
    horizontalHeader()->resizeSection(1, look.nameWidth);
    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CategoryChecklist::tableViewSelectionDidChange);
}

void CategoryChecklist::reloadData()
{
    m_model->reload();
}

// A name may be wider than the table, yet the rows never move sideways: the cell that a press or a move
// of the held pointer makes current would carry the check pictures, and every name with them, out of sight.
void CategoryChecklist::updateGeometries()
{
    ListTableView::updateGeometries();
    horizontalScrollBar()->setRange(0, 0);
}

void CategoryChecklist::tableViewSelectionDidChange()
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    // A cleared selection is not a click and must flip nothing.
    if (selected.isEmpty())
        return;
    const int row = selected.first().row();
    if (row < m_rows->size())
        (*m_rows)[row].selected = !(*m_rows)[row].selected;
    // The reload drops the selection, so a second click on the same row flips it back.
    reloadData();
}

} // namespace mvt
