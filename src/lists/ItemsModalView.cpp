/*
 * Drives a picker that offers names from the purchase history and can also delete them from it.
 * loadItemsList asks the store for the history and for the current list's items, then rebuilds the
 * rows kept by the base class. The Edit button flips m_isEditing, which decides the bullets,
 * whether a click ticks, and where the plates stand. In that mode m_itemState holds the row marked
 * for deletion; confirming it removes the name and builds the rows anew.
 */
#include "lists/ItemsModalView.h"

#include "app/AppDelegate.h"
#include "shell/Frame.h"
#include "store/Item.h"
#include "store/LocalStore.h"
#include "texts/Resource.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>

namespace mvt {

namespace {
// A width of 0 hides both the plate and its button, which is how layoutButtons takes a plate out
// of a mode.
void setPlateFrame(PlateButton &plate, double x, double width, double height, double parentHeight)
{
    const QRect frame = flipToQt(x, 227, width, height, parentHeight);
    plate.plate()->setGeometry(frame);
    plate.plate()->setVisible(width > 0);
    plate.button()->setGeometry(frame);
    plate.button()->setVisible(width > 0);
}
} // namespace

ItemsModalView::ItemsModalView(AppDelegate &app, std::shared_ptr<ShoppingList> list, QWidget *parent)
    : ItemPickerView(app, std::move(list), {30, 100, false, 70}, parent),
      m_editButton(this, QRectF(110, 227, 80, 30), kSize.height(), Resource::Form_Edit())
{
    connect(m_editButton.button(), &QPushButton::clicked, this, &ItemsModalView::editButtonActionSelector);
    loadItemsList();
}

void ItemsModalView::loadItemsList()
{
    LocalStore &store = app().store();
    store.searchItemsFromHistory();
    const auto historyItems = store.historyItems();
    QSet<QString> kept;
    // Ticks are gathered by name before the rows are dropped, and only on the reload that follows
    // a deletion; a load without m_listEdited starts with no row ticked.
    if (m_listEdited) {
        for (const PickerRow &row : std::as_const(rows())) {
            if (row.selected)
                kept.insert(row.item);
        }
    }
    store.inspectShoppingList(currentShoppList());
    QSet<QString> onList;
    // An unnamed item counts as the empty name. With Bread, Milk and Tea in the history and Milk
    // on the list, the rows become Bread and Tea.
    for (const std::shared_ptr<Item> &item : *store.itemsByShoppingList())
        onList.insert(item->itemName().value_or(QString()));
    rows().clear();
    for (const QString &name : *historyItems) {
        if (!onList.contains(name))
            rows().append({name, kept.contains(name)});
    }
    m_itemState = PendingDeletion();
    m_listEdited = false;
    reloadData();
}

RowBullet ItemsModalView::checkBullet(int row) const
{
    return m_isEditing ? m_itemState.markBullet(row) : ItemPickerView::checkBullet(row);
}

RowBullet ItemsModalView::confirmBullet(int row) const
{
    return m_isEditing ? m_itemState.confirmBullet(row, RowBullet::None) : RowBullet::None;
}

void ItemsModalView::onBullet(RowBullet bullet, int row)
{
    PendingDeletion::runStep(bullet, row,
                             {[this](int pending) { deleteActionSelector(pending); },
                              [this] { cancelDeleteActionSelector(); },
                              [this](int confirmed) { deleteConfirmActionSelector(confirmed); }});
}

void ItemsModalView::editButtonActionSelector()
{
    m_isEditing = !m_isEditing;
    m_editButton.label()->setText(m_isEditing ? Resource::Form_Done() : Resource::Form_Edit());
    doneButton().button()->setEnabled(!m_isEditing);
    if (!m_isEditing)
        m_itemState.clear(static_cast<int>(itemsList().size()));
    reloadData();
    deselectAll();
    layoutButtons();
}

void ItemsModalView::deleteActionSelector(int row)
{
    m_itemState.pend(row, static_cast<int>(itemsList().size()));
    reloadData();
}

void ItemsModalView::cancelDeleteActionSelector()
{
    m_itemState.clear(static_cast<int>(itemsList().size()));
    reloadData();
    deselectAll();
}

void ItemsModalView::deleteConfirmActionSelector(int row)
{
    if (row < 0 || row >= itemsList().size())
        return;
    app().store().removeHistoryItem(itemsList()[row].item);
    rows().removeAt(row);
    m_itemState.clear(static_cast<int>(itemsList().size()));
    // The flag has to be up before loadItemsList, which reads it to keep the ticks and then lowers
    // it.
    m_listEdited = true;
    loadItemsList();
    deselectAll();
}

void ItemsModalView::resizeEvent(QResizeEvent *event)
{
    ItemPickerView::resizeEvent(event);
    layoutButtons();
}

// In delete mode the Edit plate moves to the right end, where Cancel was, and reads Done.
void ItemsModalView::layoutButtons()
{
    const double h = height();
    setPlateFrame(doneButton(), 10, m_isEditing ? 0 : 80, m_isEditing ? 0 : 30, h);
    // Done's plate is gone in delete mode, but its button keeps the full 80 by 30 and stays shown;
    // editButtonActionSelector has disabled it there.
    doneButton().button()->setGeometry(flipToQt(10, 227, 80, 30, h));
    doneButton().button()->show();
    setPlateFrame(m_editButton, m_isEditing ? 210 : 110, 80, 30, h);
    setPlateFrame(cancelButton(), 210, m_isEditing ? 0 : 80, m_isEditing ? 0 : 30, h);
}

} // namespace mvt
