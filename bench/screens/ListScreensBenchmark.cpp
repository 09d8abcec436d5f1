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
} // namespace

void benchListScreens(AppDelegate &app, const Settle &settle, const Report &report)
{
    LocalStore &store = app.store();
    const std::shared_ptr<ShoppingList> list = fillList(store);
    store.inspectShoppingLists();
    const auto lists = store.shoppingLists();
    const auto index = static_cast<int>(
        std::find_if(lists->cbegin(), lists->cend(),
                     [&list](const auto &entry) { return entry->primaryKey() == list->primaryKey(); }) -
        lists->cbegin());
    const std::shared_ptr<ShoppingList> shown = lists->at(index);

    // As the recipe screens are timed: the switch from the main menu, less a switch to the main menu.
    const double detailFloor = medianMs([&] { store.inspectShoppingList(shown); });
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
    report("open_list_detail_500_items", detail - menu, detailFloor);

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
