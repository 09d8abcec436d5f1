#pragma once

#include "store/Statement.h"

#include <QString>

#include <sqlite3.h>

namespace mvt::test {

// Reads the service's file directly, beside the running service (WAL lets a reader in).
class DatabaseReader
{
public:
    explicit DatabaseReader(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~DatabaseReader() { sqlite3_close(m_db); }
    DatabaseReader(const DatabaseReader &) = delete;
    DatabaseReader &operator=(const DatabaseReader &) = delete;

    // The stored version of the live recipe "id,device" of an account, or -1.
    int liveVersion(const QString &account, const QString &key) const
    {
        Statement select(m_db, "SELECT r.version FROM recipes r JOIN accounts a ON a.id = r.account "
                               "WHERE a.name = ? AND r.rid = ? AND r.device = ? AND r.deleted = 0");
        select.bind(1, account);
        select.bind(2, key.section(QLatin1Char(','), 0, 0).toInt());
        select.bind(3, key.section(QLatin1Char(','), 1));
        return select.next() ? select.columnInt(0) : -1;
    }

    // The first column of every row, each followed by ";".
    QString text(const char *sql) const
    {
        Statement select(m_db, sql);
        QString result;
        while (select.next())
            result += select.columnText(0) + QLatin1Char(';');
        return result;
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace mvt::test
