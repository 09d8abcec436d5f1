#pragma once

#include <QString>

namespace mvt {

// What the database said of a failure: its own text and its result code (extended, as SQLite gives it;
// 0 when the failure did not come from SQLite).
struct DatabaseMessage
{
    // A text of the program's own, with no result code behind it.
    DatabaseMessage(const QString &text) : text(text) {}
    DatabaseMessage(const QString &text, int resultCode) : text(text), resultCode(resultCode) {}

    QString text;
    int resultCode = 0;
};

} // namespace mvt
