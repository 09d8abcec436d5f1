/*
 * Settles where the user's database lives and puts a first copy there from the seed in the
 * program's resources. The copy step makes the folder first, because QFile::copy does not create
 * missing folders, and stops once it finds a database file.
 */
#include "store/DatabaseFile.h"

#include "store/DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace mvt {

QString DatabaseFile::dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Morvantelo");
}

QString DatabaseFile::databasePath()
{
    return dataFolder() + QStringLiteral("/Morvantdb.sql");
}

void DatabaseFile::createEditableCopyOfDatabaseIfNeeded()
{
    const QString folder = dataFolder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw DatabaseError::createCopy(QStringLiteral("cannot create the folder %1").arg(folder));
    const QString path = databasePath();
    if (QFile::exists(path))
        return;
    QFile seed(QStringLiteral(":/seed/Morvantdb.sql"));
    if (!seed.copy(path))
        throw DatabaseError::createCopy(seed.errorString());
    // Resources are read-only; the user's copy must be writable.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace mvt
