#pragma once

#include <QFileDevice>
#include <QString>

#include <sys/types.h>

namespace mvt {

// The files of the data folder are readable and writable by their owner alone, as the database is. They
// are created so (under the umask 077), not narrowed afterwards, so no other user can open one even for a
// moment. Only the main thread creates files there, so no two scopes overlap.
class OwnerOnlyFiles
{
public:
    static constexpr QFileDevice::Permissions kPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    // Runs create (an open or a lock that makes a file) with the owner-only umask and returns its result.
    template <typename Create> static auto create(Create &&create)
    {
        const OwnerOnlyFiles scope;
        return create();
    }

    // A file already at the path, which an earlier release may have left readable by all, becomes the
    // owner's alone, so that a writer that keeps the permissions of the file it replaces keeps these.
    static void restrictExisting(const QString &path);

    OwnerOnlyFiles(const OwnerOnlyFiles &) = delete;
    OwnerOnlyFiles &operator=(const OwnerOnlyFiles &) = delete;

private:
    OwnerOnlyFiles();
    ~OwnerOnlyFiles();

    mode_t m_previous;
};

} // namespace mvt
