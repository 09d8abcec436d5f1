/*
 * Builds the exceptions for failed database and file operations: each factory function hands its
 * message pattern and the reported error text to filled, which returns the finished error. The
 * text is held as UTF-8 in the runtime_error base, and text() decodes it from there again.
 */
#include "store/DatabaseError.h"

namespace mvt {

namespace {
DatabaseError filled(const char *format, const char *placeholder, const QString &message)
{
    QString text = QString::fromUtf8(format);
    // The placeholder is a parameter because createCopy's pattern uses %@ where the others use %s.
    // The inserted message is not scanned again, so a %s inside it stays as it is.
    text.replace(QString::fromUtf8(placeholder), message);
    return DatabaseError(text);
}
} // namespace

DatabaseError::DatabaseError(const QString &text) : std::runtime_error(text.toStdString())
{}

QString DatabaseError::text() const
{
    return QString::fromUtf8(what());
}

DatabaseError DatabaseError::prepare(const QString &dbMessage)
{
    return filled("Error: failed to prepare statement with message '%s'.", "%s", dbMessage);
}

DatabaseError DatabaseError::insert(const QString &dbMessage)
{
    return filled("Error: failed to insert into the database with message '%s'.", "%s", dbMessage);
}

DatabaseError DatabaseError::remove(const QString &dbMessage)
{
    return filled("Error: failed to delete from database with message '%s'.", "%s", dbMessage);
}

DatabaseError DatabaseError::unload(const QString &dbMessage)
{
    return filled("Error: failed to unload with message '%s'.", "%s", dbMessage);
}

DatabaseError DatabaseError::open(const QString &dbMessage)
{
    return filled("Failed to open database with message '%s'.", "%s", dbMessage);
}

DatabaseError DatabaseError::createCopy(const QString &fileMessage)
{
    return filled("Failed to create writable database file with message '%@'.", "%@", fileMessage);
}

} // namespace mvt
