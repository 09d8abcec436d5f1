// The list detail screen's reordering by drag and its printed page.
#include "lists/CountOfIndexesInRange.h"
#include "lists/ListPrintHtml.h"
#include "lists/ShoppListView.h"

#include "app/AppDelegate.h"
#include "shell/ListTableModel.h"
#include "store/Database.h"
#include "store/LocalStore.h"
#include "store/ShoppingList.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

#include <algorithm>

namespace mvt {

namespace {
// QDataStream writes the number of entries and then each int, and decodedIndexes reads them back
// in the same form, so a change to one needs the same change in the other.
QByteArray encodedIndexes(const QList<int> &indexes)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << indexes;
    return data;
}

// Ascending indexes of rows that exist, or nothing.
QList<int> decodedIndexes(const QByteArray &data, int rowCount)
{
    QDataStream stream(data);
    QList<int> indexes;
    stream >> indexes;
    // Bytes that end too early leave the stream in an error state, so a damaged payload counts as
    // no rows.
    if (stream.status() != QDataStream::Ok || indexes.isEmpty())
        return {};
    // Once sorted, duplicates stand side by side and the first and last entries bound the rest, so
    // these checks cover the whole list. With rowCount 4, {3, 1} becomes {1, 3}, while {1, 1} and
    // {4} both give an empty list.
    std::sort(indexes.begin(), indexes.end());
    const bool valid = std::adjacent_find(indexes.cbegin(), indexes.cend()) == indexes.cend() && indexes.first() >= 0 &&
                       indexes.last() < rowCount;
    return valid ? indexes : QList<int>();
}

// The dragged rows as readable data; nothing in the program reads it back.
QByteArray copiedRows(const QList<ItemRow> &rows, const QList<int> &indexes)
{
    // The indexes are used unchecked here; writeRowsWithIndexes tests their bounds before it calls
    // this.
    QJsonArray copied;
    for (int index : indexes) {
        const ItemRow &row = rows[index];
        copied.append(QJsonObject{{QStringLiteral("item"), row.item},
                                  {QStringLiteral("quantity"), row.quantity},
                                  {QStringLiteral("itemId"), row.itemId},
                                  {QStringLiteral("shoppingListId"), row.shoppingListId},
                                  {QStringLiteral("deviceId"), row.deviceId},
                                  {QStringLiteral("completed"), row.completed},
                                  {QStringLiteral("order"), row.order}});
    }
    return QJsonDocument(copied).toJson(QJsonDocument::Compact);
}
} // namespace

bool ShoppListView::writeRowsWithIndexes(const QList<int> &rows, QMimeData &pasteboard)
{
    // Both refusals come before the first setData, so a refused drag leaves the pasteboard
    // untouched.
    if (!m_isEditing)
        return false;
    QList<int> indexes = rows;
    std::sort(indexes.begin(), indexes.end());
    if (indexes.isEmpty() || indexes.first() < 0 || indexes.last() >= m_itemsList.size())
        return false;
    pasteboard.setData(QString::fromLatin1(ItemTableView::kCopiedRowsType), copiedRows(m_itemsList, indexes));
    pasteboard.setData(QString::fromLatin1(ItemTableView::kMovedRowsType), encodedIndexes(indexes));
    return true;
}

// A drag from elsewhere is answered as a copy, which the drop then refuses.
Qt::DropAction ShoppListView::validateDrop(const QObject *source, int)
{
    return source == m_itemsTableView ? Qt::MoveAction : Qt::CopyAction;
}

bool ShoppListView::acceptDrop(const QMimeData &pasteboard, const QObject *source, int row)
{
    // The pointer comparison ties the indexes to this view's own table; row numbers from another
    // table would name different items here.
    if (!m_isEditing || source != m_itemsTableView)
        return false;
    const QList<int> indexes =
        decodedIndexes(pasteboard.data(QString::fromLatin1(ItemTableView::kMovedRowsType)), m_itemsList.size());
    if (indexes.isEmpty())
        return false;
    // A negative row is taken as the top of the list.
    moveObjectsInArrangedObjectsFromIndexes(indexes, std::max(row, 0));
    return true;
}

// Here row is a gap between rows, counted before anything moves: 0 is above the first row and
// count is below the last. Indexes out of range or repeated are dropped, and the rest move as one
// block in their existing order, even if they were apart before.
QList<int> ShoppListView::moveObjectsInArrangedObjectsFromIndexes(const QList<int> &rows, int row)
{
    const int count = static_cast<int>(m_itemsList.size());
    QList<int> indexes;
    for (int index : rows) {
        if (index >= 0 && index < count && !indexes.contains(index))
            indexes.append(index);
    }
    std::sort(indexes.begin(), indexes.end());
    row = std::clamp(row, 0, count);
    // Taking out rows that lie above the gap shifts the gap up by as many places. With rows A B C
    // D E, moving index 1 to row 4 gives above = 1 and destination = 3: A C D E remain, and
    // inserting at 3 yields A C D B E.
    const int above = countOfIndexesInRange(indexes, 0, row);
    const int destination = row - above;
    QList<ItemRow> moved;
    // Taking the highest index first keeps the lower ones valid, and prepending restores the
    // ascending order in moved.
    for (auto k = indexes.size() - 1; k >= 0; --k)
        moved.prepend(m_itemsList.takeAt(indexes[k]));
    for (qsizetype k = 0; k < moved.size(); ++k)
        m_itemsList.insert(destination + k, moved[k]);
    // The pending deletion names a row, and the rows now hold other items.
    m_itemState.clear(count);

    QList<QVariantMap> orders;
    // Every row is renumbered from 0, not just the moved ones, because a move also shifts the rows
    // between the old and new places.
    orders.reserve(m_itemsList.size());
    for (int k = 0; k < m_itemsList.size(); ++k) {
        ItemRow &item = m_itemsList[k];
        item.order = k;
        orders.append({{QStringLiteral("itemId"), item.itemId},
                       {QStringLiteral("shoppingListId"), item.shoppingListId},
                       {QStringLiteral("deviceId"), item.deviceId},
                       {QStringLiteral("order"), item.order}});
    }
    // The new order is a change of the list, so the next synchronization sends it; the positions and
    // the mark are stored together or not at all.
    LocalStore &store = m_app.store();
    store.database().inTransaction([&] {
        store.updateItemsOrder(m_shoppingList, orders);
        store.shoppListHasBeenModified(m_shoppingList);
    });
    // The rows are read back before the table is refreshed, so the table shows the order the store
    // holds and not merely the one arranged above.
    loadItems();
    reloadTable();

    // The moved rows now sit together from destination on, so two rows moved to destination 3
    // answer {3, 4}; if no index was valid the answer is empty.
    QList<int> places;
    for (qsizetype k = 0; k < moved.size(); ++k)
        places.append(destination + static_cast<int>(k));
    return places;
}

QString ShoppListView::getHTMLforPrint()
{
    // The list's data is loaded before its name and HTML comments are read; either one, if absent,
    // is passed on as an empty string. The items come from m_itemsList, so they print in the order
    // of the rows.
    m_shoppingList->loadData();
    QStringList items;
    items.reserve(m_itemsList.size());
    for (const ItemRow &row : std::as_const(m_itemsList))
        items.append(row.text());
    return ListPrintHtml::build({m_shoppingList->shoppingListName().value_or(QString()), textComments(),
                                 m_shoppingList->shoppingListCommentsHTML().value_or(QString()), items});
}

} // namespace mvt
