/*
 * Serves the ingredient rows to the table view and records what an edit adds and removes, leaving
 * the store's own additions and deletions to its caller. Loading wraps each stored ingredient in a
 * shared row; cell edits go through that row to its record, or to local strings while it has none.
 * An edit starts with beginEdit, which empties the add and delete lists, since loading leaves them
 * alone.
 */
#include "recipes/IngredientTableModel.h"

#include "store/Ingredient.h"
#include "texts/Resource.h"

namespace mvt {

QString IngredientRow::name() const
{
    // A record without a name reads as empty text, so hasRowWithoutName counts it too.
    return m_record ? m_record->ingredientName().value_or(QString()) : m_name;
}

QString IngredientRow::quantity() const
{
    return m_record ? m_record->quantity().value_or(QString()) : m_quantity;
}

void IngredientRow::setName(const QString &name)
{
    if (m_record)
        m_record->setIngredientName(name);
    else
        m_name = name;
}

void IngredientRow::setQuantity(const QString &quantity)
{
    if (m_record)
        m_record->setQuantity(quantity);
    else
        m_quantity = quantity;
}

IngredientTableModel::IngredientTableModel(QObject *parent) : QAbstractTableModel(parent)
{}

void IngredientTableModel::reset()
{
    beginResetModel();
    endResetModel();
}

void IngredientTableModel::load(const QList<std::shared_ptr<Ingredient>> &stored)
{
    m_ingList.clear();
    m_recipeIngredients.clear();
    for (const auto &ingredient : stored) {
        // One shared row goes into both lists, which lets deleteIngredient recognise a stored row
        // by comparing pointers.
        auto row = std::make_shared<IngredientRow>(ingredient);
        m_recipeIngredients.append(row);
        m_ingList.append(row);
    }
    reset();
}

void IngredientTableModel::beginEdit()
{
    m_ingToAdd.clear();
    m_ingToDelete.clear();
}

void IngredientTableModel::setEditable(bool editable)
{
    m_editable = editable;
    // The reset makes attached views ask for the flags again, as these depend on m_editable.
    reset();
}

IngredientRowPtr IngredientTableModel::addIngredient()
{
    auto row = std::make_shared<IngredientRow>();
    const auto at = static_cast<int>(m_ingList.size());
    // The new row's index is the size before the append: with three rows it is 3. The view must be
    // told before the list changes.
    beginInsertRows(QModelIndex(), at, at);
    m_ingList.append(row);
    endInsertRows();
    m_ingToAdd.append(row);
    return row;
}

void IngredientTableModel::deleteIngredient(int row)
{
    if (row < 0 || row >= m_ingList.size())
        return;
    // This copy of the pointer keeps the row alive once the list lets go of it.
    const IngredientRowPtr ingredient = m_ingList.at(row);
    if (m_recipeIngredients.contains(ingredient) || m_ingToAdd.contains(ingredient))
        m_ingToDelete.append(ingredient);
    beginRemoveRows(QModelIndex(), row, row);
    m_ingList.removeAt(row);
    endRemoveRows();
}

void IngredientTableModel::dropAddedFromDeleted()
{
    // The rows also stay in m_ingToDelete, where a null record() tells them from stored ones.
    for (const IngredientRowPtr &row : std::as_const(m_ingToDelete))
        m_ingToAdd.removeAll(row);
}

bool IngredientTableModel::hasRowWithoutName() const
{
    return std::any_of(m_ingList.begin(), m_ingList.end(),
                       [](const IngredientRowPtr &row) { return row->name().isEmpty(); });
}

int IngredientTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_ingList.size());
}

int IngredientTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant IngredientTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ingList.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const IngredientRow &row = *m_ingList.at(index.row());
    switch (index.column()) {
    case QuantityColumn:
        return row.quantity();
    case NameColumn:
        return row.name();
    default:
        return {};
    }
}

bool IngredientTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only string values are taken; any other type is refused and the row stays as it was.
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_ingList.size() ||
        value.typeId() != QMetaType::QString)
        return false;
    IngredientRow &row = *m_ingList.at(index.row());
    const QString text = value.toString();
    // The length is cut here as well, since a caller can set data without passing the editor's
    // validator: 35 characters of quantity become the first 30.
    if (index.column() == QuantityColumn)
        row.setQuantity(text.left(kQuantityLimit));
    else if (index.column() == NameColumn)
        row.setName(text.left(kNameLimit));
    else
        return false;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags IngredientTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (m_editable && index.column() != EditColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant IngredientTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == QuantityColumn)
        return Resource::Form_Quantity();
    if (section == NameColumn)
        return Resource::Form_Ingredient();
    // An empty title keeps the edit column's header blank, where the base class would show a
    // section number.
    return QString();
}

} // namespace mvt
