#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mvt::test {

// Runs the test process on a small disk of its own, as an ordinary user without capabilities, so that
// a full disk and a folder without write permission are real, even where the tests run as root. The
// process forks first: the child enters a private user and mount namespace (which takes a process of
// one thread) and becomes the test; the parent waits for it and removes the disk's mount point.
class SmallDiskProcess
{
public:
    // Call before anything starts a thread. Returns in the child, true once it runs confined with the
    // small disk as its temporary folder; false when the system offers no private namespace, and the
    // child then runs as it was. The parent never returns: it ends with the child's status.
    static bool enter(long long diskBytes)
    {
        const QByteArray tmp = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
        QByteArray mountPoint = tmp + "/mvt-small-disk-XXXXXX";
        if (!::mkdtemp(mountPoint.data()))
            return false;
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child < 0) {
            ::rmdir(mountPoint.constData());
            return false;
        }
        if (child == 0) {
            const bool confined = confine(mountPoint, diskBytes);
            if (confined)
                qputenv("TMPDIR", mountPoint);
            return confined;
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ::rmdir(mountPoint.constData());
        std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }

private:
    static bool writeFile(const char *path, const QByteArray &text)
    {
        const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, text.constData(), text.size()) == text.size();
        ::close(fd);
        return written;
    }

    static bool confine(const QByteArray &mountPoint, long long diskBytes)
    {
        const QByteArray uid = QByteArray::number(::geteuid());
        const QByteArray gid = QByteArray::number(::getegid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        // Inside, user 1000 stands for the user outside, so every file the test makes is its own.
        if (!writeFile("/proc/self/setgroups", "deny") || !writeFile("/proc/self/uid_map", "1000 " + uid + " 1") ||
            !writeFile("/proc/self/gid_map", "1000 " + gid + " 1"))
            return false;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return false;
        const QByteArray options = "size=" + QByteArray::number(diskBytes) + ",mode=0700,uid=1000,gid=1000";
        if (::mount("mvt-small-disk", mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0)
            return false;
        // Without capabilities, permissions stop this user as they stop any other.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
        return ::syscall(SYS_capset, &header, none) == 0;
    }
};

} // namespace mvt::test
