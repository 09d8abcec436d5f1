/*
 * Lets the user tick one target among a new list and the existing ones, then has the store add a
 * recipe's ingredients to it. getShoppLists fills two matching lists, the rows shown and the
 * records behind them, and the table's model and bullets read the rows through callbacks.
 * Selecting a row moves the tick; Send turns the ticked row back into a record and hands it to the
 * store.
 */
#include "lists/SelectShoppListView.h"

#include "app/AppDelegate.h"
#include "shell/AttachedWindow.h"
#include "shell/Frame.h"
#include "shell/ImageLibrary.h"
#include "shell/ListTableModel.h"
#include "shell/RowBulletDelegate.h"
#include "shell/TableSetup.h"
#include "shell/TargetListPicker.h"
#include "store/ShoppingList.h"
#include "texts/Resource.h"

#include <QPushButton>

namespace mvt {

namespace {
constexpr int kRowHeight = 20;
} // namespace

// The model's callbacks read m_shoppingListsArray when they are called, so filling it last, in
// getShoppLists, is enough; until then the table has no rows.
SelectShoppListView::SelectShoppListView(AppDelegate &app, std::shared_ptr<Recipe> recipe, QWidget *parent)
    : QWidget(parent), m_app(app), m_currentRecipe(std::move(recipe)),
      m_model(new ListTableModel(
          {
              {QStringLiteral("checkColumn"), 45, true, QString()},
              {QStringLiteral("nameColumn"), 255, false, Resource::Form_ShoppingList()},
          },
          [this] { return static_cast<int>(m_shoppingListsArray.size()); },
          [this](int row, int column) {
              return column == NameColumn && row < m_shoppingListsArray.size() ? m_shoppingListsArray[row].name
                                                                               : QString();
          })),
      m_shoppListTableView(new ListTableView(this)),
      m_sendButton(this, QRectF(10, 227, 80, 30), TargetListPicker::kContentSize.height(), Resource::Form_Send()),
      m_cancelButton(this, QRectF(210, 227, 80, 30), TargetListPicker::kContentSize.height(), Resource::Form_Cancel())
{
    resize(TargetListPicker::kContentSize);
    setUpTable(m_shoppListTableView, m_model, kRowHeight);
    m_shoppListTableView->setItemDelegateForColumn(CheckColumn,
                                                   new RowBulletDelegate(
                                                       [this](int row) {
                                                           const bool ticked = row < m_shoppingListsArray.size() &&
                                                                               m_shoppingListsArray[row].selected;
                                                           return ticked ? RowBullet::CheckOn : RowBullet::Check;
                                                       },
                                                       m_shoppListTableView));
    connectRowSelection(m_shoppListTableView, this, [this](int row) { tableViewSelectionDidChange(row); });
    connect(m_sendButton.button(), &QPushButton::clicked, this, &SelectShoppListView::sendButtonAction);
    connect(m_cancelButton.button(), &QPushButton::clicked, this, &SelectShoppListView::cancelButtonAction);
    getShoppLists();
}

void SelectShoppListView::getShoppLists()
{
    // Row 0 is the new-list choice and starts ticked, so a target exists even when the store holds
    // no lists.
    m_shoppingListsArray = {{Resource::Form_NewShoppingList(), true}};
    LocalStore &store = m_app.store();
    store.inspectShoppingLists();
    // This copy fixes what the rows stand for: if the store's list changes while the picker is
    // open, row 2 still means element 1 of m_getList.
    m_getList = *store.shoppingLists();
    for (const std::shared_ptr<ShoppingList> &list : std::as_const(m_getList))
        m_shoppingListsArray.append({list->shoppingListName().value_or(QString()), false});
    m_model->reloadData();
}

void SelectShoppListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Here y counts from the lower edge: at a height of 280 the table is 230 high and starts 50
    // below the top, leaving that strip to the two buttons.
    m_shoppListTableView->setGeometry(flipToQt(0, 0, width(), height() - 50, height()));
}

// A ticked row stays ticked when clicked again: one row is always the target.
void SelectShoppListView::tableViewSelectionDidChange(int row)
{
    if (row < m_shoppingListsArray.size() && !m_shoppingListsArray[row].selected) {
        for (int k = 0; k < m_shoppingListsArray.size(); ++k)
            m_shoppingListsArray[k].selected = k == row;
    }
    m_model->reloadData();
    m_shoppListTableView->clearSelection();
}

int SelectShoppListView::tickedRow() const
{
    for (int k = 0; k < m_shoppingListsArray.size(); ++k) {
        if (m_shoppingListsArray[k].selected)
            return k;
    }
    // With nothing ticked the answer is row 0, the new-list choice.
    return 0;
}

// The popover is closed first; it is deleted only after this slot, so the rows and the recipe
// stay usable to the end.
void SelectShoppListView::sendButtonAction()
{
    // closeChild is called only if the picker sits in a popover; a picker used without one stays
    // open and still sends.
    if (qobject_cast<AttachedWindow *>(parentWidget()))
        m_app.closeChild(0);
    LocalStore &store = m_app.store();
    const int row = tickedRow();
    std::shared_ptr<ShoppingList> target;
    if (row == 0) {
        store.addShoppingList();
        // The list just added is expected at the end of the store's lists.
        target = store.shoppingLists()->last();
    } else {
        target = m_getList.at(row - 1);
    }
    store.sendIngredients2ShoppingList(m_currentRecipe, target);
}

void SelectShoppListView::cancelButtonAction()
{
    if (qobject_cast<AttachedWindow *>(parentWidget()))
        m_app.closeChild(0);
}

} // namespace mvt
