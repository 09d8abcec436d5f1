/*
 * Supplies the shopping lists to a generic list screen with a delete mode. The constructor has the
 * store read the lists and hands the base class callbacks that query the store anew on each call,
 * so no copy of the lists is kept here. Row numbers are therefore positions in the store's current
 * lists, and the same number is passed on when a list is opened or deleted.
 */
#include "lists/ShoppingListView.h"

#include "app/AppDelegate.h"
#include "shell/HeaderView.h"
#include "store/Item.h"
#include "store/LocalStore.h"
#include "store/ShoppingList.h"
#include "texts/Resource.h"

namespace mvt {

namespace {
constexpr int kListDetailTag = 10;
} // namespace

ShoppingListView::ShoppingListView(AppDelegate &app, QWidget *parent)
    : DeleteModeListScreen(kViewTag, {Resource::Form_AddShoppingListtt(), Resource::Form_DeleteShoppingListtt()},
                           parent),
      m_app(app)
{
    m_app.store().inspectShoppingLists();
    setHeaderView(new HeaderView(kViewTag, false));
    createHeaderButtons();
    createTableView(
        {
            {QStringLiteral("editColumn"), 50, true, QString()},
            {QStringLiteral("listName"), 500, false, Resource::Form_ShoppingListName()},
            {QStringLiteral("actionListColumn"), 80, true, QString()},
        },
        [this] { return recordCount(); },
        [this](int row, int column) {
            // The bullet columns carry no text, and a row past the end of the current lists gets
            // an empty string instead of an out-of-range access.
            const auto lists = m_app.store().shoppingLists();
            if (column != ListNameColumn || row >= lists->size())
                return QString();
            return lists->at(row)->shoppingListName().value_or(QString());
        });
    createBullets(EditColumn, ActionListColumn);
}

int ShoppingListView::recordCount() const
{
    return static_cast<int>(m_app.store().shoppingLists()->size());
}

// The new list stays last until the next refresh sorts it in by name.
void ShoppingListView::addRecord()
{
    m_app.store().addShoppingList();
    reloadData();
    // The added list is the last one, so its index is the count after adding, less one.
    m_app.changeViewWithTag(kListDetailTag, recordCount() - 1);
}

void ShoppingListView::deleteRecord(int row)
{
    LocalStore &store = m_app.store();
    const std::shared_ptr<ShoppingList> list = store.shoppingLists()->at(row);
    store.inspectShoppingList(list);
    // These are the items of the list inspected just above, so that call must come first. The
    // items are removed before the list that owns them.
    const auto items = store.itemsByShoppingList();
    for (auto k = items->size() - 1; k >= 0; --k)
        store.removeItem(items->at(k));
    store.removeShoppingList(list);
}

void ShoppingListView::openRecord(int row)
{
    m_app.changeViewWithTag(kListDetailTag, row);
}

} // namespace mvt
