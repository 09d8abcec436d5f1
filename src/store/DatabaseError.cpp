#include "store/DatabaseError.h"

#include "texts/Resource.h"

#include <QDir>

#include <cerrno>

#include <sqlite3.h>

namespace mvt {

namespace {
DatabaseError filled(const char *format, const char *placeholder, const QString &message, DatabaseError::Cause cause)
{
    QString text = QString::fromUtf8(format);
    text.replace(QString::fromUtf8(placeholder), message);
    return DatabaseError(text, cause);
}

DatabaseError filled(const char *format, const DatabaseMessage &message)
{
    return filled(format, "%s", message.text, DatabaseError::causeOfResultCode(message.resultCode));
}
} // namespace

DatabaseError::DatabaseError(const QString &text, Cause cause) : std::runtime_error(text.toStdString()), m_cause(cause)
{}

DatabaseError::DatabaseError(const DatabaseMessage &message)
    : DatabaseError(message.text, causeOfResultCode(message.resultCode))
{}

QString DatabaseError::text() const
{
    return QString::fromUtf8(what());
}

QString DatabaseError::userText() const
{
    switch (m_cause) {
    case Cause::DiskFull:
        return Resource::Form_DatabaseDiskFull();
    case Cause::ReadOnly:
    case Cause::NoPermission:
    case Cause::NotAFolder:
        return Resource::Form_DatabaseReadOnly();
    case Cause::Locked:
        return Resource::Form_DatabaseLocked();
    case Cause::Damaged:
        return Resource::Form_DatabaseDamaged();
    case Cause::CannotOpen:
    case Cause::Unknown:
        break;
    }
    return Resource::format(Resource::Form_DatabaseFailed(), {text()});
}

QString DatabaseError::launchText(const QString &dataFolder, const QString &databaseFile) const
{
    const QString folder = QDir::toNativeSeparators(dataFolder);
    const QString file = QDir::toNativeSeparators(databaseFile);
    switch (m_cause) {
    case Cause::DiskFull:
        return Resource::format(Resource::Form_LaunchDiskFull(), {folder});
    case Cause::NoPermission:
        return Resource::format(Resource::Form_LaunchNoPermission(), {folder});
    case Cause::NotAFolder:
        return Resource::format(Resource::Form_LaunchNotAFolder(), {folder});
    case Cause::ReadOnly:
        return Resource::format(Resource::Form_LaunchDatabaseReadOnly(), {file});
    case Cause::Locked:
        return Resource::format(Resource::Form_LaunchDatabaseLocked(), {file});
    case Cause::Damaged:
        return Resource::format(Resource::Form_LaunchDatabaseDamaged(), {file});
    case Cause::CannotOpen:
        return Resource::format(Resource::Form_LaunchCannotOpen(), {file});
    case Cause::Unknown:
        break;
    }
    return Resource::format(Resource::Form_LaunchFailed(), {text()});
}

DatabaseError::Cause DatabaseError::causeOfResultCode(int resultCode)
{
    switch (resultCode & 0xff) {
    case SQLITE_FULL:
        return Cause::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return Cause::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Cause::Locked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Cause::Damaged;
    case SQLITE_CANTOPEN:
        return Cause::CannotOpen;
    default:
        return Cause::Unknown;
    }
}

DatabaseError::Cause DatabaseError::causeOfErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return Cause::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return Cause::NoPermission;
    case EEXIST:
    case ENOTDIR:
        return Cause::NotAFolder;
    default:
        return Cause::Unknown;
    }
}

DatabaseError DatabaseError::prepare(const DatabaseMessage &dbMessage)
{
    return filled("Error: failed to prepare statement with message '%s'.", dbMessage);
}

DatabaseError DatabaseError::insert(const DatabaseMessage &dbMessage)
{
    return filled("Error: failed to insert into the database with message '%s'.", dbMessage);
}

DatabaseError DatabaseError::remove(const DatabaseMessage &dbMessage)
{
    return filled("Error: failed to delete from database with message '%s'.", dbMessage);
}

DatabaseError DatabaseError::unload(const DatabaseMessage &dbMessage)
{
    return filled("Error: failed to unload with message '%s'.", dbMessage);
}

DatabaseError DatabaseError::open(const DatabaseMessage &dbMessage)
{
    return filled("Failed to open database with message '%s'.", dbMessage);
}

DatabaseError DatabaseError::createCopy(const QString &fileMessage, int errorNumber)
{
    return filled("Failed to create writable database file with message '%@'.", "%@", fileMessage,
                  causeOfErrno(errorNumber));
}

DatabaseError DatabaseError::damaged(const QString &dbMessage)
{
    return filled("Error: failed to unload with message '%s'.", "%s", dbMessage, Cause::Damaged);
}

} // namespace mvt
