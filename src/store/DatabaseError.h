#pragma once

#include <QString>

#include <stdexcept>

namespace mvt {

// A database failure that stops the operation it happened in; its text is the one the user's log shows.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &text);

    QString text() const;

    // The message texts with the database's own error text put in place of '%s'.
    static DatabaseError prepare(const QString &dbMessage);
    static DatabaseError insert(const QString &dbMessage);
    static DatabaseError remove(const QString &dbMessage);
    static DatabaseError unload(const QString &dbMessage);
    static DatabaseError open(const QString &dbMessage);
    static DatabaseError createCopy(const QString &fileMessage);
};

} // namespace mvt
