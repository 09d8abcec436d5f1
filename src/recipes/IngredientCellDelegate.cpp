/*
 * Gives the ingredient table's text cells their line editors and keeps track of the open one, so
 * that its text can be committed from outside the view. The pointer set when an editor is created
 * serves both the explicit commit and the Tab handling.
 */
#include "recipes/IngredientCellDelegate.h"

#include "recipes/IngredientTableModel.h"
#include "shell/CustomTextFieldFormatter.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace mvt {

IngredientCellDelegate::IngredientCellDelegate(QObject *parent) : QStyledItemDelegate(parent)
{}

QWidget *IngredientCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                              const QModelIndex &index) const
{
    auto *field = new QLineEdit(parent);
    field->setFrame(false);
    const int limit = index.column() == IngredientTableModel::QuantityColumn ? IngredientTableModel::kQuantityLimit
                                                                             : IngredientTableModel::kNameLimit;
    field->setValidator(new CustomTextFieldFormatter(limit, field));
    m_editor = field;
    return field;
}

void IngredientCellDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // Only the tracked editor is forgotten, so the late destruction of an older field leaves a
    // newer one committable.
    if (m_editor == editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void IngredientCellDelegate::commitOpenEditor()
{
    if (QWidget *editor = m_editor) {
        // The commit comes first, because closing lets the view dispose of the field whose text is
        // to be read.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool IngredientCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            commitOpenEditor();
            emit tabPressed();
            // Consuming the key keeps the base class from moving the editor to the next cell.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace mvt
