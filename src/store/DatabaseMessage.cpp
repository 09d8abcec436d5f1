#include "store/DatabaseMessage.h"

#include <sqlite3.h>

namespace mvt {

DatabaseMessage DatabaseMessage::of(sqlite3 *db)
{
    return DatabaseMessage(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
}

} // namespace mvt
