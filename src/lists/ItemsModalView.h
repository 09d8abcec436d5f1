#pragma once

#include "lists/ItemPickerView.h"
#include "shell/PendingDeletion.h"

namespace mvt {

// The history picker: every name of the purchase history that the list does not hold under exactly
// that name, without regard to case in the order. Its Edit button puts it into delete mode, where
// names are deleted from the history by two clicks in their row; the ticks survive delete mode.
class ItemsModalView : public ItemPickerView
{
    Q_OBJECT

public:
    enum Column
    {
        EditColumn = 0,
        ItemNameColumn = 1,
        ConfirmColumn = 2
    };

    ItemsModalView(AppDelegate &app, std::shared_ptr<ShoppingList> list, QWidget *parent = nullptr);

    bool isEditing() const { return m_isEditing; }
    bool listEdited() const { return m_listEdited; }
    const PendingDeletion &pendingDeletion() const { return m_itemState; }
    PlateButton &editButton() { return m_editButton; }

    // Builds the rows from the store; after a deletion each remaining name keeps its tick.
    void loadItemsList();

public slots:
    void editButtonActionSelector();
    void deleteActionSelector(int row);
    void cancelDeleteActionSelector();
    void deleteConfirmActionSelector(int row);

protected:
    bool ticksOnClick() const override { return !m_isEditing; }
    RowBullet checkBullet(int row) const override;
    RowBullet confirmBullet(int row) const override;
    void onBullet(RowBullet bullet, int row) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutButtons();

    PlateButton m_editButton;
    bool m_isEditing = false;
    bool m_listEdited = false;
    PendingDeletion m_itemState;
};

} // namespace mvt
