#include "store/DatabaseFile.h"

#include "store/DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace mvt {

namespace {
const char kSeedResource[] = ":/seed/Morvantdb.sql";

DatabaseError copyFailure(const QString &what, int error)
{
    return DatabaseError::createCopy(what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)), error);
}

// Writes the bytes to a file of the owner alone; the errno of a failure is kept for the user's message
// (Qt's file classes report a full disk only as "Unknown error").
int writeWhole(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    qsizetype written = 0;
    int error = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(fd, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0) {
            error = step < 0 ? errno : ENOSPC;
            break;
        }
        written += step;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}
} // namespace

QString DatabaseFile::dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Morvantelo");
}

QString DatabaseFile::databasePath()
{
    return dataFolder() + QStringLiteral("/Morvantdb.sql");
}

// The errno is kept for the user's message, which Qt's mkpath does not give.
int DatabaseFile::createFolder(const QString &folder)
{
    std::error_code made;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), made);
    if (made)
        return made.value();
    return QFileInfo(folder).isDir() ? 0 : ENOTDIR;
}

QString DatabaseFile::partialCopyPath()
{
    return databasePath() + QStringLiteral(".partial");
}

void DatabaseFile::createEditableCopyOfDatabaseIfNeeded()
{
    const QString folder = dataFolder();
    if (const int error = createFolder(folder))
        throw copyFailure(QStringLiteral("cannot create the folder %1").arg(folder), error);
    const QString path = databasePath();
    if (QFile::exists(path))
        return;
    QFile seed(QString::fromLatin1(kSeedResource));
    if (!seed.open(QIODevice::ReadOnly))
        throw DatabaseError::createCopy(seed.errorString(), 0);
    // Written beside the database and renamed once whole, so a copy cut short (a full disk, a crash)
    // is never opened as the user's database at the next start.
    const QString partial = partialCopyPath();
    if (const int error = writeWhole(partial, seed.readAll())) {
        QFile::remove(partial);
        throw copyFailure(partial, error);
    }
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        QFile::remove(partial);
        throw copyFailure(path, error);
    }
}

std::optional<QString> DatabaseFile::storedLanguage()
{
    sqlite3 *db = nullptr;
    std::optional<QString> language;
    // Read-only and without waiting: this runs before the program owns the folder, and a file that is
    // missing, damaged or busy simply has no language to give.
    if (sqlite3_open_v2(QFile::encodeName(databasePath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *read = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT Language FROM Options LIMIT 1", -1, &read, nullptr) == SQLITE_OK &&
            sqlite3_step(read) == SQLITE_ROW && sqlite3_column_type(read, 0) == SQLITE_TEXT)
            language = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(read, 0)));
        sqlite3_finalize(read);
    }
    sqlite3_close(db);
    return language;
}

} // namespace mvt
