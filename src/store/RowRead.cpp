/*
 * Steps a statement and uses its last SQLite result to tell a finished read from a failed one.
 */
#include "store/RowRead.h"

#include "store/DatabaseError.h"
#include "store/Statement.h"

#include <sqlite3.h>

namespace mvt {

bool readRow(Statement &statement)
{
    if (statement.next())
        return true;
    if (statement.lastResult() != SQLITE_DONE)
        throw DatabaseError::prepare(statement.errorMessage());
    return false;
}

bool anyRow(Statement &statement)
{
    bool found = false;
    // Reads on past the first row, so a later failed step still throws.
    while (readRow(statement))
        found = true;
    return found;
}

} // namespace mvt
