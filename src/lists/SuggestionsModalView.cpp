/*
 * Fills the picker on construction: the store searches for suggestions, the names already on the
 * list go into a set, and each suggestion missing from that set becomes a row, in the store's
 * order.
 */
#include "lists/SuggestionsModalView.h"

#include "app/AppDelegate.h"
#include "store/Item.h"
#include "store/LocalStore.h"

#include <QSet>

namespace mvt {

SuggestionsModalView::SuggestionsModalView(AppDelegate &app, std::shared_ptr<ShoppingList> list, QWidget *parent)
    : ItemPickerView(app, std::move(list), {45, 255, false, 0}, parent)
{
    loadSuggestionItems();
}

void SuggestionsModalView::loadSuggestionItems()
{
    LocalStore &store = app().store();
    store.searchItemsFromSuggestions();
    QSet<QString> onList;
    for (const std::shared_ptr<Item> &item : *store.itemsByShoppingList())
        onList.insert(item->itemName().value_or(QString()));
    // Clearing first means a repeated call rebuilds the rows instead of adding them twice.
    rows().clear();
    for (const QVariantMap &suggestion : *store.suggestionItems()) {
        const QString name = suggestion.value(QStringLiteral("item")).toString();
        if (!onList.contains(name))
            rows().append({name, false});
    }
    reloadData();
}

} // namespace mvt
