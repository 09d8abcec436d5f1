#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace mvt {

// What a bullet column shows in one row.
enum class RowBullet
{
    None,             // the empty cell
    Go,               // "BulletGo.png": the row opens on a click anywhere in it
    RoundDelete,      // "ButtonDelete1": puts the row up for deletion
    CancelDelete,     // "ButtonDelete2": takes the pending deletion back
    DeleteConfirm,    // the Delete button of the row pending deletion
    Check,            // "BulletCheck.png"
    CheckOn,          // "BulletCheckOn.png"
    Move,             // "Move.png": the drag handle
    DeleteIngredient, // "ButtonDeleteIngredients": takes a row out of a table being edited
};

// The cell of a list table's bullet column: it draws the bullet the screen chooses for each row over
// the hover strip, and reports a click in the cell with that bullet. The press before the click has
// already selected the row, as a click on any other cell of it does.
class RowBulletDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using Chooser = std::function<RowBullet(int row)>;

    explicit RowBulletDelegate(Chooser chooser, QObject *parent = nullptr);

    RowBullet bulletAt(int row) const { return m_chooser(row); }
    static QString imageName(RowBullet bullet);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void bulletClicked(mvt::RowBullet bullet, int row);

private:
    Chooser m_chooser;
};

} // namespace mvt
