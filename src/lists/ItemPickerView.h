#pragma once

#include "shell/ListTableView.h"
#include "shell/PlateButton.h"
#include "shell/RowBulletDelegate.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

namespace mvt {

class AppDelegate;
class ListTableModel;
class ShoppingList;

// One row of a picker: a name and its tick.
struct PickerRow
{
    QString item;
    bool selected = false;
};

// What the history and suggestions pickers share (300 x 280): names that the list does not hold
// yet, each ticked or unticked by a click on its row; Done adds the ticked names to the list as new
// items and shows the list again, Cancel only closes the popover.
class ItemPickerView : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kSize{300, 280};

    const std::shared_ptr<ShoppingList> &currentShoppList() const { return m_currentShoppList; }
    const QList<PickerRow> &itemsList() const { return m_itemsList; }
    ListTableView *itemsListTableView() const { return m_itemsListTableView; }
    ListTableModel *model() const { return m_model; }
    PlateButton &doneButton() { return m_doneButton; }
    PlateButton &cancelButton() { return m_cancelButton; }

public slots:
    void doneButtonAction();
    void cancelButtonAction();

protected:
    struct Columns
    {
        int checkWidth;
        int nameWidth;
        bool nameFixed;
        // A third column, for the history's Delete confirm button.
        int confirmWidth;
    };

    ItemPickerView(AppDelegate &app, std::shared_ptr<ShoppingList> list, const Columns &columns, QWidget *parent);

    AppDelegate &app() const { return m_app; }
    QList<PickerRow> &rows() { return m_itemsList; }
    void reloadData();
    void deselectAll();
    // A click in a row flips its tick unless this says no.
    virtual bool ticksOnClick() const { return true; }
    virtual RowBullet checkBullet(int row) const;
    virtual RowBullet confirmBullet(int) const { return RowBullet::None; }
    virtual void onBullet(RowBullet, int) {}
    void closePopover();

    void resizeEvent(QResizeEvent *event) override;

private:
    void tableViewSelectionDidChange(int row);

    AppDelegate &m_app;
    std::shared_ptr<ShoppingList> m_currentShoppList;
    QList<PickerRow> m_itemsList;
    ListTableModel *m_model;
    ListTableView *m_itemsListTableView;
    PlateButton m_doneButton;
    PlateButton m_cancelButton;
};

} // namespace mvt
