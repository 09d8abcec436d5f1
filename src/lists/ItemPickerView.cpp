/*
 * Shows names in a table with a tick column and adds the ticked ones to a shopping list. A
 * subclass fills m_itemsList through rows() and calls reloadData; the model reads that list
 * through callbacks and keeps no rows of its own here. A row click flips the tick in m_itemsList,
 * and Done walks the same list to store the ticked names, closes the popover and then switches the
 * screen.
 */
#include "lists/ItemPickerView.h"

#include "app/AppDelegate.h"
#include "shell/AttachedWindow.h"
#include "shell/Frame.h"
#include "shell/ListTableModel.h"
#include "shell/TableSetup.h"
#include "store/LocalStore.h"
#include "store/ShoppingList.h"
#include "texts/Resource.h"

#include <QPushButton>

namespace mvt {

namespace {
constexpr int kListDetailTag = 10;
constexpr int kListsTag = 2;
constexpr int kRowHeight = 23;
constexpr int kNameColumn = 1;

// The order matters: the constructor attaches its delegates to column 0 for the tick and column 2
// for the confirm button, and kNameColumn is 1. A confirm width of 0 leaves the third column out.
QList<ListColumn> pickerColumns(int checkWidth, int nameWidth, bool nameFixed, int confirmWidth)
{
    QList<ListColumn> columns{{QStringLiteral("editColumn"), checkWidth, true, QString()},
                              {QStringLiteral("itemName"), nameWidth, nameFixed, Resource::Form_Item()}};
    if (confirmWidth > 0)
        columns.append({QStringLiteral("confirmColumn"), confirmWidth, true, QString()});
    return columns;
}
} // namespace

ItemPickerView::ItemPickerView(AppDelegate &app, std::shared_ptr<ShoppingList> list, const Columns &columns,
                               QWidget *parent)
    : QWidget(parent), m_app(app), m_currentShoppList(std::move(list)),
      m_model(new ListTableModel(
          pickerColumns(columns.checkWidth, columns.nameWidth, columns.nameFixed, columns.confirmWidth),
          [this] { return static_cast<int>(m_itemsList.size()); },
          [this](int row, int column) {
              // Only the name column has text; the row test covers a request for a row that
              // m_itemsList no longer has.
              return column == kNameColumn && row < m_itemsList.size() ? m_itemsList[row].item : QString();
          })),
      m_itemsListTableView(new ListTableView(this)),
      m_doneButton(this, QRectF(10, 227, 80, 30), kSize.height(), Resource::Form_Done()),
      m_cancelButton(this, QRectF(210, 227, 80, 30), kSize.height(), Resource::Form_Cancel())
{
    resize(kSize);
    setUpTable(m_itemsListTableView, m_model, kRowHeight);
    // The callback calls the virtual checkBullet whenever it runs, so a finished subclass answers
    // with its own override.
    auto *check = new RowBulletDelegate([this](int row) { return checkBullet(row); }, m_itemsListTableView);
    m_itemsListTableView->setItemDelegateForColumn(0, check);
    connect(check, &RowBulletDelegate::bulletClicked, this,
            [this](RowBullet bullet, int row) { onBullet(bullet, row); });
    if (columns.confirmWidth > 0) {
        auto *confirm = new RowBulletDelegate([this](int row) { return confirmBullet(row); }, m_itemsListTableView);
        m_itemsListTableView->setItemDelegateForColumn(2, confirm);
        connect(confirm, &RowBulletDelegate::bulletClicked, this,
                [this](RowBullet bullet, int row) { onBullet(bullet, row); });
    }
    connectRowSelection(m_itemsListTableView, this, [this](int row) { tableViewSelectionDidChange(row); });
    connect(m_doneButton.button(), &QPushButton::clicked, this, &ItemPickerView::doneButtonAction);
    connect(m_cancelButton.button(), &QPushButton::clicked, this, &ItemPickerView::cancelButtonAction);
}

RowBullet ItemPickerView::checkBullet(int row) const
{
    const bool ticked = row >= 0 && row < m_itemsList.size() && m_itemsList[row].selected;
    return ticked ? RowBullet::CheckOn : RowBullet::Check;
}

void ItemPickerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_itemsListTableView->setGeometry(flipToQt(0, 0, width(), height() - 50, height()));
}

void ItemPickerView::reloadData()
{
    m_model->reloadData();
}

void ItemPickerView::deselectAll()
{
    m_itemsListTableView->clearSelection();
}

// The reload drops the selection, so each click on a row flips its tick.
void ItemPickerView::tableViewSelectionDidChange(int row)
{
    if (!ticksOnClick() || row >= m_itemsList.size())
        return;
    m_itemsList[row].selected = !m_itemsList[row].selected;
    reloadData();
    deselectAll();
}

// The screen shown afterwards is a fresh one of the same list, reached from no recipe.
void ItemPickerView::doneButtonAction()
{
    LocalStore &store = m_app.store();
    for (const PickerRow &row : std::as_const(m_itemsList)) {
        // Unticked names are left out; with nothing ticked, Done still closes the popover and
        // shows the list again.
        if (!row.selected)
            continue;
        store.addFromHistory(m_currentShoppList, row.item);
        store.shoppListHasBeenModified(m_currentShoppList);
    }
    // This copy holds the list across closePopover for the lookup that follows.
    const std::shared_ptr<ShoppingList> list = m_currentShoppList;
    closePopover();
    // The detail screen is opened by position, so the list is looked up after the items are
    // stored. If it is not among the store's lists, the index is negative and the screen of all
    // lists opens instead.
    const auto index = static_cast<int>(store.shoppingLists()->indexOf(list));
    if (index >= 0)
        m_app.changeViewWithTag(kListDetailTag, index);
    else
        m_app.changeViewWithTag(kListsTag);
}

void ItemPickerView::cancelButtonAction()
{
    closePopover();
}

void ItemPickerView::closePopover()
{
    // Child 0 is closed only when this picker sits directly in an AttachedWindow; with another
    // parent, or none, closing does nothing.
    if (qobject_cast<AttachedWindow *>(parentWidget()))
        m_app.closeChild(0);
}

} // namespace mvt
