#include "ListScreensBenchmark.h"

#include "../common/Cookbook.h"
#include "app/AppDelegate.h"
#include "lists/ItemTableView.h"
#include "lists/ShoppListView.h"
#include "store/LocalStore.h"
#include "store/ShoppingList.h"

#include <QElapsedTimer>
#include <QMimeData>

namespace mvt::bench {

namespace {
constexpr int kListItems = 500;

// A list of the history's first names, each with a quantity, none of them placed yet.
std::shared_ptr<ShoppingList> fillList(LocalStore &store)
{
    store.addShoppingList();
    std::shared_ptr<ShoppingList> list = store.shoppingLists()->last();
    Database &db = store.database();
    db.inTransaction([&] {
        Statement item(db.handle(), "INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId, ItemName, "
                                    "Quantity, Completed) VALUES (?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < kListItems; ++i) {
            item.bind(1, db.updateLastId());
            item.bind(2, list->primaryKey());
            item.bind(3, list->devId());
            item.bind(4, QStringLiteral("Item %1").arg(i));
            item.bind(5, QStringLiteral("%1 g").arg(100 + i));
            item.bind(6, i % 3 == 0 ? 1 : 0);
            run(item);
        }
    });
    return list;
}

// The median of the timed part of several runs; what undo does afterwards is not counted.
double medianOfTimed(const std::function<void()> &timed, const std::function<void()> &undo, int runs = 7)
{
    std::vector<double> times;
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer timer;
        timer.start();
        timed();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        undo();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The list's place among the shared lists, as the lists screen passes it.
int indexOf(LocalStore &store, const std::shared_ptr<ShoppingList> &list)
{
    store.inspectShoppingLists();
    const auto lists = store.shoppingLists();
    return static_cast<int>(
        std::find_if(lists->cbegin(), lists->cend(),
                     [&list](const auto &entry) { return entry->primaryKey() == list->primaryKey(); }) -
        lists->cbegin());
}

// As the recipe screens are timed: the switch from the main menu, less a switch to the main menu.
void reportOpening(AppDelegate &app, const Settle &settle, const Report &report, const char *name, int index)
{
    const std::shared_ptr<ShoppingList> shown = app.store().shoppingLists()->at(index);
    const double floor = medianMs([&] { app.store().inspectShoppingList(shown); });
    const double menu = medianMs([&] {
        app.changeViewWithTag(0);
        settle();
    });
    const double detail = medianMs([&] {
        app.changeViewWithTag(0);
        settle();
        app.changeViewWithTag(ShoppListView::kViewTag, index);
        settle();
    });
    report(name, detail - menu, floor);
}
} // namespace

void benchListScreens(AppDelegate &app, const Settle &settle, const Report &report)
{
    LocalStore &store = app.store();
    // The screen's own cost, whatever its list holds: the same switch to a list without items.
    store.addShoppingList();
    reportOpening(app, settle, report, "open_list_detail_empty", indexOf(store, store.shoppingLists()->last()));
    const std::shared_ptr<ShoppingList> list = fillList(store);
    const int index = indexOf(store, list);
    const std::shared_ptr<ShoppingList> shown = store.shoppingLists()->at(index);
    reportOpening(app, settle, report, "open_list_detail_500_items", index);

    auto *screen = qobject_cast<ShoppListView *>(app.currentScreen());
    const double historyFloor = medianMs([&] {
        store.searchItemsFromHistory();
        store.inspectShoppingList(shown);
    });
    const double history = medianOfTimed(
        [&] {
            screen->historyButtonActionSelector();
            settle();
        },
        [&] {
            screen->closeAttachedWindow();
            settle();
        });
    report("open_history_picker_5000_names", history, historyFloor);

    // The floor stores a new position for every item, as a drag does: each run moves the first row last.
    QList<QVariantMap> orders;
    for (const ItemRow &row : screen->itemsList())
        orders.append({{QStringLiteral("itemId"), row.itemId},
                       {QStringLiteral("shoppingListId"), row.shoppingListId},
                       {QStringLiteral("deviceId"), row.deviceId}});
    const double dragFloor = medianMs([&] {
        orders.append(orders.takeFirst());
        for (int k = 0; k < orders.size(); ++k)
            orders[k][QStringLiteral("order")] = k;
        store.updateItemsOrder(shown, orders);
        store.inspectShoppingList(shown);
    });
    screen->editButtonActionSelector();
    settle();
    const double drag = medianMs([&] {
        QMimeData pasteboard;
        screen->writeRowsWithIndexes({0}, pasteboard);
        screen->acceptDrop(pasteboard, screen->itemsTableView(), kListItems);
        settle();
    });
    report("drag_reorder_500_items", drag, dragFloor);
}

} // namespace mvt::bench
