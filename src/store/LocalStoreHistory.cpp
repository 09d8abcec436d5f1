#include "store/LocalStore.h"

#include "store/Database.h"
#include "store/InternalDate.h"
#include "store/Item.h"
#include "store/RowRead.h"
#include "store/Statement.h"

#include <algorithm>
#include <cmath>

namespace mvt {

void LocalStore::addToHistoryFromString(const QString &itemName)
{
    addNameToHistory(itemName, 0);
}

void LocalStore::addNameToHistory(const QString &itemName, std::optional<int> syncVersion)
{
    m_db.inTransaction([&] {
        deleteHistoryItemDel(itemName);
        {
            Statement lookup(m_db.handle(), "SELECT 1 FROM ShoppingListItemHistory WHERE ItemName = ?");
            lookup.bind(1, itemName);
            if (readRow(lookup))
                return;
        }
        execute(
            "INSERT INTO ShoppingListItemHistory (ItemName, FirstPurchaseDate, LastPurchaseDate, TotalPurchases, "
            "PurchasesSinceSync, CreationDate, SyncVersion) VALUES (?, 0, 0, 0, 0, ?, ?)",
            [&](Statement &insert) {
                insert.bind(1, itemName);
                insert.bind(2, todayAsInteger());
                insert.bind(3, syncVersion);
            },
            &DatabaseError::unload);
    });
}

void LocalStore::addToHistory(const std::shared_ptr<Item> &item)
{
    addToHistoryFromString(item->itemName().value_or(QString()));
}

void LocalStore::searchItemsFromHistory()
{
    m_historyItems->clear();
    Statement query(m_db.handle(), "SELECT ItemName FROM ShoppingListItemHistory");
    // Each name is paired with its case-folded form, so folding happens once per name and not in
    // every comparison.
    QList<std::pair<QString, QString>> names;
    while (readRow(query)) {
        QString name = query.columnText(0);
        // Braces evaluate their elements from left to right, so the folded copy is taken before
        // the name is moved away.
        names.append({name.toCaseFolded(), std::move(name)});
    }
    // Names that differ only in case compare equal here and keep the order the query gave them.
    std::stable_sort(names.begin(), names.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &entry : names)
        m_historyItems->append(std::move(entry.second));
}

void LocalStore::removeHistoryItem(const QString &itemName)
{
    m_db.inTransaction([&] {
        // The tombstone says which of the service's versions of the name was deleted here.
        execute(
            "INSERT INTO DeletedHistoryItems (ItemName, DeletedDate, SyncVersion) VALUES (?1, ?2, "
            "(SELECT SyncVersion FROM ShoppingListItemHistory WHERE ItemName = ?1 LIMIT 1))",
            [&](Statement &insert) {
                insert.bind(1, itemName);
                insert.bind(2, todayAsInteger());
            },
            &DatabaseError::unload);
        deleteFromHistory(itemName);
    });
    m_historyItems->removeAll(itemName);
}

// Leaves no deletion record; removeHistoryItem is the one that adds it.
void LocalStore::deleteFromHistory(const QString &itemName)
{
    execute(
        "DELETE FROM ShoppingListItemHistory WHERE ItemName = ?", [&](Statement &remove) { remove.bind(1, itemName); },
        &DatabaseError::remove);
}

void LocalStore::deleteHistoryItemDel(const QString &itemName)
{
    execute(
        "DELETE FROM DeletedHistoryItems WHERE ItemName = ?", [&](Statement &remove) { remove.bind(1, itemName); },
        &DatabaseError::remove);
}

// The unit is 86400 seconds, not the calendar day: 36 hours give 129600 / 86400 = 1, and the same
// span backwards gives -1.
int LocalStore::daysBetween(const QDateTime &a, const QDateTime &b)
{
    return static_cast<int>(a.secsTo(b) / 86400);
}

// A name that is not in the history is ignored; no row is created for it.
void LocalStore::countPurchase(const QString &itemName)
{
    int last = 0;
    {
        Statement lookup(m_db.handle(), "SELECT LastPurchaseDate FROM ShoppingListItemHistory WHERE ItemName = ?");
        lookup.bind(1, itemName);
        if (!readRow(lookup))
            return;
        last = lookup.columnInt(0);
    }
    const int today = todayAsInteger();
    // A name never bought has 0 here, which differs from today, so its first purchase is counted.
    if (InternalDate::initWithCustomDate(last).isEqualThan(InternalDate::initWithCustomDate(today)))
        return;
    // In SQL, NULL + 1 stays NULL, hence the IFNULL around both counts. A first purchase turns
    // total 0 into 1 and sets both dates to today; a later one raises the total to 2 and moves
    // only the last date.
    execute(
        "UPDATE ShoppingListItemHistory SET TotalPurchases = IFNULL(TotalPurchases, 0) + 1, "
        "PurchasesSinceSync = IFNULL(PurchasesSinceSync, 0) + 1, LastPurchaseDate = ?1, "
        "FirstPurchaseDate = CASE WHEN IFNULL(FirstPurchaseDate, 0) = 0 THEN ?1 ELSE FirstPurchaseDate END "
        "WHERE ItemName = ?2",
        [&](Statement &update) {
            update.bind(1, today);
            update.bind(2, itemName);
        },
        &DatabaseError::unload);
}

// The interval is measured in calendar days rather than in seconds, so a daylight-saving change
// between two purchases cannot move the expected day. Only the time of day of "now" is a fraction.
void LocalStore::searchItemsFromSuggestions()
{
    m_suggestionItems->clear();
    // The clock is read once, so the date and the fraction of the day belong to the same moment
    // even around midnight.
    const QDateTime moment = now();
    const QDate todayDate = moment.date();
    // Days as a number with the time as its fraction: 18:00 adds 0.75.
    const double nowInDays =
        static_cast<double>(todayDate.toJulianDay()) + moment.time().msecsSinceStartOfDay() / (24.0 * 60 * 60 * 1000);
    struct Suggestion
    {
        QString item;
        int last;
        int first;
        int total;
        int daysDifference;
    };
    QList<Suggestion> found;
    Statement query(m_db.handle(), "SELECT ItemName, LastPurchaseDate, FirstPurchaseDate, TotalPurchases "
                                   "FROM ShoppingListItemHistory");
    while (readRow(query)) {
        const int last = query.columnInt(1);
        const int first = query.columnInt(2);
        const int total = query.columnInt(3);
        // Rows without both days, or with the first after the last, only a synchronization can
        // produce; they carry no interval.
        if (total <= 1 || first <= 0 || last <= 0 || first > last)
            continue;
        const QDate firstDate = InternalDate::initWithCustomDate(first).toQDate();
        const QDate lastDate = InternalDate::initWithCustomDate(last).toQDate();
        if (!firstDate.isValid() || !lastDate.isValid())
            continue;
        // A total of 4 purchases has 3 gaps between them, so 10 days from first to last give a
        // mean of 3.33. The check for a total above 1 keeps the divisor from being zero.
        const double mean = static_cast<double>(firstDate.daysTo(lastDate)) / static_cast<double>(total - 1);
        // The mean is rounded down, so with 3.33 the item is suggested from the start of the third
        // day after the last purchase.
        const QDate expectedDay = lastDate.addDays(static_cast<qint64>(std::floor(mean)));
        if (expectedDay > todayDate)
            continue;
        // Here the fraction is kept. With a mean of 3.33, 5.75 days after the last purchase day
        // began gives 2.42, stored as 2. At the start of the third day the difference is -0.33,
        // which truncates to 0 rather than -1.
        const double expected = static_cast<double>(lastDate.toJulianDay()) + mean;
        found.append({query.columnText(0), last, first, total, static_cast<int>(std::trunc(nowInDays - expected))});
    }
    // The longest overdue come first; equal ones keep the query's order.
    std::stable_sort(found.begin(), found.end(),
                     [](const Suggestion &a, const Suggestion &b) { return a.daysDifference > b.daysDifference; });
    m_suggestionItems->reserve(found.size());
    for (const Suggestion &suggestion : found) {
        m_suggestionItems->append(QVariantMap{{QStringLiteral("item"), suggestion.item},
                                              {QStringLiteral("LastPurchaseDate"), suggestion.last},
                                              {QStringLiteral("FirstPurchaseDate"), suggestion.first},
                                              {QStringLiteral("TotalPurchases"), suggestion.total},
                                              {QStringLiteral("DaysDifference"), suggestion.daysDifference}});
    }
}

} // namespace mvt
