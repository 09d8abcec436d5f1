#pragma once

#include "store/Statement.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace mvt {

class Database;

// A cached statement in use: it is reset (bindings cleared) when the use ends, whatever happens.
class CachedStatement
{
public:
    explicit CachedStatement(Statement &statement) : m_statement(statement) {}
    ~CachedStatement() { m_statement.reset(); }
    CachedStatement(const CachedStatement &) = delete;
    CachedStatement &operator=(const CachedStatement &) = delete;
    Statement *operator->() { return &m_statement; }
    Statement &operator*() { return m_statement; }

private:
    Statement &m_statement;
};

// The one connection of the process, with the id counter, the statement cache of the record
// classes and this computer's device identifier.
class Database
{
public:
    // Opens the file; a failure raises DatabaseError::open.
    explicit Database(const QString &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    sqlite3 *handle() const { return m_db; }
    DatabaseMessage errorMessage() const;

    // Brings an older schema to the current one and creates the tables made at every start.
    void upgradeSchema();

    // Advances the single id counter of every table and returns the new id.
    int updateLastId();

    // A statement prepared once on first use and kept for the life of the connection.
    CachedStatement cached(const char *sql);

    // Runs body in one transaction: a DatabaseError inside rolls everything back and is raised again.
    // Inside another transaction the body is a savepoint of it: a failure rolls back the body's own
    // changes and is raised again, and the outer transaction decides whether the rest is committed.
    void inTransaction(const std::function<void()> &body);
    // Runs action once the outermost transaction has committed (at once outside one); dropped when the
    // part of the transaction that asked for it is rolled back. For files that follow stored rows.
    void afterCommit(std::function<void()> action);

    // The last launch step: takes the device identifier this database keeps, making it on first need. A
    // database of an earlier release, which did not keep one, takes earlierIdentifier(), the one its records
    // already carry; any other gets one of its own, so two data folders never key their records alike.
    // A failure to keep it raises DatabaseError.
    void loadDeviceIdentifier(const std::function<QString()> &earlierIdentifier);
    const QString &deviceIdentifier() const { return m_deviceIdentifier; }
    void setDeviceIdentifier(const QString &identifier) { m_deviceIdentifier = identifier; }

private:
    bool hasTable(const char *table);
    bool hasColumn(const char *table, const char *column);
    bool hasVersionRow();
    void requireSeedTables();
    // The columns and the Version row of the one versioned upgrade.
    void addVersionedColumns();
    void addColumn(const char *sql);
    void execute(const char *sql);
    // What the schema gained after its versioned upgrade: the history tombstones, the number of the
    // history message under way, the service's versions of history names, the items' key index.
    void addLaterTables();

    sqlite3 *m_db = nullptr;
    std::map<std::string, std::unique_ptr<Statement>> m_cache;
    QString m_deviceIdentifier;
    int m_transactionDepth = 0;
    std::vector<std::function<void()>> m_afterCommit;
};

} // namespace mvt
