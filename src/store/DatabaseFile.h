#pragma once

#include <QString>

#include <optional>

namespace mvt {

// The data folder and the first-run copy of the seed database into it.
class DatabaseFile
{
public:
    // $XDG_DATA_HOME (or ~/.local/share) + "/Morvantelo".
    static QString dataFolder();
    static QString databasePath();
    // Makes the folder and the folders above it; 0 when it stands as a folder, else the errno of the
    // failure (ENOTDIR where a file stands in its place).
    static int createFolder(const QString &folder);
    // Where the seed is written before it becomes the database.
    static QString partialCopyPath();
    // Creates the folder and copies the seed there unless a database exists; never replaces one.
    // A failed copy raises DatabaseError::createCopy with the file system's cause and leaves no database.
    static void createEditableCopyOfDatabaseIfNeeded();
    // The UI language of the database's options row, read without opening the database for use; none
    // when there is no database yet or it cannot be read.
    static std::optional<QString> storedLanguage();
};

} // namespace mvt
