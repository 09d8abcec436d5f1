#pragma once

#include "shell/HeaderTile.h"
#include "shell/ListScreen.h"
#include "shell/PendingDeletion.h"
#include "shell/RowBulletDelegate.h"

#include <memory>

namespace mvt {

// A list screen with New and Delete tiles and delete mode (the recipe list and the lists screens).
// Delete puts the screen into delete mode: the header gives way to an editing header with the Done
// tile alone, the edit column shows a round delete bullet per row, and a row is deleted by its round
// delete bullet, then the Delete button that replaces its go bullet. Done leaves delete mode and
// keeps the pending row. The screen reloads its table after each change it makes.
//
// A subclass builds its header (setHeaderView), calls createHeaderButtons, then createTableView
// with the two bullet columns named, and implements the record operations.
class DeleteModeListScreen : public ListScreen
{
    Q_OBJECT

public:
    bool isEditing() const { return m_isEditing; }
    void setIsEditing(bool editing) { m_isEditing = editing; }
    const PendingDeletion &pendingDeletion() const { return m_itemState; }
    HeaderTile *newTile() const { return m_newTile.get(); }
    HeaderTile *deleteTile() const { return m_deleteTile.get(); }
    // Null outside delete mode.
    HeaderTile *doneTile() const { return m_doneTile.get(); }
    HeaderView *editingHeaderView() const { return m_editingHeaderView; }

    // The bullets of the two columns: go outside delete mode; in delete mode the round delete bullet,
    // or for the pending row the cancel bullet and the Delete button.
    RowBullet editColumnBullet(int row) const;
    RowBullet actionColumnBullet(int row) const;

public slots:
    void newButtonActionSelector();
    void deleteButtonActionSelector();
    void doneButtonActionSelector();
    void deleteFirstActionSelector(int row);
    void cancelDeleteActionSelector();
    void deleteConfirmActionSelector(int row);

protected:
    struct TileTips
    {
        QString add;
        QString remove;
    };

    DeleteModeListScreen(int viewTag, TileTips tips, QWidget *parent);
    ~DeleteModeListScreen() override;

    void createHeaderButtons();
    // Puts the row bullets into the two columns of the table made by createTableView.
    void createBullets(int editColumn, int actionColumn);

    virtual int recordCount() const = 0;
    // New: stores a new record and opens it.
    virtual void addRecord() = 0;
    // Deletes the record of the row with everything it holds.
    virtual void deleteRecord(int row) = 0;
    // Outside delete mode a selected row opens its record.
    virtual void openRecord(int row) = 0;

    void layoutTiles() override;
    void tableViewSelectionDidChange(int row) override;

private:
    void createEditingHeader();
    void onBullet(RowBullet bullet, int row);

    TileTips m_tips;
    bool m_isEditing = false;
    PendingDeletion m_itemState;
    std::unique_ptr<HeaderTile> m_newTile;
    std::unique_ptr<HeaderTile> m_deleteTile;
    std::unique_ptr<HeaderTile> m_doneTile;
    HeaderView *m_editingHeaderView = nullptr;
};

} // namespace mvt
