#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <memory>

namespace mvt {

class Ingredient;

// One row of the recipe screen's ingredient table: a stored ingredient, whose record takes the
// edits, or one added during the edit, which has no row in the store until Save.
class IngredientRow
{
public:
    IngredientRow() = default;
    explicit IngredientRow(std::shared_ptr<Ingredient> record) : m_record(std::move(record)) {}

    const std::shared_ptr<Ingredient> &record() const { return m_record; }
    QString name() const;
    QString quantity() const;
    // The record counts itself changed only when the value differs.
    void setName(const QString &name);
    void setQuantity(const QString &quantity);

private:
    std::shared_ptr<Ingredient> m_record;
    QString m_name;
    QString m_quantity;
};
using IngredientRowPtr = std::shared_ptr<IngredientRow>;

// The ingredient table and the bookkeeping of an edit: ingList holds the rows shown, recipeIngredients
// the stored ones as last read, ingToAdd those added and ingToDelete those removed during the edit. The
// lists share their rows, so a cell edit changes the one row wherever it is listed.
class IngredientTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        EditColumn = 0,
        QuantityColumn = 1,
        NameColumn = 2
    };
    static constexpr int kQuantityLimit = 30;
    static constexpr int kNameLimit = 100;

    explicit IngredientTableModel(QObject *parent = nullptr);

    const QList<IngredientRowPtr> &ingList() const { return m_ingList; }
    const QList<IngredientRowPtr> &recipeIngredients() const { return m_recipeIngredients; }
    const QList<IngredientRowPtr> &ingToAdd() const { return m_ingToAdd; }
    const QList<IngredientRowPtr> &ingToDelete() const { return m_ingToDelete; }

    // The stored ingredients, read afresh: edits not saved are gone.
    void load(const QList<std::shared_ptr<Ingredient>> &stored);
    void beginEdit();
    void setEditable(bool editable);
    bool editable() const { return m_editable; }
    IngredientRowPtr addIngredient();
    void deleteIngredient(int row);
    // An ingredient added in this edit and deleted again is neither stored nor deleted from the store.
    void dropAddedFromDeleted();
    bool hasRowWithoutName() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void reset();

    QList<IngredientRowPtr> m_ingList;
    QList<IngredientRowPtr> m_recipeIngredients;
    QList<IngredientRowPtr> m_ingToAdd;
    QList<IngredientRowPtr> m_ingToDelete;
    bool m_editable = false;
};

} // namespace mvt
