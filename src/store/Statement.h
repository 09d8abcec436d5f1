#pragma once

#include "store/DatabaseMessage.h"

#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace mvt {

// One prepared statement. Values are always bound, never spliced into the SQL text;
// texts go in whole as UTF-8 copies.
class Statement
{
public:
    // Prepares at once; a failure raises DatabaseError::prepare with the database's text.
    Statement(sqlite3 *db, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(int index, int value);
    void bind(int index, const QString &text);
    void bind(int index, const std::optional<QString> &text); // absent binds NULL
    void bind(int index, std::optional<int> value);           // absent binds NULL
    void bindNull(int index);

    // One step: true while a row is there; lastResult() tells done from a failure afterwards.
    bool next();
    // Steps to the end; false when the step did not finish with done (the caller picks the failure text).
    bool run();
    int lastResult() const { return m_lastResult; }
    // Resets and clears the bindings, so the next use binds every parameter anew.
    void reset();

    int columnInt(int column) const;
    bool isNull(int column) const;
    QString columnText(int column) const;                        // NULL reads as the empty text
    std::optional<QString> columnOptionalText(int column) const; // NULL reads as absent
    std::optional<int> columnOptionalInt(int column) const;

    // The connection's text and result code of the last failure.
    DatabaseMessage errorMessage() const;
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_lastResult = 0;
};

} // namespace mvt
