#pragma once

#include "store/Database.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <sqlite3.h>

namespace mvt::test {

// A database file in a fresh temporary folder, made from a schema text of the repository.
inline std::unique_ptr<Database> databaseFromSchema(const QTemporaryDir &dir, const QString &schemaFile,
                                                    const QString &name = QStringLiteral("test.sql"))
{
    QFile schema(QStringLiteral(MVT_SOURCE_DIR "/") + schemaFile);
    if (!schema.open(QIODevice::ReadOnly))
        return nullptr;
    auto db = std::make_unique<Database>(dir.filePath(name));
    if (sqlite3_exec(db->handle(), schema.readAll().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return nullptr;
    return db;
}

// The current schema, as every new user's seed has it.
inline std::unique_ptr<Database> seededDatabase(const QTemporaryDir &dir)
{
    auto db = databaseFromSchema(dir, QStringLiteral("resources/seed/schema.sql"));
    if (db)
        db->upgradeSchema();
    return db;
}

// Runs a query whose first column of the first row is a number.
inline int queryInt(Database &db, const char *sql)
{
    Statement statement(db.handle(), sql);
    return statement.next() ? statement.columnInt(0) : -1;
}

} // namespace mvt::test
