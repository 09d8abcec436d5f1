#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace mvt {

// The text cells of the ingredient table: a field with the column's length limit. What is being
// typed can be committed at any moment (Save takes it), and a Tab leaves the table for the
// preparation instead of walking through the cells.
class IngredientCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit IngredientCellDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    // Stores the open cell's text in its row and closes the cell; nothing without one.
    void commitOpenEditor();

signals:
    void tabPressed();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    mutable QPointer<QWidget> m_editor;
};

} // namespace mvt
