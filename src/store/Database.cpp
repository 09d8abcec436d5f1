#include "store/Database.h"

#include "store/DatabaseError.h"
#include "store/DeviceId.h"
#include "store/InternalDate.h"
#include "store/RowRead.h"

#include <QDebug>

#include <limits>
#include <optional>
#include <utility>

#include <sqlite3.h>

namespace mvt {

Database::Database(const QString &path)
{
    if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK) {
        const DatabaseMessage message = DatabaseMessage::of(m_db);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError::open(message);
    }
    sqlite3_busy_timeout(m_db, 2000);
}

Database::~Database()
{
    m_cache.clear();
    sqlite3_close(m_db);
}

DatabaseMessage Database::errorMessage() const
{
    return DatabaseMessage::of(m_db);
}

void Database::execute(const char *sql)
{
    Statement statement(m_db, sql);
    if (!statement.run())
        throw DatabaseError::unload(errorMessage());
}

bool Database::hasColumn(const char *table, const char *column)
{
    Statement info(m_db, "SELECT name FROM pragma_table_info(?)");
    info.bind(1, QString::fromUtf8(table));
    while (readRow(info)) {
        if (info.columnText(0) == QLatin1String(column))
            return true;
    }
    return false;
}

// Every release's seed has these tables; a file without them (an empty file opens as a database with no
// tables at all) is not the user's database, and nothing may be written into it.
void Database::requireSeedTables()
{
    for (const char *table :
         {"ShoppingListItems", "ShoppingListItemHistory", "Recipes", "RecipeIngredients", "RecipeCategories",
          "ShoppingLists", "DeletedRecipes", "DeletedShoppingLists", "Filters", "Options", "TableIds"}) {
        if (!hasTable(table))
            throw DatabaseError::damaged(QStringLiteral("no such table: %1").arg(QLatin1String(table)));
    }
}

// A column that cannot even be prepared (its table is missing) is an upgrade step that did not finish.
void Database::addColumn(const char *sql)
{
    std::optional<Statement> statement;
    try {
        statement.emplace(m_db, sql);
    } catch (const DatabaseError &) {
        throw DatabaseError::unload(errorMessage());
    }
    qInfo("Field inserted");
    if (!statement->run())
        throw DatabaseError::unload(errorMessage());
}

bool Database::hasTable(const char *table)
{
    Statement query(m_db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    query.bind(1, QString::fromUtf8(table));
    return readRow(query) && query.columnInt(0) > 0;
}

bool Database::hasVersionRow()
{
    if (!hasTable("Version"))
        return false;
    Statement versions(m_db, "SELECT DBVersion FROM Version");
    return readRow(versions);
}

// The upgrade runs as one transaction with the Version row written last, so it is never half done, and
// one that fails leaves the file as it was.
void Database::upgradeSchema()
{
    requireSeedTables();
    if (!hasVersionRow())
        inTransaction([this] { addVersionedColumns(); });
    addLaterTables();
}

// A database that an earlier release upgraded only partly is completed column by column.
void Database::addVersionedColumns()
{
    execute("CREATE TABLE IF NOT EXISTS Version (DBVersion VARCHAR)");
    if (!hasColumn("ShoppingListItems", "Ordering"))
        addColumn("ALTER TABLE ShoppingListItems ADD COLUMN Ordering INTEGER");
    if (!hasColumn("ShoppingListItemHistory", "CreationDate")) {
        addColumn("ALTER TABLE ShoppingListItemHistory ADD COLUMN CreationDate INTEGER");
        Statement stamp(m_db, "UPDATE ShoppingListItemHistory SET CreationDate = ?");
        stamp.bind(1, InternalDate().getDateAsInteger());
        if (!stamp.run())
            throw DatabaseError::unload(errorMessage());
    }
    Statement version(m_db, "INSERT INTO Version (DBVersion) VALUES (?)");
    version.bind(1, QStringLiteral("2.0.0"));
    if (!version.run())
        throw DatabaseError::unload(errorMessage());
}

// Items are looked up one by one by their key; without an index on it, every lookup would read
// all the items of the list, and a long list would take seconds to show or reorder.
void Database::addLaterTables()
{
    execute("CREATE TABLE IF NOT EXISTS DeletedHistoryItems (ItemName TEXT, DeletedDate INTEGER)");
    execute("CREATE TABLE IF NOT EXISTS HistoryMessage (Serial TEXT)");
    // The rows kept so far have no version: unknown, as the seed's comment says. These columns are not
    // the versioned upgrade's, so they are not logged as its fields are.
    if (hasTable("ShoppingListItemHistory") && !hasColumn("ShoppingListItemHistory", "SyncVersion"))
        execute("ALTER TABLE ShoppingListItemHistory ADD COLUMN SyncVersion INTEGER");
    if (!hasColumn("DeletedHistoryItems", "SyncVersion"))
        execute("ALTER TABLE DeletedHistoryItems ADD COLUMN SyncVersion INTEGER");
    execute("CREATE INDEX IF NOT EXISTS ShoppingListItemsKey ON ShoppingListItems (ItemId, ShoppingListId, DeviceId)");
}

// An empty counter table would hand out 1 again and collide with existing rows, so it is
// refilled with the largest id any table already uses. The two statements are kept: a record
// received from the service takes an id for each of its children.
int Database::updateLastId()
{
    int last = 0;
    bool hasRow = false;
    {
        auto read = cached("SELECT MAX(LastId), COUNT(*) FROM TableIds");
        if (readRow(*read)) {
            hasRow = read->columnInt(1) > 0;
            last = read->columnInt(0);
        }
    }
    if (!hasRow) {
        Statement largest(m_db, "SELECT MAX(Id) FROM ("
                                "SELECT MAX(RecipeId) AS Id FROM Recipes UNION ALL "
                                "SELECT MAX(IngredientId) FROM RecipeIngredients UNION ALL "
                                "SELECT MAX(CategoryId) FROM RecipeCategories UNION ALL "
                                "SELECT MAX(ShoppingListId) FROM ShoppingLists UNION ALL "
                                "SELECT MAX(ItemId) FROM ShoppingListItems)");
        last = readRow(largest) ? largest.columnInt(0) : 0;
    }
    // Ids are stored and sent as 32-bit integers: past the highest one the counter would go round to
    // negative ids, which the service refuses, so no new row is made any more.
    if (last == std::numeric_limits<int>::max())
        throw DatabaseError::unload(QStringLiteral("no id is left for a new row"));
    const int next = last + 1;
    if (!hasRow) {
        Statement insert(m_db, "INSERT INTO TableIds (LastId) VALUES (?)");
        insert.bind(1, next);
        if (!insert.run())
            throw DatabaseError::unload(errorMessage());
        return next;
    }
    auto store = cached("UPDATE TableIds SET LastId = ?");
    store->bind(1, next);
    if (!store->run())
        throw DatabaseError::unload(errorMessage());
    return next;
}

void Database::loadDeviceIdentifier(const std::function<QString()> &earlierIdentifier)
{
    const bool kept = hasTable("Device");
    if (kept) {
        Statement read(m_db, "SELECT DeviceId FROM Device LIMIT 1");
        if (readRow(read) && isValidDeviceId(read.columnText(0))) {
            m_deviceIdentifier = read.columnText(0);
            return;
        }
    }
    const QString identifier = kept ? newDeviceIdentifier() : earlierIdentifier();
    inTransaction([&] {
        execute("CREATE TABLE IF NOT EXISTS Device (DeviceId TEXT)");
        execute("DELETE FROM Device");
        Statement insert(m_db, "INSERT INTO Device (DeviceId) VALUES (?)");
        insert.bind(1, identifier);
        if (!insert.run())
            throw DatabaseError::insert(errorMessage());
    });
    m_deviceIdentifier = identifier;
}

CachedStatement Database::cached(const char *sql)
{
    auto &slot = m_cache[sql];
    if (!slot)
        slot = std::make_unique<Statement>(m_db, sql);
    return CachedStatement(*slot);
}

void Database::inTransaction(const std::function<void()> &body)
{
    if (m_transactionDepth > 0) {
        const std::string savepoint = "nested" + std::to_string(m_transactionDepth);
        execute(("SAVEPOINT " + savepoint).c_str());
        const std::size_t pending = m_afterCommit.size();
        ++m_transactionDepth;
        try {
            body();
        } catch (...) {
            --m_transactionDepth;
            sqlite3_exec(m_db, ("ROLLBACK TO " + savepoint + "; RELEASE " + savepoint).c_str(), nullptr, nullptr,
                         nullptr);
            m_afterCommit.resize(pending);
            throw;
        }
        --m_transactionDepth;
        execute(("RELEASE " + savepoint).c_str());
        return;
    }
    execute("BEGIN IMMEDIATE");
    ++m_transactionDepth;
    const auto rollBack = [this] {
        m_afterCommit.clear();
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    };
    try {
        body();
    } catch (...) {
        --m_transactionDepth;
        rollBack();
        throw;
    }
    --m_transactionDepth;
    // A refused commit (a deferred constraint, a busy file) leaves the transaction open, and every
    // later write would join it and be lost at close: it is rolled back and reported instead.
    try {
        execute("COMMIT");
    } catch (...) {
        rollBack();
        throw;
    }
    for (const auto &action : std::exchange(m_afterCommit, {}))
        action();
}

void Database::afterCommit(std::function<void()> action)
{
    if (m_transactionDepth == 0)
        action();
    else
        m_afterCommit.push_back(std::move(action));
}

} // namespace mvt
