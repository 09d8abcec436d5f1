#pragma once

#include <QString>

struct sqlite3;

namespace mvt {

// What the database said of a failure: its own text and its result code (extended, as SQLite gives it;
// 0 when the failure did not come from SQLite).
struct DatabaseMessage
{
    // A text of the program's own, with no result code behind it.
    DatabaseMessage(const QString &text) : text(text) {}
    DatabaseMessage(const QString &text, int resultCode) : text(text), resultCode(resultCode) {}
    // The connection's text and result code of its last failure.
    static DatabaseMessage of(sqlite3 *db);

    QString text;
    int resultCode = 0;
};

} // namespace mvt
