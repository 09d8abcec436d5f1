#pragma once

#include "lists/ItemPickerView.h"

namespace mvt {

// The suggestions picker: the names whose usual purchase interval has run out, most overdue first,
// leaving out those the list holds under exactly that name.
class SuggestionsModalView : public ItemPickerView
{
    Q_OBJECT

public:
    SuggestionsModalView(AppDelegate &app, std::shared_ptr<ShoppingList> list, QWidget *parent = nullptr);

    const QList<PickerRow> &suggestionItemsList() const { return itemsList(); }

    // Compares with the items the list detail screen last read for this list.
    void loadSuggestionItems();
};

} // namespace mvt
