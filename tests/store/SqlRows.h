#pragma once

#include "store/Database.h"
#include "store/Statement.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <sqlite3.h>

namespace mvt::test {

inline void bindAll(Statement &statement, const QVariantList &values)
{
    int index = 1;
    for (const QVariant &value : values) {
        if (value.isNull())
            statement.bindNull(index++);
        else if (value.typeId() == QMetaType::Int)
            statement.bind(index++, value.toInt());
        else
            statement.bind(index++, value.toString());
    }
}

// Runs one statement with its values bound in order; a null QVariant binds NULL.
inline bool run(Database &db, const char *sql, const QVariantList &values = {})
{
    Statement statement(db.handle(), sql);
    bindAll(statement, values);
    return statement.run();
}

// The first column of the first row: a null QVariant for NULL, "<no row>" when nothing came back.
inline QVariant value(Database &db, const char *sql, const QVariantList &values = {})
{
    Statement statement(db.handle(), sql);
    bindAll(statement, values);
    if (!statement.next())
        return QStringLiteral("<no row>");
    if (statement.isNull(0))
        return QVariant();
    if (sqlite3_column_type(statement.handle(), 0) == SQLITE_INTEGER)
        return statement.columnInt(0);
    return statement.columnText(0);
}

} // namespace mvt::test
