#include "store/LocalStore.h"

#include "store/Database.h"
#include "store/ItemHistoryData.h"
#include "store/RowRead.h"
#include "store/Statement.h"

#include <QRandomGenerator>

namespace mvt {

namespace {
// A day of a history item: its decimal text, 0 when empty or absent.
int dayOf(const std::optional<QString> &text)
{
    return text ? text->toInt() : 0;
}
} // namespace

void LocalStore::numberHistoryMessage()
{
    {
        Statement kept(m_db.handle(), "SELECT 1 FROM HistoryMessage");
        if (readRow(kept))
            return;
    }
    // Random rather than counted, so that a copy of this data folder never sends another message
    // under a number of this one.
    const QString serial = QString::number(QRandomGenerator::system()->generate64() >> 1);
    execute(
        "INSERT INTO HistoryMessage (Serial) VALUES (?)", [&](Statement &insert) { insert.bind(1, serial); },
        &DatabaseError::insert);
}

LocalStore::SentHistory LocalStore::historySinceSync()
{
    SentHistory sent;
    {
        Statement serial(m_db.handle(), "SELECT Serial FROM HistoryMessage");
        if (readRow(serial))
            sent.serial = serial.columnText(0);
    }
    Statement purchases(m_db.handle(), "SELECT ItemName, PurchasesSinceSync FROM ShoppingListItemHistory "
                                       "WHERE PurchasesSinceSync > 0");
    while (readRow(purchases))
        sent.purchases[purchases.columnText(0)] += purchases.columnInt(1);
    Statement deletions(m_db.handle(), "SELECT ItemName, DeletedDate FROM DeletedHistoryItems ORDER BY rowid");
    while (readRow(deletions))
        sent.deletions.append({deletions.columnText(0), deletions.columnOptionalInt(1)});
    return sent;
}

void LocalStore::applyHistoryReply(const QList<ItemHistoryData> &items, const SentHistory &sent)
{
    m_db.inTransaction([&] {
        updateHistoryPurchases(sent);
        for (auto item = items.crbegin(); item != items.crend(); ++item)
            updateHistoryItem(*item);
        deleteHistoryItemsDel(sent);
        if (!sent.serial.isEmpty())
            execute(
                "DELETE FROM HistoryMessage WHERE Serial = ?", [&](Statement &remove) { remove.bind(1, sent.serial); },
                &DatabaseError::remove);
    });
}

// The service's total already holds the purchases the message carried; what is still counted since
// the last synchronization (bought after the message was built) comes on top. The name takes the
// service's version, none when the service gives none.
void LocalStore::updateHistoryItem(const ItemHistoryData &item)
{
    const QString name = item.itemName().value_or(QString());
    if (name.isEmpty()) {
        qWarning("A history item without a name was ignored");
        return;
    }
    if (!item.deletedDate().value_or(QString()).isEmpty()) {
        if (!item.version()) {
            deleteFromHistory(name);
            return;
        }
        // The service deleted its version of the name: a name made here since (version 0), or one made
        // again after that version, stays.
        executeCached(
            "DELETE FROM ShoppingListItemHistory WHERE ItemName = ? AND (SyncVersion IS NULL OR "
            "(SyncVersion > 0 AND SyncVersion <= ?))",
            [&](Statement &remove) {
                remove.bind(1, name);
                remove.bind(2, *item.version());
            },
            &DatabaseError::remove);
        return;
    }
    bool exists = false;
    {
        auto lookup = m_db.cached("SELECT 1 FROM ShoppingListItemHistory WHERE ItemName = ?");
        lookup->bind(1, name);
        exists = readRow(*lookup);
    }
    if (exists) {
        executeCached(
            "UPDATE ShoppingListItemHistory SET FirstPurchaseDate = ?, LastPurchaseDate = ?, "
            "TotalPurchases = ? + IFNULL(PurchasesSinceSync, 0), SyncVersion = ? WHERE ItemName = ?",
            [&](Statement &update) {
                update.bind(1, dayOf(item.fstPchDate()));
                update.bind(2, dayOf(item.lastPchDate()));
                update.bind(3, item.qty());
                update.bind(4, item.version());
                update.bind(5, name);
            },
            &DatabaseError::insert);
        return;
    }
    executeCached(
        "INSERT INTO ShoppingListItemHistory (ItemName, FirstPurchaseDate, LastPurchaseDate, TotalPurchases, "
        "PurchasesSinceSync, CreationDate, SyncVersion) VALUES (?, 0, 0, 0, 0, ?, ?)",
        [&](Statement &insert) {
            insert.bind(1, name);
            insert.bind(2, todayAsInteger());
            insert.bind(3, item.version());
        },
        &DatabaseError::insert);
}

// Only the deleted names the message carried: a name deleted while it was under way is sent next time.
void LocalStore::deleteHistoryItemsDel(const SentHistory &sent)
{
    for (const auto &[name, day] : sent.deletions) {
        // IS also matches NULL with NULL, which = would not; a name since deleted again under
        // another day keeps its row.
        executeCached(
            "DELETE FROM DeletedHistoryItems WHERE ItemName = ? AND DeletedDate IS ?",
            [&](Statement &remove) {
                remove.bind(1, name);
                remove.bind(2, day);
            },
            &DatabaseError::remove);
    }
}

void LocalStore::updateHistoryPurchases(const SentHistory &sent)
{
    for (auto purchase = sent.purchases.cbegin(); purchase != sent.purchases.cend(); ++purchase) {
        // MAX stops the counter at 0: 2 counted and 3 sent gives 0, not -1.
        executeCached(
            "UPDATE ShoppingListItemHistory SET PurchasesSinceSync = MAX(0, IFNULL(PurchasesSinceSync, 0) - ?) "
            "WHERE ItemName = ?",
            [&](Statement &update) {
                update.bind(1, purchase.value());
                update.bind(2, purchase.key());
            },
            &DatabaseError::insert);
    }
}

} // namespace mvt
