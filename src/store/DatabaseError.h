#pragma once

#include "store/DatabaseMessage.h"

#include <QString>

#include <stdexcept>

namespace mvt {

// A database failure that stops the operation it happened in. Its text is the one the user's log shows;
// its cause is what the user is told, in the UI language.
class DatabaseError : public std::runtime_error
{
public:
    enum class Cause
    {
        Unknown,
        DiskFull,
        // The file, or the folder that holds it, cannot be written.
        ReadOnly,
        // Another program holds the file past the busy time-out.
        Locked,
        // Not a database, or one without the program's tables.
        Damaged,
        CannotOpen,
        // No permission to write the data folder (a file operation of the program's own).
        NoPermission,
        // A file stands where the data folder should be.
        NotAFolder,
    };

    explicit DatabaseError(const QString &text, Cause cause = Cause::Unknown);
    // The database's own text, its cause from the result code.
    explicit DatabaseError(const DatabaseMessage &message);

    QString text() const;
    Cause cause() const { return m_cause; }
    // The alert of an operation that failed while the program runs: the cause, and that nothing of it was kept.
    QString userText() const;
    // The launch failure: the cause, naming the data folder or the database file it is about.
    QString launchText(const QString &dataFolder, const QString &databaseFile) const;

    static Cause causeOfResultCode(int resultCode);
    // The cause of a failed file operation of the data folder, from its errno.
    static Cause causeOfErrno(int error);

    // The message texts with the database's own error text put in place of '%s'.
    static DatabaseError prepare(const DatabaseMessage &dbMessage);
    static DatabaseError insert(const DatabaseMessage &dbMessage);
    static DatabaseError remove(const DatabaseMessage &dbMessage);
    static DatabaseError unload(const DatabaseMessage &dbMessage);
    static DatabaseError open(const DatabaseMessage &dbMessage);
    // A failed copy of the seed; errorNumber is the file system's errno.
    static DatabaseError createCopy(const QString &fileMessage, int errorNumber);
    // A file that opens as a database but lacks the program's tables (an empty file among them).
    static DatabaseError damaged(const QString &dbMessage);

private:
    Cause m_cause;
};

} // namespace mvt
