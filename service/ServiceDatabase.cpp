#include "service/ServiceDatabase.h"

#include "service/HistoryStore.h"
#include "service/RecordStore.h"
#include "store/DatabaseError.h"

#include <QFile>

#include <sqlite3.h>

namespace mvt {

namespace {

// Record keys are (id, device identifier) within an account; a tombstone keeps its row with
// deleted = 1 and its version, so that other devices learn of the deletion. Photos have a table of
// rows of their own: in a table without row ids every look-up that passes a large row copies it
// whole, so the records' rows stay small. A recipe's row keeps its copy's fingerprint, so that a
// share finds the copies it publishes without reading them. A device's history message keeps, per name,
// the purchases it carried under its number, so that the message sent again adds nothing twice.
const char *const schema = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    version INTEGER NOT NULL DEFAULT 0,
    created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS recipes(
    account INTEGER NOT NULL REFERENCES accounts(id),
    rid INTEGER NOT NULL,
    device TEXT NOT NULL,
    version INTEGER NOT NULL,
    deleted INTEGER NOT NULL DEFAULT 0,
    name TEXT NOT NULL DEFAULT '',
    prep TEXT NOT NULL DEFAULT '',
    comments TEXT NOT NULL DEFAULT '',
    est_serv TEXT NOT NULL DEFAULT '',
    est_prep_time TEXT NOT NULL DEFAULT '',
    est_cal_serv TEXT NOT NULL DEFAULT '',
    language TEXT NOT NULL DEFAULT '',
    shared_date TEXT NOT NULL DEFAULT '',
    fingerprint BLOB,
    published INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY(account, rid, device)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS recipe_photos(
    account INTEGER NOT NULL,
    rid INTEGER NOT NULL,
    device TEXT NOT NULL,
    photo BLOB NOT NULL,
    PRIMARY KEY(account, rid, device));
CREATE TABLE IF NOT EXISTS recipe_ingredients(
    account INTEGER NOT NULL,
    rid INTEGER NOT NULL,
    device TEXT NOT NULL,
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    qty TEXT NOT NULL,
    PRIMARY KEY(account, rid, device, position)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS recipe_categories(
    account INTEGER NOT NULL,
    rid INTEGER NOT NULL,
    device TEXT NOT NULL,
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    PRIMARY KEY(account, rid, device, position)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS shoplists(
    account INTEGER NOT NULL REFERENCES accounts(id),
    rid INTEGER NOT NULL,
    device TEXT NOT NULL,
    version INTEGER NOT NULL,
    deleted INTEGER NOT NULL DEFAULT 0,
    name TEXT NOT NULL DEFAULT '',
    comments TEXT NOT NULL DEFAULT '',
    PRIMARY KEY(account, rid, device)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS shoplist_items(
    account INTEGER NOT NULL,
    rid INTEGER NOT NULL,
    device TEXT NOT NULL,
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    qty TEXT NOT NULL,
    completed INTEGER NOT NULL,
    PRIMARY KEY(account, rid, device, position)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS history(
    account INTEGER NOT NULL REFERENCES accounts(id),
    name TEXT NOT NULL,
    first_day INTEGER NOT NULL DEFAULT 0,
    last_day INTEGER NOT NULL DEFAULT 0,
    total INTEGER NOT NULL DEFAULT 0,
    creation_day INTEGER NOT NULL DEFAULT 0,
    deletion_day INTEGER,
    version INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY(account, name)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS history_receipts(
    account INTEGER NOT NULL REFERENCES accounts(id),
    device TEXT NOT NULL,
    name TEXT NOT NULL,
    serial TEXT NOT NULL,
    purchases INTEGER NOT NULL,
    PRIMARY KEY(account, device, name)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS sessions(
    id TEXT PRIMARY KEY,
    account INTEGER NOT NULL REFERENCES accounts(id),
    last_used INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS session_seen(
    session TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
    kind INTEGER NOT NULL,
    rid INTEGER NOT NULL,
    device TEXT NOT NULL,
    PRIMARY KEY(session, kind, rid, device)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS session_paging(
    session TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
    kind INTEGER NOT NULL,
    PRIMARY KEY(session, kind)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS session_queue(
    session TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
    kind INTEGER NOT NULL,
    rid INTEGER NOT NULL,
    device TEXT NOT NULL,
    PRIMARY KEY(session, kind, rid, device)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS shared_recipes(
    id INTEGER PRIMARY KEY,
    account INTEGER NOT NULL REFERENCES accounts(id),
    shared INTEGER NOT NULL,
    name TEXT NOT NULL,
    message TEXT NOT NULL,
    fingerprint BLOB);
)sql";

} // namespace

ServiceDatabase::ServiceDatabase(const QString &path)
{
    // The file holds the accounts' password hashes: a new one is made readable by its owner alone
    // before SQLite opens it, so no other user can open it in between (SQLite gives its WAL files the
    // same permissions). When it cannot be made here, the open below reports why.
    QFile(path).open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError::open(message);
    }
    // Another process (the account command) may hold the write lock for a moment.
    sqlite3_busy_timeout(m_db, 10000);
    try {
        execute("PRAGMA journal_mode=WAL");
        // An acknowledged request survives a crash of the process and of the machine.
        execute("PRAGMA synchronous=FULL");
        execute("PRAGMA foreign_keys=ON");
        transaction([this] {
            execute(schema);
            movePhotosOut();
            fingerprintShares();
            fingerprintRecipes();
            numberHistory();
        });
    } catch (...) {
        sqlite3_close(m_db);
        throw;
    }
}

ServiceDatabase::~ServiceDatabase()
{
    m_cache.clear();
    sqlite3_close(m_db);
}

CachedStatement ServiceDatabase::statement(const char *sql)
{
    auto found = m_cache.find(sql);
    if (found == m_cache.end())
        found = m_cache.emplace(sql, std::make_unique<Statement>(m_db, sql)).first;
    return CachedStatement(*found->second);
}

void ServiceDatabase::run(Statement &statement)
{
    if (!statement.run())
        throw DatabaseError(statement.errorMessage());
}

void ServiceDatabase::bindInt64(Statement &statement, int index, qint64 value)
{
    sqlite3_bind_int64(statement.handle(), index, value);
}

void ServiceDatabase::bindBlob(Statement &statement, int index, const QByteArray &bytes)
{
    sqlite3_bind_blob(statement.handle(), index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

qint64 ServiceDatabase::columnInt64(const Statement &statement, int column)
{
    return sqlite3_column_int64(statement.handle(), column);
}

QByteArray ServiceDatabase::columnBlob(const Statement &statement, int column)
{
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement.handle(), column));
    return bytes ? QByteArray(bytes, sqlite3_column_bytes(statement.handle(), column)) : QByteArray();
}

bool ServiceDatabase::hasColumn(const char *table, const char *column)
{
    Statement columns(m_db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    columns.bind(1, QString::fromLatin1(table));
    columns.bind(2, QString::fromLatin1(column));
    return columns.next();
}

// A file made before photos had their table of their own keeps them in the recipes' rows.
void ServiceDatabase::movePhotosOut()
{
    if (!hasColumn("recipes", "photo"))
        return;
    execute("INSERT INTO recipe_photos(account, rid, device, photo) SELECT account, rid, device, photo FROM recipes "
            "WHERE photo IS NOT NULL AND length(photo) > 0");
    execute("ALTER TABLE recipes DROP COLUMN photo");
}

// A recipe is published when its synchronized copy has the fingerprint of a copy its owner shared.
// A file made before shares kept one gets the column; its rows have none, so they publish nothing.
void ServiceDatabase::fingerprintShares()
{
    if (!hasColumn("shared_recipes", "fingerprint"))
        execute("ALTER TABLE shared_recipes ADD COLUMN fingerprint BLOB");
    execute("CREATE INDEX IF NOT EXISTS shared_fingerprints ON shared_recipes(account, fingerprint)");
}

// A file made before recipes kept their mark answered a link while the copy matched a share: those
// copies are published once here, and stay so through their next edits.
void ServiceDatabase::fingerprintRecipes()
{
    if (!hasColumn("recipes", "fingerprint")) {
        execute("ALTER TABLE recipes ADD COLUMN fingerprint BLOB");
        execute("ALTER TABLE recipes ADD COLUMN published INTEGER NOT NULL DEFAULT 0");
        RecordStore(*this).fingerprintOlderCopies();
    }
    execute("CREATE INDEX IF NOT EXISTS recipe_fingerprints ON recipes(account, fingerprint)");
}

// A file made before history names kept their version: each name takes one now, and every device
// learns it with its next answer.
void ServiceDatabase::numberHistory()
{
    if (hasColumn("history", "version"))
        return;
    execute("ALTER TABLE history ADD COLUMN version INTEGER NOT NULL DEFAULT 0");
    HistoryStore(*this).numberOlderNames();
}

void ServiceDatabase::execute(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        throw DatabaseError(message);
    }
}

void ServiceDatabase::rollback()
{
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace mvt
