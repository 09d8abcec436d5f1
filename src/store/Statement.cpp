#include "store/Statement.h"

#include "store/DatabaseError.h"

#include <sqlite3.h>

namespace mvt {

Statement::Statement(sqlite3 *db, const char *sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        const DatabaseMessage message = DatabaseMessage::of(db);
        sqlite3_finalize(m_stmt);
        throw DatabaseError::prepare(message);
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, int value)
{
    sqlite3_bind_int(m_stmt, index, value);
}

void Statement::bind(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length is in bytes, and SQLITE_TRANSIENT makes SQLite copy them, since utf8 is gone when
    // this method returns.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bind(int index, const std::optional<QString> &text)
{
    if (text)
        bind(index, *text);
    else
        bindNull(index);
}

void Statement::bind(int index, std::optional<int> value)
{
    if (value)
        bind(index, *value);
    else
        bindNull(index);
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
}

bool Statement::next()
{
    m_lastResult = sqlite3_step(m_stmt);
    return m_lastResult == SQLITE_ROW;
}

bool Statement::run()
{
    while (next()) {
    }
    return m_lastResult == SQLITE_DONE;
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // sqlite3_reset alone keeps the old values bound.
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnInt(int column) const
{
    return sqlite3_column_int(m_stmt, column);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString Statement::columnText(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString(QLatin1String(""));
}

std::optional<QString> Statement::columnOptionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return columnText(column);
}

std::optional<int> Statement::columnOptionalInt(int column) const
{
    // columnInt gives 0 for NULL, so NULL has to be tested first.
    if (isNull(column))
        return std::nullopt;
    return columnInt(column);
}

DatabaseMessage Statement::errorMessage() const
{
    return DatabaseMessage::of(m_db);
}

} // namespace mvt
