/*
 * Switches a record list between opening rows and deleting them. m_isEditing decides which bullets
 * the columns show, what a row selection does and which tiles get a frame, while m_itemState
 * remembers the row waiting for confirmation. Bullet clicks run through onBullet to the pend,
 * cancel or confirm step, which update that state and reload the table. The record work itself is
 * left to the subclass.
 */
#include "shell/DeleteModeListScreen.h"

#include "shell/CustomTableView.h"
#include "shell/HeaderView.h"
#include "texts/Resource.h"

#include <QPushButton>

namespace mvt {

// The tips are kept because createHeaderButtons, which the subclass calls later, puts them on the
// tiles.
DeleteModeListScreen::DeleteModeListScreen(int viewTag, TileTips tips, QWidget *parent)
    : ListScreen(viewTag, parent), m_tips(std::move(tips))
{}

DeleteModeListScreen::~DeleteModeListScreen() = default;

void DeleteModeListScreen::createHeaderButtons()
{
    m_newTile = std::make_unique<HeaderTile>(
        headerView(), 89, HeaderTile::kNarrowWidth,
        HeaderTile::Look{QStringLiteral("FrameMenuButtonNew.png"), Resource::Form_Add(), m_tips.add});
    m_deleteTile = std::make_unique<HeaderTile>(
        headerView(), 156, HeaderTile::kNarrowWidth,
        HeaderTile::Look{QStringLiteral("FrameMenuButtonDelete.png"), Resource::Form_Delete(), m_tips.remove});
    connect(m_newTile->button(), &QPushButton::clicked, this, &DeleteModeListScreen::newButtonActionSelector);
    connect(m_deleteTile->button(), &QPushButton::clicked, this, &DeleteModeListScreen::deleteButtonActionSelector);
}

void DeleteModeListScreen::createBullets(int editColumn, int actionColumn)
{
    // The table is the delegates' parent because setItemDelegateForColumn does not take ownership.
    auto *edit = new RowBulletDelegate([this](int row) { return editColumnBullet(row); }, tableView());
    auto *action = new RowBulletDelegate([this](int row) { return actionColumnBullet(row); }, tableView());
    tableView()->setItemDelegateForColumn(editColumn, edit);
    tableView()->setItemDelegateForColumn(actionColumn, action);
    connect(edit, &RowBulletDelegate::bulletClicked, this, &DeleteModeListScreen::onBullet);
    connect(action, &RowBulletDelegate::bulletClicked, this, &DeleteModeListScreen::onBullet);
}

RowBullet DeleteModeListScreen::editColumnBullet(int row) const
{
    return m_isEditing ? m_itemState.markBullet(row) : RowBullet::None;
}

RowBullet DeleteModeListScreen::actionColumnBullet(int row) const
{
    return m_isEditing ? m_itemState.confirmBullet(row, RowBullet::None) : RowBullet::Go;
}

// The go bullet changes nothing: the press on its row already opened it.
void DeleteModeListScreen::onBullet(RowBullet bullet, int row)
{
    PendingDeletion::runStep(bullet, row,
                             {[this](int pending) { deleteFirstActionSelector(pending); },
                              [this] { cancelDeleteActionSelector(); },
                              [this](int confirmed) { deleteConfirmActionSelector(confirmed); }});
}

void DeleteModeListScreen::newButtonActionSelector()
{
    addRecord();
}

void DeleteModeListScreen::deleteButtonActionSelector()
{
    // Bullets and tile frames depend on the flag, so it is set before the reload and the layout.
    // The normal header is hidden, not destroyed, so its tiles survive for the return.
    m_isEditing = true;
    headerView()->hide();
    createEditingHeader();
    reloadData();
    layoutFrames();
}

void DeleteModeListScreen::createEditingHeader()
{
    m_editingHeaderView = new HeaderView(viewTag(), true, this);
    m_editingHeaderView->setGeometry(headerView()->geometry());
    m_doneTile = std::make_unique<HeaderTile>(
        m_editingHeaderView, 0, HeaderTile::kWideWidth,
        HeaderTile::Look{QStringLiteral("FrameMenuButtonGeneral.png"), Resource::Form_Done(), Resource::Form_Done()});
    connect(m_doneTile->button(), &QPushButton::clicked, this, &DeleteModeListScreen::doneButtonActionSelector);
    m_editingHeaderView->show();
}

// Needs the editing header, so deleteButtonActionSelector must have run first.
void DeleteModeListScreen::doneButtonActionSelector()
{
    m_isEditing = false;
    m_doneTile.reset();
    // The editing header goes once its own Done click has returned.
    m_editingHeaderView->hide();
    m_editingHeaderView->deleteLater();
    m_editingHeaderView = nullptr;
    headerView()->show();
    reloadData();
    deselectAll();
    layoutFrames();
}

void DeleteModeListScreen::deleteFirstActionSelector(int row)
{
    m_itemState.pend(row, recordCount());
    reloadData();
}

void DeleteModeListScreen::cancelDeleteActionSelector()
{
    m_itemState.clear(recordCount());
    reloadData();
}

void DeleteModeListScreen::deleteConfirmActionSelector(int row)
{
    // An out-of-range row changes nothing, not even the pending state.
    if (row < 0 || row >= recordCount())
        return;
    deleteRecord(row);
    // The count is read again after the deletion: once one of 5 records is gone, clear is given 4.
    m_itemState.clear(recordCount());
    reloadData();
}

void DeleteModeListScreen::tableViewSelectionDidChange(int row)
{
    // The selection is recorded in both modes, but in delete mode a press on a row must not open
    // its record.
    setIndexOfSelectedRow(row);
    if (!m_isEditing)
        openRecord(row);
}

void DeleteModeListScreen::layoutTiles()
{
    if (m_isEditing) {
        m_newTile->setButtonFrame(0, 0, 0, 0);
        m_deleteTile->setButtonFrame(0, 0, 0, 0);
        // setIsEditing can raise the flag without building the editing header, and then there is
        // no Done tile to place.
        if (m_doneTile)
            m_doneTile->setButtonFrame(0, 42, 88, 41);
        return;
    }
    // New spans 88 to 154 and Delete 154 to 220, so the tiles meet without a gap.
    m_newTile->setButtonFrame(88, 42, 66, 41);
    m_deleteTile->setButtonFrame(154, 42, 66, 41);
}

} // namespace mvt
