#pragma once

#include <QString>

namespace mvt {

// The data folder and the first-run copy of the seed database into it.
class DatabaseFile
{
public:
    // $XDG_DATA_HOME (or ~/.local/share) + "/Morvantelo".
    static QString dataFolder();
    static QString databasePath();
    // Creates the folder and copies the seed there unless a database exists; never replaces one.
    // A failed copy raises DatabaseError::createCopy.
    static void createEditableCopyOfDatabaseIfNeeded();
};

} // namespace mvt
